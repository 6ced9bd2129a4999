#pragma once
// The payment step of a bill: which parts of the amount are paid from the card, in cash and by
// credit card, the payment text and whether the bill is hung. The dialogs collect the cashier's
// choice; settlement runs the step again inside its transaction with the card balance it reads
// there, so a balance that changed meanwhile is caught before anything is written.
#include "data/refusal.h"
#include "data/values.h"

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

// A bill of goods brought back has a negative amount: the shop pays that money back, to the card,
// in cash or to the credit card. Every part of such a bill is 0 or negative, every part of a bill
// the customer pays 0 or positive.

// 储值卡消费: the card balance must cover the amount; equal is enough. Money paid back onto the
// card needs no balance.
Check checkCardBalance(double amount, double balance);
// Cash window. The customer tenders nothing when the shop pays back: the box starts with the
// amount due, or 0 for a negative bill.
double presetTendered(double due);
// The change: what was tendered less the amount due, so for a negative bill the whole sum handed
// to the customer.
double changeFor(double due, double tendered);
// 确定: what was tendered must cover the amount due.
Check checkTendered(double due, double tendered);
// Joint-payment window: ticking a box fills it with the amount less the two other parts.
double jointFill(double amount, double otherA, double otherB);
// Ticking 储值卡支付 proposes at most what the card holds; money paid back onto the card is
// proposed whole.
double jointCardFill(double amount, double others, double balance);
// A typed part: a number (an empty box is 0), within the largest amount, with the sign of the
// bill's amount. The refusals name the box: "<caption>必须是数字！", "<caption>不能是负数！",
// "结算金额是负数，<caption>不能是正数！", "<caption>不能大于9999999999.99！".
TypedNumber<double> readJointPart(const QString& text, const QString& caption, double amount);
// What the typed parts still leave of the amount, to the cent (negative when they exceed it).
double jointRemaining(double amount, const JointParts& parts);
// The window's line for it: "还需支付：40元" ("还需退还：12.5元" for a negative bill), or what the parts
// exceed the amount by: "超出结算金额：5元".
QString jointRemainingText(double amount, const JointParts& parts);
// Joint-payment window 确定: every part has the sign of the amount, the parts add up to the
// amount at the cent, and a card part taken from the card is covered by the balance.
Check checkJoint(const JointParts& parts, double amount, double balance);
// "储值卡", "现金" or "信用卡" when only that box is ticked, "联合" otherwise.
QString jointText(const JointParts& parts);

// ---- the hang-bill row

// Inserts the 挂帐单 row of a hung bill with the four edits trimmed; part of the settlement's
// transaction.
void insertHangBill(Database& db, const QString& billNo, double amount, const HangEntry& entry);

} // namespace qv::bill
