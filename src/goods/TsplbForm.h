#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 商品类别设置: one goods category, added or changed.
class TsplbForm : public QvDialog {
    Q_OBJECT
public:
    explicit TsplbForm(QWidget* parent = nullptr);
    void prepareAdd();
    void prepareModify(int id, const QString& code, const QString& name);
    bool adding() const { return m_adding; }

    QLineEdit* Edit1;  // 类别编号
    QLineEdit* Edit2;  // 类别名称
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消
    void BitBtn1Click();

Q_SIGNALS:
    void saved();

private:
    bool m_adding = true;
    int m_id = 0;
};

extern TsplbForm* splbForm;
