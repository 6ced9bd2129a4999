#include "checkout/receipt.h"

#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"

namespace qv {

namespace {
// Every band line of the receipt is 6 mm: 54 mm of fixed bands + 10 mm of margins = 64 mm.
constexpr double kLineMm = 6;
constexpr double kFixedMm = 64;

QVector<QVariant> firstRow(Database& db, const QString& sql, const Params& params, QStringList* columns)
{
    QVector<QVector<QVariant>> rows;
    db.query(sql, params, columns, &rows);
    return rows.isEmpty() ? QVector<QVariant>() : rows.first();
}

QVariant field(const QStringList& columns, const QVector<QVariant>& row, const QString& name)
{
    const int i = columns.indexOf(name);
    return i < 0 || i >= row.size() ? QVariant() : row.at(i);
}
} // namespace

std::optional<Receipt> readReceipt(Database& db, const QString& billNumber, bool reprint)
{
    const Params bill{{QStringLiteral("xfbh"), billNumber}};
    QStringList billColumns;
    const QVector<QVariant> billRow = firstRow(
        db, QStringLiteral("select [会员卡号],[会员姓名],[消费日期] from [会员消费] where [消费编号]=:xfbh"), bill, &billColumns);
    if (billRow.isEmpty()) return std::nullopt;

    Receipt r;
    r.billNumber = billNumber;
    QStringList shopColumns;
    const QVector<QVariant> shop = firstRow(db, QStringLiteral("select * from [用户信息]"), {}, &shopColumns);
    r.shopName = field(shopColumns, shop, QStringLiteral("用户名称")).toString();
    r.shopPhone = field(shopColumns, shop, QStringLiteral("联系电话")).toString();
    r.shopAddress = field(shopColumns, shop, QStringLiteral("联系地址")).toString();

    r.card = field(billColumns, billRow, QStringLiteral("会员卡号")).toString();
    r.name = field(billColumns, billRow, QStringLiteral("会员姓名")).toString();
    if (reprint) {
        // The member as the cashier front shows it: its record's name, not a name typed for a hung bill.
        const QVariant member = db.scalar(QStringLiteral("select [会员姓名] from [会员信息] where [会员卡号]=:hykh"),
                                          {{QStringLiteral("hykh"), r.card}});
        if (member.isValid()) r.name = member.toString();
        r.time = dateTimeOf(field(billColumns, billRow, QStringLiteral("消费日期")));
    } else {
        r.time = now();
    }

    QVector<QVector<QVariant>> lines;
    db.query(QStringLiteral("select [商品名称],[数量],[折后金额] from [消费商品] where [消费编号]=:xfbh"), bill, nullptr, &lines);
    for (const QVector<QVariant>& l : lines) r.lines.append({l.value(0).toString(), l.value(1).toDouble(), l.value(2).toDouble()});
    return r;
}

double receiptLengthMm(int lines) { return kFixedMm + kLineMm * lines; }

report::Report receiptReport(const Receipt& receipt)
{
    using report::Align;
    using report::Column;
    report::Report r;
    r.documentName = QStringLiteral("顾客消费单_") + receipt.billNumber;
    r.pageWidthMm = 58;
    r.pageHeightMm = receiptLengthMm(int(receipt.lines.size()));
    r.marginTopMm = 5;
    r.marginBottomMm = 5;
    r.marginLeftMm = 8;
    r.marginRightMm = 5;
    r.centreTable = false;

    r.title = receipt.shopName;
    r.titlePt = 10;
    r.titleHeightMm = kLineMm;
    r.titleLineHeightMm = kLineMm;
    r.titleLines = {{QStringLiteral("会员卡号：") + receipt.card, {}},
                    {QStringLiteral("会员姓名：") + receipt.name, {}},
                    {QStringLiteral("结账时间：") + receipt.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")), {}}};
    r.dottedRuleUnderTitle = true;

    Column item{QStringLiteral("消费项目"), 23, Align::Left};
    item.summaryText = QStringLiteral("合计：");
    Column quantity{QStringLiteral("数量"), 9, Align::Right};
    quantity.sum = true;
    quantity.sumForm = Column::SumForm::Short;
    Column amount{QStringLiteral("金额"), 13, Align::Right};
    amount.sum = true;
    amount.sumForm = Column::SumForm::Short;
    r.columns = {item, quantity, amount};
    for (const ReceiptLine& l : receipt.lines) r.rows.append({l.item, shortNumber(l.quantity), shortNumber(l.amount)});
    r.textPt = 8;
    r.ruledCells = false;
    r.headerHeightMm = kLineMm;
    r.rowHeightMm = kLineMm;

    r.dottedRuleOverSummary = true;
    r.summaryHeightMm = kLineMm;
    r.summaryLineHeightMm = kLineMm;
    r.summaryLines = {QStringLiteral("谢谢光临，欢迎再次惠顾！"), QStringLiteral("电话：") + receipt.shopPhone,
                      QStringLiteral("地址：") + receipt.shopAddress};
    return r;
}

} // namespace qv
