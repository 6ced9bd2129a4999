/*
 * Works out a day's next bill number by reading the numbers stored for that day and comparing
 * their sequence parts as numbers, not as text.
 */
#include "checkout/bill_numbers.h"

#include "data/db.h"
#include "data/values.h"

namespace qv::bill {

int billSequence(const QString& billNo)
{
    bool ok = false;
    // The first eight characters are the day, so "yyyyMMdd012" gives 12.
    const int n = billNo.mid(8).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString nextBillNumber(Database& db, const QDate& day)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [消费编号] from [会员消费] where [消费日期]>=:begintime and [消费日期]<=:endtime"),
             {{QStringLiteral("begintime"), periodStart(day)}, {QStringLiteral("endtime"), periodEnd(day)}}, nullptr, &rows);
    int highest = 0;
    for (const auto& r : rows) highest = std::max(highest, billSequence(r.value(0).toString()));
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

} // namespace qv::bill
