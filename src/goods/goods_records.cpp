/*
 * Holds the rules and SQL behind the goods dialogs: checking and saving categories and items,
 * building the list filter and recording receipts and returns. The functions that can refuse
 * return an Outcome, empty on success, otherwise with a message and, for a faulty input, the name
 * of the field to focus; database errors travel as exceptions to the caller. Item saves and stock
 * movements write inside a Transaction that is committed last, so the stock in 商品信息 and its rows
 * in 商品进退单 change together.
 */
#include "goods/goods_records.h"

#include "app/session.h"
#include "data/clock.h"
#include "data/values.h"

namespace qv::goods {

// The query sets no order, so callers must not rely on one. A null name comes back as an empty
// string.
QStringList categoryNames(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [类别名称] from [商品类别]"), {}, nullptr, &rows);
    QStringList names;
    for (const auto& r : rows) names << r.value(0).toString();
    return names;
}

// Only kServiceCategory is refused; deleting merely selects the wording. Callers run this before
// they change or delete a category.
Outcome checkCategoryChange(const QString& name, bool deleting)
{
    if (name != kServiceCategory) return {};
    return {deleting ? QStringLiteral("[服务类]是系统保留类别，不能被删除！") : QStringLiteral("[服务类]是系统保留类别，不能被修改！"), {}, true};
}

Outcome saveCategory(Database& db, bool adding, int id, const QString& code, const QString& name)
{
    // Trimmed before the test, so a name of blanks alone is refused; the code may stay empty.
    const QString n = trimmed(name);
    if (n.isEmpty()) return {QStringLiteral("类别名称不能为空！"), QStringLiteral("name")};
    if (adding) {
        db.exec(QStringLiteral("insert into [商品类别] ([类别编号],[类别名称]) values(:lbbh,:lbmc)"),
                {{QStringLiteral("lbbh"), trimmed(code)}, {QStringLiteral("lbmc"), n}});
    } else {
        db.exec(QStringLiteral("update [商品类别] set [类别编号]=:lbbh,[类别名称]=:lbmc where [编号]=:bh"),
                {{QStringLiteral("lbbh"), trimmed(code)}, {QStringLiteral("lbmc"), n}, {QStringLiteral("bh"), id}});
    }
    return {};
}

// Checks run in a fixed order and the first failure is returned: category, code, name, a duplicate
// code when adding, then the numbers. Nothing is written until all have passed.
Outcome saveGoods(Database& db, bool adding, int id, const GoodsInput& in)
{
    const QString category = trimmed(in.category);
    const QString code = trimmed(in.code);
    const QString name = trimmed(in.name);
    if (category.isEmpty()) return {QStringLiteral("所属类别不能为空！"), QStringLiteral("category")};
    if (code.isEmpty()) return {QStringLiteral("商品编号不能为空！"), QStringLiteral("code")};
    if (name.isEmpty()) return {QStringLiteral("商品名称不能为空！"), QStringLiteral("name")};
    if (adding) {
        // An early answer, given before the numbers are read; the test inside the transaction is
        // the one that guards the insert.
        const QVariant n = db.scalar(QStringLiteral("select count(*) from [商品信息] where [商品编号]=:spbh"), {{QStringLiteral("spbh"), code}});
        if (n.toLongLong() > 0) return {QStringLiteral("该商品编号已存在！"), QStringLiteral("code")};
    }

    // Every number is read before anything is written; an empty box counts as 0.
    // Each refusal names the box by its caption in the dialog; the commission box reads
    // "提成金额" for a commission per unit and "提成比例" otherwise.
    struct Field { const QString* text; const char* name; QString caption; double value; };
    // The values are picked out by position after the loop, so the order here must match the
    // indexes 0 to 4 below.
    Field fields[] = {{&in.salePrice, "salePrice", QStringLiteral("预售单价"), 0},
                      {&in.buyPrice, "buyPrice", QStringLiteral("进货单价"), 0},
                      {&in.quantity, "quantity", QStringLiteral("商品数量"), 0},
                      {&in.minRate, "minRate", QStringLiteral("最低折扣"), 0},
                      {&in.commission, "commission", in.mode == 2 ? QStringLiteral("提成金额") : QStringLiteral("提成比例"), 0}};
    for (Field& f : fields) {
        // The stock of an existing item is not edited here, so its box is not read.
        if (!adding && QLatin1String(f.name) == QLatin1String("quantity")) continue;
        const auto v = readAmount(*f.text, f.caption);
        if (!v.ok()) return {v.refusal, QString::fromLatin1(f.name)};
        f.value = v.value;
    }
    const double salePrice = fields[0].value, buyPrice = fields[1].value, quantity = fields[2].value;
    const double minRate = fields[3].value;
    // An index of -1, which a combo without a selection gives, counts as 0; anything above 2
    // counts as 2.
    const int mode = qBound(0, in.mode, 2);
    // "无提成" carries no pool, whatever the box held before.
    const double commission = mode == 0 ? 0.0 : fields[4].value;

    // Holds the parameters common to both statements; each branch appends its own, so insert gets
    // the code and quantity and update gets the id.
    Params p{{QStringLiteral("spmc"), name},      {QStringLiteral("ysdj"), salePrice}, {QStringLiteral("jhdj"), buyPrice},
             {QStringLiteral("dw"), trimmed(in.unit)}, {QStringLiteral("zdzk"), minRate}, {QStringLiteral("tcbl"), commission},
             {QStringLiteral("sslb"), category},  {QStringLiteral("tclb"), mode}};
    Transaction tx(db);
    if (adding) {
        // Again in the transaction: another till may have added the same code since.
        if (db.scalar(QStringLiteral("select count(*) from [商品信息] where [商品编号]=:spbh"), {{QStringLiteral("spbh"), code}}).toLongLong() > 0)
            return {QStringLiteral("该商品编号已存在！"), QStringLiteral("code")};
        p.append({QStringLiteral("spbh"), code});
        p.append({QStringLiteral("sl"), quantity});
        db.exec(QStringLiteral("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[进货单价],[单位],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
                               "values(:spbh,:spmc,:ysdj,:jhdj,:dw,:sl,:zdzk,:tcbl,:sslb,:tclb)"),
                p);
        // An opening stock of 12 gives the item 数量 12 and a movement row of 12; an opening stock
        // of 0 writes no movement row.
        if (quantity != 0) {
            // The opening stock is the item's first receipt in the movement statistics.
            db.exec(QStringLiteral("insert into [商品进退单] ([日期],[商品编号],[数量],[操作员],[备注]) values(:rq,:spbh,:sl,:czy,:bz)"),
                    {{QStringLiteral("rq"), today()}, {QStringLiteral("spbh"), code}, {QStringLiteral("sl"), quantity},
                     {QStringLiteral("czy"), currentOperator()}, {QStringLiteral("bz"), QString()}});
        }
    } else {
        // The code and the stock of an existing item stay as they are.
        p.append({QStringLiteral("bh"), id});
        db.exec(QStringLiteral("update [商品信息] set [商品名称]=:spmc,[预售单价]=:ysdj,[进货单价]=:jhdj,[单位]=:dw,[最低折扣]=:zdzk,"
                               "[提成比例/金额]=:tcbl,[所属类别]=:sslb,[提成类别]=:tclb where [编号]=:bh"),
                p);
    }
    tx.commit();
    return {};
}

// Combines the two inputs. With 所有类别 and a blank name the filter stays empty; with 所有类别 and " 茶 "
// only the name test for "茶" remains; with a category as well, a row has to meet both.
RowFilter goodsFilter(const QString& category, const QString& nameText)
{
    RowFilter f;
    if (!category.isEmpty() && category != kAllCategories) f = RowFilter::contains(QStringLiteral("所属类别"), category);
    const QString name = trimmed(nameText);
    if (!name.isEmpty()) {
        const RowFilter byName = RowFilter::contains(QStringLiteral("商品名称"), name);
        // Joined only when a category test exists, so a name is never combined with an empty
        // filter.
        f = f.isEmpty() ? byName : (f && byName);
    }
    return f;
}

// itemId finds the stock row and code goes into the movement row, so the caller has to take both
// from the same item. newStock may be null, and it is left untouched on a refusal or an exception.
Outcome recordMovement(Database& db, int itemId, const QString& code, const QString& category, bool isReturn,
                       const QString& quantityText, const QString& note, double* newStock)
{
    if (category == kServiceCategory) return {QStringLiteral("服务类商品不能进退货！"), {}, true};
    const auto q = readAmount(quantityText, isReturn ? QStringLiteral("退货数量") : QStringLiteral("进货数量"));
    if (!q.ok()) return {q.refusal, QStringLiteral("quantity")};
    // The sign carries the direction into both tables: returning 3 from a stock of 10 records -3
    // and leaves 7.
    const double moved = isReturn ? -q.value : q.value;
    Transaction tx(db);
    db.exec(QStringLiteral("insert into [商品进退单] ([日期],[商品编号],[数量],[操作员],[备注]) values(:rq,:spbh,:sl,:czy,:bz)"),
            {{QStringLiteral("rq"), today()}, {QStringLiteral("spbh"), code}, {QStringLiteral("sl"), moved},
             {QStringLiteral("czy"), currentOperator()}, {QStringLiteral("bz"), trimmed(note)}});
    // Relative to the stored stock, so that a sale or another till since the list was read is kept.
    db.exec(QStringLiteral("update [商品信息] set [数量]=coalesce([数量],0)+:sl where [编号]=:bh"),
            {{QStringLiteral("sl"), moved}, {QStringLiteral("bh"), itemId}});
    // Read back inside the transaction, so the figure includes this movement and any made since
    // the list was loaded.
    const double stock = db.scalar(QStringLiteral("select [数量] from [商品信息] where [编号]=:bh"), {{QStringLiteral("bh"), itemId}}).toDouble();
    tx.commit();
    // Handed out after the commit, so the caller does not see a stock that was not stored.
    if (newStock) *newStock = stock;
    return {};
}

} // namespace qv::goods
