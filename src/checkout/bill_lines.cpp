/*
 * Keeps the lines of the open bill in 临时消费商品 and does their arithmetic. An entry path checks the
 * typed quantity, works out the rate and appends the line; settlement and display read the lines
 * and totals back. No statement here names a bill in that table, so it holds the lines of one bill
 * at a time, and copying a stored bill into it replaces what was there. The mark, 编号, identifies a
 * line and links it to its commission shares.
 */
#include "checkout/bill_lines.h"

#include "checkout/commissions.h"
#include "data/db.h"
#include "data/values.h"

#include <cmath>

namespace qv::bill {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

void insertWorkLine(Database& db, const QVariant& code, const QVariant& name, double price, double rate, double quantity, double unitPrice,
                    double amount)
{
    // 编号 is not among the columns: the database assigns it, and appendLine() reads it back.
    db.exec(s("insert into [临时消费商品] ([商品编号],[商品名称],[单价],[打折率],[数量],[折后单价],[合计金额]) "
              "values(:spbh,:spmc,:dj,:dzl,:sl,:zhdj,:hjje)"),
            {{QStringLiteral("spbh"), code},
             {QStringLiteral("spmc"), name},
             {QStringLiteral("dj"), price},
             {QStringLiteral("dzl"), rate},
             {QStringLiteral("sl"), quantity},
             {QStringLiteral("zhdj"), unitPrice},
             {QStringLiteral("hjje"), amount}});
}
} // namespace

std::optional<GoodsItem> findItem(Database& db, const QString& code)
{
    QVector<QVector<QVariant>> rows;
    db.query(s("select [商品编号],[商品名称],[预售单价],[最低折扣],[所属类别],[提成类别],[提成比例/金额] from [商品信息] where [商品编号]=:spbh"),
             {{QStringLiteral("spbh"), code}}, nullptr, &rows);
    if (rows.isEmpty()) return std::nullopt;
    const auto& r = rows.first();
    // Read by position, so the order of the select list and of GoodsItem's members must change
    // together.
    return GoodsItem{r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble(), r.value(3).toDouble(),
                     r.value(4).toString(), int(r.value(5).toLongLong()), r.value(6).toDouble()};
}

std::optional<GoodsItem> itemWithCode(Database& db, const QString& code)
{
    // findItem() takes the first row of several, so duplicates have to be ruled out before it is
    // called.
    if (db.scalar(s("select count(*) from [商品信息] where [商品编号]=:spbh"), {{QStringLiteral("spbh"), code}}).toLongLong() != 1)
        return std::nullopt;
    return findItem(db, code);
}

double itemRate(const Rates& rates, const std::optional<GoodsItem>& item, double minimumRate)
{
    return lineRate(rates, item ? item->category : QString(), minimumRate);
}

LineMoney lineMoney(double price, double rate, double quantity)
{
    // The amount is not the rounded unit price times the quantity. With price 9.90, rate 0.88 and
    // quantity 10 the discounted price is 8.712: the unit price becomes 8.71 but the amount 87.12,
    // not 87.10.
    const double discounted = price * rate;
    return {roundCent(discounted), roundCent(discounted * quantity)};
}

AddedLine appendLine(Database& db, const NewLine& line)
{
    const LineMoney m = lineMoney(line.price, line.rate, line.quantity);
    // A typed unit price replaces only the stored unit price; the amount still comes from price,
    // rate and quantity.
    const double unit = line.unitPrice.value_or(m.unitPrice);
    insertWorkLine(db, line.code, line.name, line.price, line.rate, line.quantity, unit, m.amount);
    // The id has to be fetched right after the insert, before another insert on the connection can
    // change it.
    return {commissions::markForLine(db, db.lastInsertId()), unit, m.amount};
}

QuantityRead readQuantity(const QString& text, const QString& caption, EmptyQuantity empty, const QString& emptyOrZeroMessage,
                          const QString& field)
{
    const QString t = trimmed(text);
    if (t.isEmpty()) {
        if (empty == EmptyQuantity::One) return {1.0, std::nullopt};
        return {std::nullopt, refuseError(emptyOrZeroMessage, field)};
    }
    const auto q = parseNumber(t);
    if (!q) return {std::nullopt, refuseError(mustBeNumber(caption), field)};
    // Zero gets the same message as an empty box here; in the search panel it passes. There a
    // typed -2 is range-checked as 2 and returned as -2.
    if (empty == EmptyQuantity::RefuseOrZero && *q == 0) return {std::nullopt, refuseError(emptyOrZeroMessage, field)};
    // The search panel takes negative quantities (goods brought back); the other paths do not.
    if (const auto r = outOfRange(empty == EmptyQuantity::One ? std::abs(*q) : *q, caption))
        return {std::nullopt, refuseError(*r, field)};
    // Adding 0.0 turns a negative zero into plain 0 and leaves other values unchanged.
    return {*q + 0.0, std::nullopt};
}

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

LineTotals workTotals(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(s("select [数量],[合计金额] from [临时消费商品]"), {}, nullptr, &rows);
    // Adds up the stored amounts, already rounded per line, so the total agrees with the lines. An
    // empty table gives zeros.
    LineTotals t;
    for (const auto& r : rows) {
        t.quantity += r.value(0).toDouble();
        t.amount += r.value(1).toDouble();
        ++t.lines;
    }
    return t;
}

RemovedLine removeLine(Database& db, int mark)
{
    Transaction tx(db);
    QVector<QVector<QVariant>> rows;
    const Params key{{QStringLiteral("bh"), mark}};
    // Amount and quantity must be read before the delete. When the mark is unknown, found stays
    // false and the deletes still run.
    db.query(s("select [合计金额],[数量] from [临时消费商品] where [编号]=:bh"), key, nullptr, &rows);
    RemovedLine r;
    if (!rows.isEmpty()) r = {rows.first().value(0).toDouble(), rows.first().value(1).toDouble(), true};
    commissions::dropLineShares(db, mark);
    db.exec(s("delete from [临时消费商品] where [编号]=:bh"), key);
    tx.commit();
    return r;
}

void copyBillLinesToWork(Database& db, const QString& billNo)
{
    Transaction tx(db);
    // Clears the whole table, so lines of a bill still being entered would be lost.
    db.exec(s("delete from [临时消费商品]"));
    QStringList cols;
    QVector<QVector<QVariant>> lines;
    db.query(s("select * from [消费商品] where [消费编号]=:xfbh"), {{QStringLiteral("xfbh"), billNo}}, &cols, &lines);
    for (const auto& r : lines) {
        // Looks columns up by name because of the select *. A missing name gives index -1, for
        // which value() returns an empty QVariant, read as 0 or empty text.
        auto col = [&](const char* name) { return r.value(cols.indexOf(s(name))); };
        const double price = col("单价").toDouble();
        const double rate = col("折扣率").toDouble();
        insertWorkLine(db, col("商品编号"), col("商品名称"), price, rate, col("数量").toDouble(), roundCent(price * rate),
                       col("折后金额").toDouble());
    }
    tx.commit();
}

} // namespace qv::bill
