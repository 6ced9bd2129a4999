#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 兑换商品设置: one entry of the redemption goods catalogue, added or changed.
class TdhspForm : public QvDialog {
    Q_OBJECT
public:
    explicit TdhspForm(QWidget* parent = nullptr);
    void prepareAdd();
    // From the current row of the catalogue list.
    void prepareModify();
    bool adding() const { return m_adding; }

    QLineEdit* Edit1;  // 商品编号
    QLineEdit* Edit2;  // 商品名称
    QLineEdit* Edit3;  // 库存数量
    QLineEdit* Edit4;  // 兑换积分
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消
    void BitBtn1Click();

private:
    bool m_adding = true;
    int m_id = 0;
};

extern TdhspForm* dhspForm;
