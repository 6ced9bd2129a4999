#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class PickList;
class QLineEdit;
class QPushButton;
class QToolButton;

// 计次续费: one count item of the work table 临时计次充值 (the member window at registration and the
// count-card top-up both use it). Add mode appends a row; modify mode changes the current row.
class TjcxfForm : public QvDialog {
    Q_OBJECT
public:
    explicit TjcxfForm(QWidget* parent = nullptr);
    // Empty fields, the service list button shown.
    void openAdd();
    // The current row of ADODS_tmpjccz; the service cannot be changed. Nothing when the table is empty.
    void openModify();

    QLineEdit* Edit1;        // 服务编号 (read-only)
    QLineEdit* Edit2;        // 服务名称 (display)
    QToolButton* SpeedButton1;  // 查询服务项目
    QLineEdit* Edit3;        // 可用次数
    AmountEdit* Edit4;       // 此次交费
    QPushButton* BitBtn1;    // 确定
    QPushButton* BitBtn2;    // 取消
    PickList* ServiceList;   // ADODS_jcsp

    void SpeedButton1Click();
    void ServiceListPicked();
    void BitBtn1Click();
    bool isModifying() const { return m_modify; }

protected:
    void done(int r) override;

private:
    bool m_modify = false;
};

extern TjcxfForm* jcxfForm;
