#pragma once
#include "members/recharge.h"
#include "widgets/dialog_base.h"

class AmountEdit;
class QLineEdit;
class QPushButton;

// 会员续费: stored value paid in, credited with the discount mode's bonus.
class ThyxfForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThyxfForm(QWidget* parent = nullptr);
    // Checks the card and its mode, fills the window and shows it. True when a recharge was saved.
    bool openFor(const QString& card);

    QLineEdit* Edit1;  // 会员卡号
    QLineEdit* Edit2;  // 会员姓名
    QLineEdit* Edit3;  // 优惠方式 (the mode's description)
    QLineEdit* Edit4;  // 卡内余额
    AmountEdit* Edit5; // 续费金额
    AmountEdit* Edit6; // 实际续费
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消

    void Edit5Change();
    void BitBtn1Click();
    const qv::RechargeDone& lastRecharge() const { return m_done; }

private:
    qv::RechargeStart m_start;
    qv::RechargeDone m_done;
};

extern ThyxfForm* hyxfForm;
