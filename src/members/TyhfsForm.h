#pragma once
#include "widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class AmountEdit;

// 优惠方式设置: adds a discount mode or modifies the one chosen in the mode list.
class TyhfsForm : public QvDialog {
    Q_OBJECT
public:
    explicit TyhfsForm(QWidget* parent = nullptr);
    // Empty code and name, factor "1", both amounts 0, the first kind.
    void openAdd();
    // Filled from the mode with this code; code and name read-only.
    void openModify(const QString& code);

    QLineEdit* Edit1;   // 编号
    QLineEdit* Edit2;   // 优惠名称
    QComboBox* ComboBox1;  // 优惠种类
    QWidget* Panel1;    // factor of "存款优惠"
    QLineEdit* Edit3;   // 实际存款 = 所付金额 X
    QWidget* Panel2;    // amounts of "消费金额转现金"
    AmountEdit* Edit4;  // 累计消费
    AmountEdit* Edit5;  // 转换现金
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消

    void ComboBox1Change();
    void BitBtn1Click();
    bool isModifying() const { return m_modify; }

private:
    bool m_modify = false;
};

extern TyhfsForm* yhfsForm;
