#pragma once
// The payment step of a bill: which parts of the amount are paid from the card, in cash and by
// credit card, the payment text and whether the bill is hung. The dialogs collect the cashier's
// choice; settlement runs the step again inside its transaction with the card balance it reads
// there, so a balance that changed meanwhile is caught before anything is written.
#include "data/refusal.h"

#include <QString>
#include <optional>

namespace qv {
class Database;
}

namespace qv::bill {

// The radio buttons of the group "消费结帐".
enum class PayButton { Card, Cash, Credit, Joint, Hang };

// The joint-payment window's three boxes and their amounts.
struct JointParts {
    bool cardTicked = false, cashTicked = false, creditTicked = false;
    double card = 0, cash = 0, credit = 0;
};

// What the hang-bill window holds, as typed.
struct HangEntry {
    QString card, name, phone, address, note;
};

struct PaymentChoice {
    PayButton button = PayButton::Card;
    JointParts joint;  // 联合结帐
    HangEntry hang;    // 挂单
};

// Result of the step, written into the bill's 会员消费 row.
struct Payment {
    double card = 0;    // 储值卡: taken from 卡内余额
    double cash = 0;    // 现金
    double credit = 0;  // 信用卡
    QString text;       // 收款方式
    bool hung = false;  // 结帐状态 "挂单" instead of "已结帐"
    QString billName;   // for a hung bill: the name typed in the hang-bill window (trimmed)
    QString status() const;
};

struct PaymentStep {
    std::optional<Payment> payment;  // nothing: stop, nothing is written
    Check refusal;
};
// The step for amount A and card balance B0 (both compared at the cent).
PaymentStep paymentStep(const PaymentChoice& choice, double amount, double balance);

// ---- the checks of the dialogs (title "提示信息", warning icon)

// 储值卡消费: the card balance must cover the amount; equal is enough.
Check checkCardBalance(double amount, double balance);
// Cash window: the change shown for what was tendered, and its 确定.
double changeFor(double due, double tendered);
Check checkTendered(double due, double tendered);
// Joint-payment window: ticking a box fills it with the amount less the two other parts.
double jointFill(double amount, double otherA, double otherB);
// Joint-payment window 确定: the parts must add up to the amount at the cent, and a ticked card
// part must be covered by the balance.
Check checkJoint(const JointParts& parts, double amount, double balance);
// "储值卡", "现金" or "信用卡" when only that box is ticked, "联合" otherwise.
QString jointText(const JointParts& parts);

// ---- the hang-bill row

// Inserts the 挂帐单 row of a hung bill with the four edits trimmed; part of the settlement's
// transaction.
void insertHangBill(Database& db, const QString& billNo, double amount, const HangEntry& entry);

} // namespace qv::bill
