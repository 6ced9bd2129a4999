/*
 * Books gift redemptions against a member's points. Gifts gather in the work table 临时兑换商品, and
 * saveRedemption turns them into journal rows and takes their total from the member;
 * correctRedemption and cancelRedemption later adjust one journal row and move the points by the
 * matching difference. These three read the stored balance inside their transaction and return
 * before commit when the member is missing. Saving leaves the work table filled, so clearSelection
 * is a separate step.
 */
#include "points/redemption.h"

#include "data/clock.h"
#include "data/dataset.h"
#include "data/values.h"

#include <cmath>
#include <limits>

namespace qv::points {

namespace {
const QString kUnitsCaption = QStringLiteral("兑换数量");

// An invalid scalar is taken as no such member, which callers must keep apart from a member who
// has 0 points.
std::optional<int> storedPoints(Database& db, const QString& card)
{
    const QVariant v = db.scalar(QStringLiteral("select [会员积分] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}});
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

// A negative delta takes points away. The database does the addition, so the update does not
// depend on a balance read earlier.
void addPoints(Database& db, const QString& card, qint64 delta)
{
    db.exec(QStringLiteral("update [会员信息] set [会员积分]=[会员积分]+:d where [会员卡号]=:hykh"),
            {{QStringLiteral("d"), delta}, {QStringLiteral("hykh"), card}});
}
} // namespace

UnitsRead readUnits(const QString& typed)
{
    const QString t = trimmed(typed);
    const std::optional<double> n = parseNumber(t);
    // The order of the tests picks the message: zero is caught before the whole-number test, and a
    // negative fraction such as -1.5 is reported as negative. NaN needs its own test because it
    // compares false with everything and would pass the check for negatives.
    if (t.isEmpty() || (n && *n == 0)) return {0, refuseNotice(kQuantityEmptyOrZero, kUnitsCaption)};
    if (!n || std::isnan(*n)) return {0, refuseError(mustBeWhole(kUnitsCaption), kUnitsCaption)};
    if (*n < 0) return {0, refuseError(kUnitsCaption + QStringLiteral("不能是负数！"), kUnitsCaption)};
    const std::optional<int> whole = parseWhole(t);
    if (!whole) return {0, refuseError(mustBeWhole(kUnitsCaption), kUnitsCaption)};
    return {*whole, std::nullopt};
}

Check addToSelection(Database& db, const QString& code, const QString& name, int unitPoints, const QString& unitsText)
{
    const UnitsRead u = readUnits(unitsText);
    if (u.refusal) return u.refusal;
    const QVariant same = db.scalar(QStringLiteral("select count(*) from [临时兑换商品] where [商品名称]=:spmc"), {{QStringLiteral("spmc"), name}});
    if (same.toInt() > 0) return refuseNotice(kAlreadySelected);
    // Multiplied in 64 bits so that the limit test sees the true product: 100000 units at 30000
    // points make 3000000000, above the int maximum of 2147483647.
    const qint64 points = qint64(u.units) * unitPoints;
    if (points > std::numeric_limits<int>::max()) return refuseError(kUnitsCaption + QStringLiteral("太大！"), kUnitsCaption);
    db.exec(QStringLiteral("insert into [临时兑换商品] ([商品编号],[商品名称],[数量],[兑换积分]) values(:spbh,:spmc,:sl,:dhjf)"),
            {{QStringLiteral("spbh"), code}, {QStringLiteral("spmc"), name}, {QStringLiteral("sl"), u.units}, {QStringLiteral("dhjf"), points}});
    return std::nullopt;
}

QVector<SelectedGift> selection(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [商品编号],[商品名称],[数量],[兑换积分] from [临时兑换商品]"), {}, nullptr, &rows);
    QVector<SelectedGift> out;
    for (const auto& r : rows) out.push_back({r[0].toString(), r[1].toString(), r[2].toInt(), r[3].toInt()});
    return out;
}

int selectionPoints(Database& db)
{
    int total = 0;
    for (const SelectedGift& g : selection(db)) total += g.points;
    return total;
}

void clearSelection(Database& db) { db.exec(QStringLiteral("delete from [临时兑换商品]")); }

RedemptionOutcome saveRedemption(Database& db, const QString& card, const QString& name)
{
    Transaction tx(db);
    const std::optional<int> balance = storedPoints(db, card);
    if (!balance) return {};
    const QVector<SelectedGift> gifts = selection(db);
    qint64 total = 0;
    for (const SelectedGift& g : gifts) total += g.points;
    // The whole total is checked before the first insert, so a selection the member cannot pay for
    // writes no journal row. A balance equal to the total passes and ends at 0.
    if (*balance < total) return {std::nullopt, refuseNotice(kNotEnoughPoints)};
    qint64 left = *balance;
    for (const SelectedGift& g : gifts) {
        // Reduced before the insert, so each row holds the balance after its own gift: from 100
        // points, gifts of 30 and 50 store 70 and 20.
        left -= g.points;
        db.exec(QStringLiteral("insert into [兑换商品记录] ([会员卡号],[会员姓名],[兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分]) "
                               "values(:hykh,:hyxm,:dhrq,:spbh,:spmc,:dhsl,:dhfs,:syjf)"),
                {{QStringLiteral("hykh"), card}, {QStringLiteral("hyxm"), name}, {QStringLiteral("dhrq"), dbDate(today())},
                 {QStringLiteral("spbh"), g.code}, {QStringLiteral("spmc"), g.name}, {QStringLiteral("dhsl"), g.units},
                 {QStringLiteral("dhfs"), g.points}, {QStringLiteral("syjf"), left}});
    }
    addPoints(db, card, -total);
    tx.commit();
    return {Redeemed{int(left)}, std::nullopt};
}

RedemptionOutcome correctRedemption(Database& db, DataSet& journal, const QString& card, const QString& unitsText)
{
    const UnitsRead u = readUnits(unitsText);
    if (u.refusal) return {std::nullopt, u.refusal};
    if (journal.isEmpty()) return {};
    // The old figures are read before editRow replaces them; both the refund and the new balance
    // are built on them.
    const int oldUnits = journal.toInt(QStringLiteral("兑换数量"));
    const int oldPoints = journal.toInt(QStringLiteral("兑换分数"));
    const int oldLeft = journal.toInt(QStringLiteral("剩余积分"));
    // Points of one unit as the row was booked; a row of 0 units has none.
    const qint64 unitPoints = oldUnits != 0 ? oldPoints / oldUnits : 0;
    const qint64 newPoints = qint64(u.units) * unitPoints;
    if (newPoints > std::numeric_limits<int>::max()) return {std::nullopt, refuseError(kUnitsCaption + QStringLiteral("太大！"), kUnitsCaption)};
    Transaction tx(db);
    const std::optional<int> balance = storedPoints(db, card);
    if (!balance) return {};
    // The old cost is given back before the new one is charged. A row of 3 units for 60 points has
    // 20 per unit; changed to 5 units it costs 100, so a balance of 50 becomes 50 + 60 - 100 = 10.
    const qint64 after = qint64(*balance) + oldPoints - newPoints;
    if (after < 0) return {std::nullopt, refuseNotice(kNotEnoughPoints)};
    // The row's 剩余积分 shifts from its own old value, not from the current balance, which other
    // bookings may have moved since.
    journal.editRow({{QStringLiteral("兑换数量"), u.units}, {QStringLiteral("兑换分数"), newPoints},
                     {QStringLiteral("剩余积分"), qint64(oldLeft) + oldPoints - newPoints}});
    addPoints(db, card, oldPoints - newPoints);
    tx.commit();
    return {Redeemed{int(after)}, std::nullopt};
}

RedemptionOutcome cancelRedemption(Database& db, DataSet& journal, const QString& card)
{
    if (journal.isEmpty()) return {};
    // Must be read before deleteRow, since the refund needs the points of the row being removed.
    const int points = journal.toInt(QStringLiteral("兑换分数"));
    Transaction tx(db);
    const std::optional<int> balance = storedPoints(db, card);
    if (!balance) return {};
    journal.deleteRow();
    addPoints(db, card, points);
    tx.commit();
    return {Redeemed{*balance + points}, std::nullopt};
}

} // namespace qv::points
