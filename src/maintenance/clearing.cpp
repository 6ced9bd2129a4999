/*
 * Deletes history, either whole tables at once or the rows within typed date ranges. Each of the
 * two clearings runs in a single transaction with its commit last. rangeClearingRefusal has to
 * pass before clearByDateRange, which turns the texts of ticked rows into dates without testing
 * them again.
 */
#include "maintenance/clearing.h"

#include "app/session.h"
#include "data/db.h"
#include "data/values.h"

namespace qv {

const QStringList& historyTables()
{
    static const QStringList tables{QStringLiteral("到期提醒"), QStringLiteral("兑换商品记录"), QStringLiteral("会员消费"),
                                    QStringLiteral("商品进退单"), QStringLiteral("事件提醒"), QStringLiteral("消费商品"),
                                    QStringLiteral("员工提成"), QStringLiteral("会员充值")};
    return tables;
}

void clearHistory(Database& db)
{
    Transaction tx(db);
    // A table name cannot be bound as a parameter, so it is put into the text; the names come from
    // the fixed list above.
    for (const QString& t : historyTables()) db.exec(QStringLiteral("delete from [%1]").arg(t));
    // With the bills gone their hang-bill rows would be offered for paying a bill that is nowhere.
    db.exec(QStringLiteral("delete from [挂帐单]"));
    tx.commit();
}

Check rangeClearingRefusal(const QString& operatorName, const RangeClearing& r)
{
    if (operatorName != kSuperUser) return refuseNotice(QStringLiteral("只有超级用户可执行此功能！"));
    const struct {
        bool ticked;
        const QString& text;
        const char* caption;
        const char* field;
    } dates[] = {
        {r.bills, r.billsFrom, "清除会员消费记录的开始日期", "billsFrom"},
        {r.bills, r.billsTo, "清除会员消费记录的结束日期", "billsTo"},
        {r.redemptions, r.redemptionsFrom, "清除会员兑换商品记录的开始日期", "redemptionsFrom"},
        {r.redemptions, r.redemptionsTo, "清除会员兑换商品记录的结束日期", "redemptionsTo"},
    };
    // The first bad date in table order is reported. With bills ticked, a valid start and "abc" as
    // the end, the refusal names "billsTo"; dates of unticked rows are not looked at.
    for (const auto& d : dates)
        if (d.ticked && !parseDate(d.text))
            return refuseError(notADate(QString::fromUtf8(d.caption)), QString::fromUtf8(d.field));
    return std::nullopt;
}

void clearByDateRange(Database& db, const RangeClearing& r)
{
    auto range = [](const QString& from, const QString& to) {
        return Params{{QStringLiteral("rq1"), dbDate(*parseDate(from))}, {QStringLiteral("rq2"), dbDate(*parseDate(to))}};
    };
    Transaction tx(db);
    // range() is called inside the ticked branch, so an unticked row may hold any text.
    if (r.bills)
        db.exec(QStringLiteral("delete from [消费商品] where [消费日期]>=:rq1 and [消费日期]<=:rq2"), range(r.billsFrom, r.billsTo));
    if (r.redemptions)
        db.exec(QStringLiteral("delete from [兑换商品记录] where [兑换日期]>=:rq1 and [兑换日期]<=:rq2"),
                range(r.redemptionsFrom, r.redemptionsTo));
    // No date range applies here: the totals and points of every member are set to 0.
    if (r.points) db.exec(QStringLiteral("update [会员信息] set [累计消费]=0,[会员积分]=0"));
    tx.commit();
}

} // namespace qv
