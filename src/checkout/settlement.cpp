/*
 * Settles a consumption bill together with all that depends on it. openBill holds the checks that
 * sales and returns share. checkBeforePayment runs them ahead of the payment dialogs, and
 * settleNewBill repeats them inside its transaction, because the balance may have changed in
 * between. The amount and balance found there feed the payment, cash-back and points, and the
 * member's totals change only after these are known. Refusals return before anything is booked.
 */
#include "checkout/settlement.h"

#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/bill_numbers.h"
#include "checkout/bill_rows.h"
#include "checkout/commissions.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"
#include "members/levels.h"
#include "points/points_rules.h"

#include <cmath>

namespace qv::bill {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

BillStart startBill(Database& db, const QString& level)
{
    Transaction tx(db);
    BillStart b;
    b.billNo = nextBillNumber(db, today());
    commissions::startBill(db);
    b.rates = levelRates(db, level);
    b.pointsBase = points::loadPointsSettings(db).base;
    // Settlement books whatever this table holds, so lines left from an abandoned bill would
    // otherwise end up on the next one.
    db.exec(s("delete from [临时消费商品]"));
    tx.commit();
    return b;
}

std::optional<double> billAmount(const QString& typed)
{
    const auto v = numberOrZero(typed);
    if (!v) return std::nullopt;
    return roundCent(*v);
}

// What the balance holds beyond whole steps counts towards this bill. With step 100, cash 10,
// balance 250 and amount 180: k = 2, y = 50 + 180 = 230, n = 2, cash-back 20. Truncation goes
// towards zero, so an amount of -180 gives y = -130, n = -1 and -10.
double cashBack(double step, double cashPerStep, double balance, double amount)
{
    // Also catches a negative step and NaN, so the divisions below never see them.
    if (!(step > 0)) return 0;
    const double k = std::trunc(balance / step);
    const double y = std::trunc(balance - k * step + amount);
    const double n = std::trunc(y / step);
    return roundCent(n * cashPerStep);
}

// Fills o as it goes, so after a refusal o holds only what was read up to that point;
// checkBeforePayment passes on these values along with the refusal.
Check openBill(Database& db, const QString& card, const QString& amountText, const QString& amountCaption,
               const QString& pointsBaseText, BillOpening& o)
{
    const auto amount = billAmount(amountText);
    if (!amount) return refuseError(mustBeNumber(amountCaption), billField::amount);
    // A bill of goods brought back has a negative amount; only its size is bounded.
    if (const auto r = outOfRange(std::abs(*amount), amountCaption)) return refuseError(*r, billField::amount);
    o.amount = *amount;
    // The balance before this bill, from the member's row: the payment is tested against it and
    // the cash-back and the amount points are computed from it.
    o.balance = readMemberTotals(db, card).balance;
    o.settings = points::loadPointsSettings(db);
    o.points = points::billEarnsPoints(o.settings, card);
    // When the bill earns no points the typed base is not even read, so a bad text there cannot
    // hold up the bill.
    if (o.points) {
        const TypedNumber<double> typedBase = readAmount(pointsBaseText, s("积分基数"));
        if (!typedBase.ok()) return refuseError(typedBase.refusal, billField::pointsBase);
        o.base = roundCent(typedBase.value);
        // Tested after rounding: a typed 0.001 has become 0 and is refused too.
        if (o.base == 0) return refuseError(s("积分基数不能是零！"), billField::pointsBase);
    }
    // Inside the bill's transaction: a card replaced at another till meanwhile would take a bill
    // whose amount, points and card part reach no member.
    if (db.scalar(s("select count(*) from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}}).toInt() == 0)
        return refuseNotice(kMemberGone);
    return std::nullopt;
}

namespace {
Check openNewBill(Database& db, const NewBill& bill, BillOpening& o)
{
    return openBill(db, bill.card, bill.amount, s("此次消费金额"), bill.pointsBase, o);
}
} // namespace

BeforePayment checkBeforePayment(Database& db, const NewBill& bill)
{
    BillOpening o;
    const Check c = openNewBill(db, bill, o);
    return {o.amount, o.balance, c};
}

Settlement settleNewBill(Database& db, const NewBill& bill)
{
    Transaction tx(db);
    BillOpening o;
    if (const Check c = openNewBill(db, bill, o)) return {std::nullopt, c};
    const double A = o.amount, B = o.balance;

    const PaymentStep step = paymentStep(bill.payment, A, B);
    if (!step.payment) return {std::nullopt, step.refusal};

    SettledBill done;
    done.amount = A;
    done.payment = *step.payment;
    done.billNo = nextBillNumber(db, today());
    // Settled before the lines, the bill row and the commissions are written, so that all of them
    // carry the same name.
    done.billName = done.payment.hung ? done.payment.billName : bill.name;
    const QString when = dbDateTime(now());
    const QString op = currentOperator();

    if (done.payment.hung) insertHangBill(db, done.billNo, A, bill.payment.hang);

    // Uses the balance from before the bill, not one already reduced by its card part.
    done.cashBack = modeCashBack(db, bill.modeName, B, A);

    const StoredLine head{done.billNo, bill.card, done.billName, bill.modeName, bill.level, when, {}, {}, 0, 0, 0, 1, 0, 0, op, 0, {}};
    QVector<points::SpecialLine> special;
    // Each line's result is kept with its quantity, because billPoints below needs the complete
    // list.
    for (const WorkLine& l : workLines(db)) special.append({bookWorkLine(db, head, l, o.points, 1), l.quantity});

    done.points = points::billPoints(o.settings, bill.card, A, B, o.base, special);

    insertBillRow(db, {done.billNo, bill.card, done.billName, bill.level, when, A, done.points, op, trimmed(bill.note), done.payment.text,
                       done.payment.status(), done.payment.card, done.payment.cash, done.payment.credit, 0});

    commissions::postBillCommissions(db, done.billNo, bill.card, done.billName);

    // Card part and cash-back are netted into one change: 100 from the card with 10 back lowers
    // the balance by 90, and a bill paid in cash raises it by 10. Accumulated consumption grows by
    // the whole amount however the bill is paid, hung bills included.
    const MemberTotals after = changeMemberTotals(db, bill.card, -(done.payment.card - done.cashBack), A, done.points);
    done.balance = after.balance;
    done.memberPoints = after.points;

    // Must follow the change of totals, since the level is chosen from the points including this
    // bill's.
    if (o.points) done.level = applyAutomaticLevel(db, bill.card, done.memberPoints, LevelRuleForm::AfterConsumption);

    tx.commit();
    return {done, std::nullopt};
}

// Touches no amounts, points or stock. A number that matches no bill updates no row and is not
// reported here.
void saveBillNote(Database& db, const QString& billNo, const QString& note)
{
    Transaction tx(db);
    db.exec(s("update [会员消费] set [消费备注]=:xfbz where [消费编号]=:xfbh"),
            {{QStringLiteral("xfbz"), trimmed(note)}, {QStringLiteral("xfbh"), billNo}});
    tx.commit();
}

} // namespace qv::bill
