#include "checkout/settlement.h"

#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/bill_numbers.h"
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

struct MemberRow {
    double balance = 0;   // 卡内余额
    double consumed = 0;  // 累计消费
    int points = 0;       // 会员积分
};
MemberRow readMember(Database& db, const QString& card)
{
    QVector<QVector<QVariant>> rows;
    db.query(s("select [卡内余额],[累计消费],[会员积分] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}}, nullptr,
             &rows);
    if (rows.isEmpty()) return {};
    return {rows.first().value(0).toDouble(), rows.first().value(1).toDouble(), int(rows.first().value(2).toLongLong())};
}

struct WorkLine {
    int mark = 0;
    QString code, name;
    double price = 0, rate = 1, quantity = 0, amount = 0;
};
QVector<WorkLine> workLines(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(s("select [编号],[商品编号],[商品名称],[单价],[打折率],[数量],[合计金额] from [临时消费商品] order by [编号]"), {}, nullptr, &rows);
    QVector<WorkLine> lines;
    lines.reserve(rows.size());
    for (const auto& r : rows)
        lines.append({int(r.value(0).toLongLong()), r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble(),
                      r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble()});
    return lines;
}
} // namespace

BillStart startBill(Database& db, const QString& level)
{
    Transaction tx(db);
    BillStart b;
    b.billNo = nextBillNumber(db, today());
    commissions::startBill(db);
    b.rates = levelRates(db, level);
    b.pointsBase = points::loadPointsSettings(db).base;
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

double cashBack(double step, double cashPerStep, double balance, double amount)
{
    if (!(step > 0)) return 0;
    const double k = std::trunc(balance / step);
    const double y = std::trunc(balance - k * step + amount);
    const double n = std::trunc(y / step);
    return roundCent(n * cashPerStep);
}

namespace {
struct Opening {
    double A = 0, B = 0;
    points::PointsSettings ps;
    bool P = false;
    double base = 0;
};
// Steps 1 and 2 of settlement: the amount, the member's balance before the bill, whether points
// apply and the points base.
Check openBill(Database& db, const NewBill& bill, Opening& o)
{
    const auto amount = billAmount(bill.amount);
    if (!amount) return refuseError(mustBeNumber(s("此次消费金额")), billField::amount);
    // A bill of goods brought back has a negative amount; only its size is bounded.
    if (const auto r = outOfRange(std::abs(*amount), s("此次消费金额"))) return refuseError(*r, billField::amount);
    o.A = *amount;
    // The balance before this bill, from the member's row: the payment is tested against it and
    // the cash-back and the amount points are computed from it.
    o.B = readMember(db, bill.card).balance;
    o.ps = points::loadPointsSettings(db);
    o.P = points::billEarnsPoints(o.ps, bill.card);
    if (o.P) {
        const TypedNumber<double> typedBase = readAmount(bill.pointsBase, s("积分基数"));
        if (!typedBase.ok()) return refuseError(typedBase.refusal, billField::pointsBase);
        o.base = roundCent(typedBase.value);
        if (o.base == 0) return refuseError(s("积分基数不能是零！"), billField::pointsBase);
    }
    return std::nullopt;
}
} // namespace

BeforePayment checkBeforePayment(Database& db, const NewBill& bill)
{
    Opening o;
    const Check c = openBill(db, bill, o);
    return {o.A, o.B, c};
}

Settlement settleNewBill(Database& db, const NewBill& bill)
{
    Transaction tx(db);
    Opening o;
    if (const Check c = openBill(db, bill, o)) return {std::nullopt, c};
    const double A = o.A, B = o.B, base = o.base;
    const bool P = o.P;
    const points::PointsSettings& ps = o.ps;

    const PaymentStep step = paymentStep(bill.payment, A, B);
    if (!step.payment) return {std::nullopt, step.refusal};

    SettledBill done;
    done.amount = A;
    done.payment = *step.payment;
    done.billNo = nextBillNumber(db, today());
    done.billName = done.payment.hung ? done.payment.billName : bill.name;
    const QString when = dbDateTime(now());
    const QString op = currentOperator();

    if (done.payment.hung) insertHangBill(db, done.billNo, A, bill.payment.hang);

    if (const auto mode = findMode(db, bill.modeName); mode && mode->kind == ConsumptionToCash)
        done.cashBack = cashBack(mode->step, mode->cash, B, A);

    QVector<points::SpecialLine> special;
    for (const WorkLine& l : workLines(db)) {
        const int perUnit = P ? points::specialPointsPerUnit(db, l.code) : 0;
        const auto item = findItem(db, l.code);
        if (item && !item->isService())
            db.exec(s("update [商品信息] set [数量]=[数量]-:sl where [商品编号]=:spbh"),
                    {{QStringLiteral("sl"), l.quantity}, {QStringLiteral("spbh"), l.code}});
        db.exec(s("insert into [消费商品] ([消费编号],[会员卡号],[会员姓名],[优惠方式],[会员卡等级],[消费日期],[商品编号],[商品名称],[单价],"
                  "[数量],[合计金额],[折扣率],[折后金额],[所得积分],[操作员],[标记编号],[所属类别]) "
                  "values(:xfbh,:hykh,:hyxm,:yhfs,:hykdj,:xfrq,:spbh,:spmc,:dj,:sl,:hjje,:zkl,:zhje,:sdjf,:czy,:bjbh,:sslb)"),
                {{QStringLiteral("xfbh"), done.billNo},
                 {QStringLiteral("hykh"), bill.card},
                 {QStringLiteral("hyxm"), done.billName},
                 {QStringLiteral("yhfs"), bill.modeName},
                 {QStringLiteral("hykdj"), bill.level},
                 {QStringLiteral("xfrq"), when},
                 {QStringLiteral("spbh"), l.code},
                 {QStringLiteral("spmc"), l.name},
                 {QStringLiteral("dj"), l.price},
                 {QStringLiteral("sl"), l.quantity},
                 {QStringLiteral("hjje"), roundCent(l.price * l.quantity)},
                 {QStringLiteral("zkl"), l.rate},
                 {QStringLiteral("zhje"), l.amount},
                 {QStringLiteral("sdjf"), perUnit},
                 {QStringLiteral("czy"), op},
                 {QStringLiteral("bjbh"), l.mark},
                 {QStringLiteral("sslb"), item ? item->category : QString(QStringLiteral(""))}});
        special.append({perUnit, l.quantity});
    }

    done.points = points::billPoints(ps, bill.card, A, B, base, special);

    db.exec(s("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额],[所得积分],[操作员],[消费备注],"
              "[收款方式],[结帐状态],[储值卡],[现金],[信用卡],[消费次数]) "
              "values(:xfbh,:hykh,:hyxm,:hykdj,:xfrq,:xfje,:sdjf,:czy,:xfbz,:skfs,:jzzt,:czk,:xj,:xyk,0)"),
            {{QStringLiteral("xfbh"), done.billNo},
             {QStringLiteral("hykh"), bill.card},
             {QStringLiteral("hyxm"), done.billName},
             {QStringLiteral("hykdj"), bill.level},
             {QStringLiteral("xfrq"), when},
             {QStringLiteral("xfje"), A},
             {QStringLiteral("sdjf"), done.points},
             {QStringLiteral("czy"), op},
             {QStringLiteral("xfbz"), trimmed(bill.note)},
             {QStringLiteral("skfs"), done.payment.text},
             {QStringLiteral("jzzt"), done.payment.status()},
             {QStringLiteral("czk"), done.payment.card},
             {QStringLiteral("xj"), done.payment.cash},
             {QStringLiteral("xyk"), done.payment.credit}});

    commissions::postBillCommissions(db, done.billNo, bill.card, done.billName);

    // Relative to the stored values: another till's change in between is kept.
    db.exec(s("update [会员信息] set [卡内余额]=[卡内余额]-:c,[累计消费]=[累计消费]+:a,[会员积分]=[会员积分]+:m where [会员卡号]=:hykh"),
            {{QStringLiteral("c"), roundCent(done.payment.card - done.cashBack)},
             {QStringLiteral("a"), A},
             {QStringLiteral("m"), done.points},
             {QStringLiteral("hykh"), bill.card}});
    const MemberRow after = readMember(db, bill.card);
    done.balance = after.balance;
    done.memberPoints = after.points;

    if (P) done.level = applyAutomaticLevel(db, bill.card, done.memberPoints, LevelRuleForm::AfterConsumption);

    tx.commit();
    return {done, std::nullopt};
}

void saveBillNote(Database& db, const QString& billNo, const QString& note)
{
    Transaction tx(db);
    db.exec(s("update [会员消费] set [消费备注]=:xfbz where [消费编号]=:xfbh"),
            {{QStringLiteral("xfbz"), trimmed(note)}, {QStringLiteral("xfbh"), billNo}});
    tx.commit();
}

} // namespace qv::bill
