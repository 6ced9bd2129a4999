/*
 * Keeps the employee list and divides the commission pool of one bill line among employees. A
 * split begins with newSplit and prepareSplitTables; addShare and removeShare then move names
 * between 所有员工 and 临时提成 while the caller's Split tracks what is left of the pool. confirmSplit
 * files the result in 临时员工提成 under the line's mark, where the shares of a bill's lines gather
 * until postBillCommissions copies them to 员工提成. The remaining functions word the share window and
 * work out amounts for stored rows.
 */
#include "checkout/commissions.h"

#include "data/clock.h"
#include "data/values.h"

#include <cmath>

namespace qv::commissions {

namespace {
// Shares are typed with a few decimals; a difference below this is the same amount.
constexpr double kTolerance = 1e-9;
}

Outcome saveEmployee(Database& db, bool adding, int id, const EmployeeInput& in)
{
    const QString name = trimmed(in.name);
    if (name.isEmpty()) return {QStringLiteral("员工姓名不能为空！"), QStringLiteral("name")};
    if (adding) {
        const QVariant n = db.scalar(QStringLiteral("select count(*) from [员工信息] where [员工姓名]=:ygxm"), {{QStringLiteral("ygxm"), name}});
        if (n.toLongLong() > 0) return {QStringLiteral("该员工姓名已存在！"), QStringLiteral("name")};
    }
    // Both statements share these five values; :bh is appended for the update alone, because the
    // insert has no such placeholder.
    Params p{{QStringLiteral("ygxm"), name}, {QStringLiteral("zw"), trimmed(in.title)}, {QStringLiteral("lxdh"), trimmed(in.phone)},
             {QStringLiteral("lxdz"), trimmed(in.address)}, {QStringLiteral("bz"), trimmed(in.note)}};
    if (adding) {
        db.exec(QStringLiteral("insert into [员工信息] ([员工姓名],[职务],[联系电话],[联系地址],[备注]) values(:ygxm,:zw,:lxdh,:lxdz,:bz)"), p);
    } else {
        p.append({QStringLiteral("bh"), id});
        db.exec(QStringLiteral("update [员工信息] set [员工姓名]=:ygxm,[职务]=:zw,[联系电话]=:lxdh,[联系地址]=:lxdz,[备注]=:bz where [编号]=:bh"), p);
    }
    return {};
}

// The pool decides whether there is a commission; 提成类别 is handed back as stored, without a check.
std::optional<ItemCommission> itemCommission(Database& db, const QString& code)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [提成类别],[提成比例/金额],[预售单价] from [商品信息] where [商品编号]=:spbh"),
             {{QStringLiteral("spbh"), code}}, nullptr, &rows);
    if (rows.isEmpty()) return std::nullopt;
    ItemCommission c{int(rows.first().value(0).toLongLong()), rows.first().value(1).toDouble(), rows.first().value(2).toDouble()};
    if (c.pool == 0) return std::nullopt;
    return c;
}

// The fallback takes the largest key as that of the newest line, so call this before another line
// is appended.
int markForLine(Database& db, qint64 key)
{
    if (key != 0) return int(key);
    return int(db.scalar(QStringLiteral("select max([编号]) from [临时消费商品]")).toLongLong());
}

Split newSplit(int mode, double pool, double basePrice, const QString& quantityText, const QString& code,
               const QString& name, int mark, int caller)
{
    // Values go in by position in the order Split declares its fields, where mark and caller come
    // before the strings, unlike in the parameter list. The pool becomes the starting remaining
    // amount, and the quantity stays text until confirmSplit parses it.
    return Split{mode, pool, basePrice, mark, caller, code, name, trimmed(quantityText)};
}

// Clears what an earlier split left behind. Both tables change in one transaction, so an employee
// cannot be both available and holding an old share.
void prepareSplitTables(Database& db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("delete from [所有员工]"));
    db.exec(QStringLiteral("insert into [所有员工] ([员工姓名]) select [员工姓名] from [员工信息] order by [编号]"));
    db.exec(QStringLiteral("delete from [临时提成]"));
    tx.commit();
}

// 提成金额 holds a percentage or a sum of money depending on the mode; the two statements differ just
// in the title they give it.
QString sharesSql(int mode)
{
    return mode == ByPercentage ? QStringLiteral("select [员工姓名],[提成金额] as [提成比例(%)] from [临时提成]")
                                : QStringLiteral("select [员工姓名],[提成金额] from [临时提成]");
}

QString shareSummary(int mode, int shares, double remaining)
{
    const QString head = QStringLiteral("该商品已有") + QString::number(shares);
    if (mode == ByPercentage) return head + QStringLiteral("个员工参与提成，提成比例还剩") + money2(remaining) + QStringLiteral("%。");
    return head + QStringLiteral("个员工参与提成，提成金额还剩") + money2(remaining) + QStringLiteral("元。");
}

// addShare cuts the last character off this caption to name the box in its messages, so the text
// must end in exactly one punctuation mark.
QString shareCaption(int mode)
{
    return mode == ByPercentage ? QStringLiteral("本员工提成比例：") : QStringLiteral("本员工提成金额：");
}

QString shareUnit(int mode) { return mode == ByPercentage ? QStringLiteral("%") : QStringLiteral("元"); }

Outcome addShare(Database& db, Split& split, const QString& employee, const QString& valueText)
{
    // Named as the dialog's caption names the box: "本员工提成比例" or "本员工提成金额".
    const auto typed = readAmount(valueText, shareCaption(split.mode).chopped(1));
    if (!typed.ok()) return {typed.refusal, QStringLiteral("value")};
    const double v = typed.value;
    // The tolerance absorbs binary rounding. With a pool of 0.3 and three shares of 0.1, slightly
    // less than 0.1 is left before the third, which a plain comparison would refuse.
    if (v > split.remaining + kTolerance)
        return {QStringLiteral("员工的提成金额或比例不能超过该商品的剩余提成！"), QStringLiteral("value"), true};
    Transaction tx(db);
    db.exec(QStringLiteral("insert into [临时提成] ([员工姓名],[提成金额]) values(:ygxm,:tcje)"),
            {{QStringLiteral("ygxm"), employee}, {QStringLiteral("tcje"), v}});
    // Takes off a single row, so a second employee of the same name stays available.
    db.exec(QStringLiteral("delete from [所有员工] where rowid=(select rowid from [所有员工] where [员工姓名]=:ygxm limit 1)"),
            {{QStringLiteral("ygxm"), employee}});
    tx.commit();
    // Lowered after the commit, so a refused value leaves both the tables and the pool as they
    // were.
    split.remaining -= v;
    // Clears the tiny remainder, positive or negative, that such subtractions leave, so a used-up
    // pool reads exactly 0.
    if (std::abs(split.remaining) < kTolerance) split.remaining = 0;
    return {};
}

// share must be the amount exactly as stored in 临时提成, since the delete compares it for equality
// and the pool is raised by the same figure.
void removeShare(Database& db, Split& split, const QString& employee, double share)
{
    Transaction tx(db);
    db.exec(QStringLiteral("insert into [所有员工] ([员工姓名]) values(:ygxm)"), {{QStringLiteral("ygxm"), employee}});
    // Name and amount together pick the row, and the limit keeps a second identical share in
    // place.
    db.exec(QStringLiteral("delete from [临时提成] where rowid=(select rowid from [临时提成] where [员工姓名]=:ygxm and [提成金额]=:tcje limit 1)"),
            {{QStringLiteral("ygxm"), employee}, {QStringLiteral("tcje"), share}});
    tx.commit();
    split.remaining += share;
}

// The quantity is parsed before anything is written, so a refusal leaves 临时员工提成 unchanged. Rows
// are added, not replaced: splitting a line again needs dropLineShares first, as chooseServiceUse
// does. Without shares it succeeds and the names are empty.
Outcome confirmSplit(Database& db, const Split& split, QString* names)
{
    const auto qty = parseNumber(split.quantityText);
    if (!qty) return {mustBeNumber(QStringLiteral("消费数量")), QStringLiteral("quantity")};
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [员工姓名],[提成金额] from [临时提成] order by rowid"), {}, nullptr, &rows);
    QString list;
    Transaction tx(db);
    for (const auto& r : rows) {
        // 提成比例 receives the share in either mode, and 提成类别 tells later readers which it is. 消费金额
        // receives the undiscounted unit price, not the line total.
        db.exec(QStringLiteral("insert into [临时员工提成] ([员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号]) values(:ygxm,:tcbl,:sl,:xfje,:tclb,:bjbh)"),
                {{QStringLiteral("ygxm"), r.value(0)}, {QStringLiteral("tcbl"), r.value(1).toDouble()}, {QStringLiteral("sl"), *qty},
                 {QStringLiteral("xfje"), split.basePrice}, {QStringLiteral("tclb"), split.mode}, {QStringLiteral("bjbh"), split.mark}});
        list += r.value(0).toString() + QStringLiteral(";");
    }
    tx.commit();
    if (names) *names = list;
    return {};
}

// postBillCommissions leaves its source rows in place, so without this the previous bill's shares
// would be posted again with the next one.
void startBill(Database& db) { db.exec(QStringLiteral("delete from [临时员工提成]")); }

void dropLineShares(Database& db, int mark)
{
    db.exec(QStringLiteral("delete from [临时员工提成] where [标记编号]=:bjbh"), {{QStringLiteral("bjbh"), mark}});
}

// Copies all of 临时员工提成 whatever the mark, so the table must hold this bill's shares alone.
// settleCountConsumption calls this with its own transaction open, so Transaction has to bear
// nesting.
void postBillCommissions(Database& db, const QString& billNo, const QString& card, const QString& billName)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号] from [临时员工提成] order by rowid"), {}, nullptr, &rows);
    Transaction tx(db);
    for (const auto& r : rows) {
        db.exec(QStringLiteral("insert into [员工提成] ([员工姓名],[提成比例],[日期],[消费编号],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别],[标记编号]) "
                               "values(:ygxm,:tcbl,:rq,:xfbh,:hykh,:hyxm,:sl,:xfje,:tclb,:bjbh)"),
                {{QStringLiteral("ygxm"), r.value(0)}, {QStringLiteral("tcbl"), r.value(1)}, {QStringLiteral("rq"), today()},
                 {QStringLiteral("xfbh"), billNo}, {QStringLiteral("hykh"), card}, {QStringLiteral("hyxm"), billName},
                 {QStringLiteral("sl"), r.value(2)}, {QStringLiteral("xfje"), r.value(3)}, {QStringLiteral("tclb"), r.value(4)},
                 {QStringLiteral("bjbh"), r.value(5)}});
    }
    tx.commit();
}

double consumptionValue(double unitPrice, double quantity) { return roundCent(unitPrice * quantity); }

// At a unit price of 80 and quantity 2, a 10 percent share gives 80 * 2 * 10 / 100 = 16, while a
// share of 5 by amount gives 2 * 5 = 10 and ignores the price. Rounding comes last, so no cents
// are lost on the way.
double commissionAmount(int mode, double unitPrice, double quantity, double share)
{
    if (mode == ByPercentage) return roundCent(unitPrice * quantity * share / 100);
    return roundCent(quantity * share);
}

// A share by amount has no percentage to show and is reported as 0.
double reportedPercentage(int mode, double share) { return mode == ByPercentage ? share : 0; }

} // namespace qv::commissions
