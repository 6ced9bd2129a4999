/*
 * Builds the printed receipt of a stored bill in two steps. readReceipt gathers the bill's row,
 * the shop's row, the member's row and the bill's lines into a plain Receipt; receiptReport then
 * lays that struct out as a narrow page without touching the database. The page height comes last,
 * because it depends on every title line, row and summary line filled in before it. The cash
 * tendered is not read from the bill: it stays unset until the caller fills it in, and without it
 * the change line is left out.
 */
#include "checkout/receipt.h"

#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"
#include "points/points_rules.h"

namespace qv {

namespace {
// Every printed line of the receipt is 6 mm; the margins take 10 mm of its length.
constexpr double kLineMm = 6;

// Gives an empty row when nothing matches. Because field answers an empty row with null values, a
// caller can read its columns without testing for a missing record first.
QVector<QVariant> firstRow(Database& db, const QString& sql, const Params& params, QStringList* columns)
{
    QVector<QVector<QVariant>> rows;
    db.query(sql, params, columns, &rows);
    return rows.isEmpty() ? QVector<QVariant>() : rows.first();
}

// A name missing from the columns, or a row shorter than they are, gives a null QVariant, which
// turns into an empty text or 0.
QVariant field(const QStringList& columns, const QVector<QVariant>& row, const QString& name)
{
    const int i = columns.indexOf(name);
    return i < 0 || i >= row.size() ? QVariant() : row.at(i);
}

// Two money texts on one line, as "实收：200.00  找零：43.50".
QString pair(const QString& a, double x, const QString& b, double y)
{
    return a + money2(x) + QStringLiteral("  ") + b + money2(y);
}
} // namespace

std::optional<Receipt> readReceipt(Database& db, const QString& billNumber, bool reprint)
{
    const Params bill{{QStringLiteral("xfbh"), billNumber}};
    QStringList billColumns;
    const QVector<QVariant> billRow = firstRow(db,
                                               QStringLiteral("select [会员卡号],[会员姓名],[消费日期],[所得积分],[操作员],[收款方式],"
                                                              "[结帐状态],[储值卡],[现金],[信用卡] from [会员消费] where [消费编号]=:xfbh"),
                                               bill, &billColumns);
    // Only a missing bill ends the reading. A missing shop or member row just leaves its fields
    // empty.
    if (billRow.isEmpty()) return std::nullopt;
    // The names passed here must match the select list above exactly: a misspelt one is not
    // reported, it reads as empty or 0.
    const auto billField = [&](const char* name) { return field(billColumns, billRow, QString::fromUtf8(name)); };

    Receipt r;
    r.billNumber = billNumber;
    r.reprint = reprint;
    QStringList shopColumns;
    const QVector<QVariant> shop = firstRow(db, QStringLiteral("select * from [用户信息]"), {}, &shopColumns);
    r.shopName = field(shopColumns, shop, QStringLiteral("用户名称")).toString();
    r.shopPhone = field(shopColumns, shop, QStringLiteral("联系电话")).toString();
    r.shopAddress = field(shopColumns, shop, QStringLiteral("联系地址")).toString();

    r.card = billField("会员卡号").toString();
    r.name = billField("会员姓名").toString();
    r.payment = billField("收款方式").toString();
    r.hung = billField("结帐状态").toString() == QStringLiteral("挂单");
    r.cardPart = billField("储值卡").toDouble();
    r.cashPart = billField("现金").toDouble();
    r.creditPart = billField("信用卡").toDouble();
    r.pointsEarned = int(billField("所得积分").toLongLong());
    r.operatorName = billField("操作员").toString();

    QStringList memberColumns;
    const QVector<QVariant> member = firstRow(db, QStringLiteral("select [会员姓名],[卡内余额],[会员积分] from [会员信息] where [会员卡号]=:hykh"),
                                              {{QStringLiteral("hykh"), r.card}}, &memberColumns);
    // If the member's record is gone, a reprint keeps the name stored with the bill.
    if (reprint) {
        // The member as the cashier front shows it: its record's name, not a name typed for a hung bill.
        if (!member.isEmpty()) r.name = field(memberColumns, member, QStringLiteral("会员姓名")).toString();
        r.time = dateTimeOf(billField("消费日期"));
    } else {
        r.time = now();
    }
    // For the walk-in card balance stays unset and showPoints false, even if that card has a
    // member row. receiptReport tests just these two and needs no rule of its own for the card.
    const bool walkIn = r.card == points::kWalkInCard;
    if (!member.isEmpty() && !walkIn) {
        r.balance = field(memberColumns, member, QStringLiteral("卡内余额")).toDouble();
        r.pointsTotal = int(field(memberColumns, member, QStringLiteral("会员积分")).toLongLong());
        r.showPoints = points::loadPointsSettings(db).enabled;
    }

    QVector<QVector<QVariant>> lines;
    // The loop reads the values by position, so the order of this select list matters. The printed
    // price is unit price times discount rate, rounded to the cent: 20.00 at a rate of 0.85 prints
    // as 17.00. The amount is the stored one and is not worked out again, so quantity times
    // printed price may differ from it by a rounding.
    db.query(QStringLiteral("select [商品名称],[数量],[单价],[折扣率],[折后金额] from [消费商品] where [消费编号]=:xfbh"), bill, nullptr, &lines);
    for (const QVector<QVariant>& l : lines)
        r.lines.append({l.value(0).toString(), l.value(1).toDouble(), roundCent(l.value(2).toDouble() * l.value(3).toDouble()),
                        l.value(4).toDouble()});
    return r;
}

report::Report receiptReport(const Receipt& receipt)
{
    using report::Align;
    using report::Column;
    report::Report r;
    r.documentName = QStringLiteral("顾客消费单_") + receipt.billNumber;
    // 58 mm less the side margins of 8 and 5 leaves 45 mm, which the column widths 15, 7, 11.5 and
    // 11.5 use up exactly. Widening one column means narrowing another.
    r.pageWidthMm = 58;
    r.marginTopMm = 5;
    r.marginBottomMm = 5;
    r.marginLeftMm = 8;
    r.marginRightMm = 5;
    r.centreTable = false;

    r.title = receipt.shopName;
    r.titlePt = 10;
    r.titleHeightMm = kLineMm;
    r.titleLineHeightMm = kLineMm;
    r.titleLines = {{QStringLiteral("单号：") + receipt.billNumber, {}},
                    {QStringLiteral("会员卡号：") + receipt.card, {}},
                    {QStringLiteral("会员姓名：") + receipt.name, {}},
                    {(receipt.hung ? QStringLiteral("挂单时间：") : QStringLiteral("结账时间：")) +
                         receipt.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                     {}}};
    r.dottedRuleUnderTitle = true;

    // 45 mm between the margins: the item's name gets what the three numbers leave.
    Column item{QStringLiteral("消费项目"), 15, Align::Left};
    item.summaryText = QStringLiteral("合计：");
    Column quantity{QStringLiteral("数量"), 7, Align::Right};
    quantity.sum = true;
    quantity.sumForm = Column::SumForm::Short;
    // Not summed like its neighbours: a total of unit prices would mean nothing.
    Column price{QStringLiteral("单价"), 11.5, Align::Right};
    Column amount{QStringLiteral("金额"), 11.5, Align::Right};
    amount.sum = true;
    amount.sumForm = Column::SumForm::Money;
    r.columns = {item, quantity, price, amount};
    for (const ReceiptLine& l : receipt.lines) r.rows.append({l.item, shortNumber(l.quantity), money2(l.price), money2(l.amount)});
    r.textPt = 8;
    r.ruledCells = false;
    r.headerHeightMm = kLineMm;
    r.rowHeightMm = kLineMm;

    r.dottedRuleOverSummary = true;
    r.summaryHeightMm = kLineMm;
    r.summaryLineHeightMm = kLineMm;
    QStringList& s = r.summaryLines;
    // A hung bill shows this one line in place of its payment text and parts, since nothing has
    // been paid yet.
    if (receipt.hung) {
        s << QStringLiteral("付款方式：挂单（未结帐）");
    } else {
        s << QStringLiteral("付款方式：") + receipt.payment;
        // Compared with the stored payment text, so it must stay the same word that the payment
        // step writes for a joint payment; otherwise the parts would not be listed.
        if (receipt.payment == QStringLiteral("联合")) {
            const std::pair<const char*, double> parts[] = {
                {"储值卡支付：", receipt.cardPart}, {"现金支付：", receipt.cashPart}, {"信用卡支付：", receipt.creditPart}};
            // Parts of 0 are skipped, negative ones are printed. With card 30, cash 0 and credit
            // 12.50 two lines appear.
            for (const auto& [caption, part] : parts)
                if (part != 0) s << QString::fromUtf8(caption) + money2(part);
        } else if (receipt.payment == QStringLiteral("现金") && receipt.tendered) {
            // The condition tests whether tendered is set, not its value, so 0 tendered still
            // prints the line. For a bill that pays back 20.00 in cash, the cash part is -20 and
            // the change is 0 - (-20) = 20.00.
            s << pair(QStringLiteral("实收："), *receipt.tendered, QStringLiteral("找零："), roundCent(*receipt.tendered - receipt.cashPart));
        }
    }
    // A balance of 0 is printed as well; only an unset one is left out. The captions of a reprint
    // say that balance and points are the present ones, not those after the bill.
    if (receipt.balance) s << (receipt.reprint ? QStringLiteral("当前余额：") : QStringLiteral("卡内余额：")) + money2(*receipt.balance);
    if (receipt.showPoints)
        s << (receipt.reprint ? QStringLiteral("本单积分：%1  当前积分：%2") : QStringLiteral("本次积分：%1  积分合计：%2"))
                 .arg(receipt.pointsEarned)
                 .arg(receipt.pointsTotal);
    s << QStringLiteral("操作员：") + receipt.operatorName << QStringLiteral("谢谢光临，欢迎再次惠顾！")
      << QStringLiteral("电话：") + receipt.shopPhone << QStringLiteral("地址：") + receipt.shopAddress;

    // Must stay behind the filling of title lines, rows and summary lines, which the band heights
    // are measured from. Each item adds one row of 6 mm, so ten items make the page 54 mm longer
    // than one item does.
    r.pageHeightMm = r.marginTopMm + report::titleBandHeightMm(r) + r.headerHeightMm + r.rowHeightMm * r.rows.size() +
                     report::summaryBandHeightMm(r) + r.marginBottomMm;
    return r;
}

// Lays out the whole receipt to read one number, so the length cannot drift away from the page
// that is printed.
double receiptLengthMm(const Receipt& receipt) { return receiptReport(receipt).pageHeightMm; }

} // namespace qv
