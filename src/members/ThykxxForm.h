#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 会员卡信息: a read-only summary of one card.
class ThykxxForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThykxxForm(QWidget* parent = nullptr);
    // Fills the summary of the member with this card number and shows it; nothing when it is gone.
    void showFor(const QString& card);

    QLineEdit* Edit1;  // 会员卡号
    QLineEdit* Edit2;  // 会员姓名
    QLineEdit* Edit3;  // 优惠方式
    QLineEdit* Edit4;  // 会员等级
    QLineEdit* Edit5;  // 会员积分
    QLineEdit* Edit6;  // 累计消费
    QLineEdit* Edit7;  // 备注
    QPushButton* BitBtn1;  // 退出返回
};

extern ThykxxForm* hykxxForm;
