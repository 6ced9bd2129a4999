/*
 * Turns the cashier's choice of payment into a Payment with card, cash and credit parts, or into a
 * refusal that says why not. paymentStep decides by button and writes nothing; the caller stores
 * the result. The fill and remaining functions compute amounts for a joint payment, whose final
 * test is checkJoint. Comparisons go through cents, because sums of doubles can miss equality by a
 * tiny fraction.
 */
#include "checkout/payment.h"

#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"

#include <algorithm>
#include <cmath>

namespace qv::bill {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
// Money compared in whole cents, so that 60.1 + 39.9 is 100.
qint64 cents(double yuan) { return qint64(std::nearbyint(yuan * 100.0)); }
}

QString Payment::status() const { return hung ? s("挂单") : s("已结帐"); }

// An amount of zero or less passes whatever the balance, since nothing is taken off the card. With
// a balance of 50, an amount of 50.01 is refused because 5001 exceeds 5000.
Check checkCardBalance(double amount, double balance)
{
    if (cents(amount) > 0 && cents(amount) > cents(balance)) return refuseNotice(s("会员卡内余额不足，请选择其它消费方式！"));
    return std::nullopt;
}

double presetTendered(double due) { return cents(due) > 0 ? roundCent(due) : 0.0; }

// Adding 0.0 turns a negative zero into plain zero, so no minus sign can show up in the text.
double changeFor(double due, double tendered) { return roundCent(tendered - due) + 0.0; }

Check checkTendered(double due, double tendered)
{
    if (cents(tendered) < cents(due)) return refuseNotice(s("付款金额小于应付金额，请重新输入！"), QStringLiteral("paid"));
    return std::nullopt;
}

double jointFill(double amount, double otherA, double otherB) { return roundCent(amount - otherA - otherB) + 0.0; }

// Offers what the other parts leave open, but no more than the card holds: for 100 with 30 paid
// otherwise and a balance of 50, the fill is 70 and the result 50. A negative balance counts as 0.
// A fill of zero or less is returned uncapped, as it takes nothing off the card.
double jointCardFill(double amount, double others, double balance)
{
    const double fill = jointFill(amount, others, 0);
    if (cents(fill) <= 0) return fill;
    return std::min(fill, std::max(roundCent(balance), 0.0));
}

namespace {
const char* const kPartCaptions[] = {"储值卡支付", "用现金支付", "信用卡支付"};
const char* const kPartFields[] = {"card", "cash", "credit"};

// Parts must not run against the sign of the amount: none below zero for a payment, none above
// zero for a refund. Zero is accepted in both cases.
Check wrongSign(double part, const QString& caption, double amount, const QString& field = {})
{
    if (cents(amount) >= 0 && cents(part) < 0) return refuseNotice(caption + s("不能是负数！"), field);
    if (cents(amount) < 0 && cents(part) > 0) return refuseNotice(s("结算金额是负数，") + caption + s("不能是正数！"), field);
    return std::nullopt;
}
} // namespace

// Checks number, sign and range in that order and returns 0 with the first message that applies.
// The range is tested on the absolute value, so refunds have the same limit as payments.
TypedNumber<double> readJointPart(const QString& text, const QString& caption, double amount)
{
    const auto v = numberOrZero(text);
    if (!v) return {0, mustBeNumber(caption)};
    if (const Check c = wrongSign(*v, caption, amount)) return {0, c->message};
    if (const auto r = outOfRange(std::abs(*v), caption)) return {0, *r};
    return {*v + 0.0, {}};
}

double jointRemaining(double amount, const JointParts& p)
{
    return double(cents(amount) - cents(p.card) - cents(p.cash) - cents(p.credit)) / 100.0;
}

// For a refund the meaning of the sign flips. With -50 to settle, a part of -30 leaves -20, shown
// as 20 still to pay back, while -60 leaves 10, shown as too much.
QString jointRemainingText(double amount, const JointParts& p)
{
    const double left = jointRemaining(amount, p);
    const bool payBack = cents(amount) < 0;
    if (payBack ? left > 0 : left < 0) return s("超出结算金额：") + shortNumber(std::abs(left)) + s("元");
    return (payBack ? s("还需退还：") : s("还需支付：")) + shortNumber(std::abs(left)) + s("元");
}

Check checkJoint(const JointParts& p, double amount, double balance)
{
    const double parts[] = {p.card, p.cash, p.credit};
    // Signs are tested before the sum, because 120 and -20 would add up to a due amount of 100.
    for (int i = 0; i < 3; ++i)
        if (const Check c = wrongSign(parts[i], s(kPartCaptions[i]), amount, QLatin1String(kPartFields[i]))) return c;
    if (cents(p.card) + cents(p.cash) + cents(p.credit) != cents(amount))
        return refuseNotice(s("付款金额不等于结算金额，请重新输入！"));
    if (p.cardTicked && cents(p.card) > 0 && cents(p.card) > cents(balance))
        return refuseNotice(s("储值卡余额不足，请重新输入！"), QStringLiteral("card"));
    return std::nullopt;
}

// Goes by the ticks and not by the amounts: exactly one tick names its method, any other number
// gives 联合.
QString jointText(const JointParts& p)
{
    const int ticked = int(p.cardTicked) + int(p.cashTicked) + int(p.creditTicked);
    if (ticked == 1) {
        if (p.cardTicked) return s("储值卡");
        if (p.cashTicked) return s("现金");
        return s("信用卡");
    }
    return s("联合");
}

PaymentStep paymentStep(const PaymentChoice& choice, double amount, double balance)
{
    // Rounding first makes the checks and the stored parts use the same amount.
    const double a = roundCent(amount);
    Payment pay;
    switch (choice.button) {
    case PayButton::Card:
        if (const Check c = checkCardBalance(a, balance)) return {std::nullopt, c};
        pay.card = a;
        pay.text = s("储值卡");
        break;
    case PayButton::Cash:
        pay.cash = a;
        pay.text = s("现金");
        break;
    case PayButton::Credit:
        pay.credit = a;
        pay.text = s("信用卡");
        break;
    case PayButton::Joint:
        if (const Check c = checkJoint(choice.joint, a, balance)) return {std::nullopt, c};
        pay.card = roundCent(choice.joint.card);
        pay.cash = roundCent(choice.joint.cash);
        pay.credit = roundCent(choice.joint.credit);
        pay.text = jointText(choice.joint);
        break;
    // Hanging checks no balance and assigns no part; the hung flag makes status() return 挂单.
    case PayButton::Hang:
        pay.text = s("现金");
        pay.hung = true;
        pay.billName = trimmed(choice.hang.name);
        break;
    }
    return {pay, std::nullopt};
}

// Opens no transaction, so a caller that books the bill as well must hold one around both. The
// card is stored untrimmed, unlike the other entry texts, and settleHangBill and deleteHangBill
// match the row on it.
void insertHangBill(Database& db, const QString& billNo, double amount, const HangEntry& e)
{
    db.exec(s("insert into [挂帐单] ([挂帐单号],[挂帐时间],[挂帐金额],[会员卡号],[会员姓名],[联系电话],[联系地址],[备注信息]) "
              "values(:gzdh,:gzsj,:gzje,:hykh,:hyxm,:lxdh,:lxdz,:bzxx)"),
            {{QStringLiteral("gzdh"), billNo},
             {QStringLiteral("gzsj"), dbDateTime(now())},
             {QStringLiteral("gzje"), roundCent(amount)},
             {QStringLiteral("hykh"), e.card},
             {QStringLiteral("hyxm"), trimmed(e.name)},
             {QStringLiteral("lxdh"), trimmed(e.phone)},
             {QStringLiteral("lxdz"), trimmed(e.address)},
             {QStringLiteral("bzxx"), trimmed(e.note)}});
}

} // namespace qv::bill
