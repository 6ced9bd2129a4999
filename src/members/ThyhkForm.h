#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 会员换卡: gives the member a new card number (and password), carrying its records along.
class ThyhkForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThyhkForm(QWidget* parent = nullptr);
    // Checks the card, fills the window and shows it.
    void openFor(const QString& card);

    // 会员卡信息
    QLineEdit* Edit1;  // 会员卡号
    QLineEdit* Edit2;  // 会员姓名
    QLineEdit* Edit3;  // 优惠方式
    QLineEdit* Edit4;  // 会员等级
    QLineEdit* Edit5;  // 卡内余额
    QLineEdit* Edit6;  // 累计消费
    QLineEdit* Edit7;  // 新的卡号
    QLineEdit* Edit8;  // 旧卡密码
    QLineEdit* Edit9;  // 新卡密码
    QLineEdit* Edit10; // 确认密码
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消

    void BitBtn1Click();

private:
    QString m_card;
};

extern ThyhkForm* hyhkForm;
