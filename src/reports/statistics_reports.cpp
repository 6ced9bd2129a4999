/*
 * Turns the rows of a statistics data set into a printable report with a title, title lines,
 * columns and a summary row. Each report function lists its columns through text() and number()
 * and hands that list with the data set to build(), which fetches the rows by column name and then
 * fills the summary cells. Nothing is kept between calls and nothing is printed here: the caller
 * receives the finished Report by value. The order of the fields matters beyond the print order,
 * because a sum's caption is placed according to its left neighbour.
 */
#include "reports/statistics_reports.h"

#include "data/dataset.h"
#include "data/values.h"

namespace qv::stats {

namespace {

using report::Align;
using report::Column;

// Money and Short choose the Column::SumForm in which the column's total is written; None leaves
// the column without a total.
enum class Sum { None, Money, Short };

// One printed column: its caption, the data set's column it shows, its width and its summary.
// sumCaption stands in the column before the sum when that column is free, otherwise in front of
// the sum in its own cell.
struct Field {
    QString caption;
    // Has to name a column of the data set given to build(), since the cells are fetched by it;
    // the printed caption may differ.
    QString column;
    double widthMm;
    Align align = Align::Left;
    Sum sum = Sum::None;
    QString sumCaption = {};
};

// An empty column means that the data set's column is named like the caption. Another name is
// passed where the two differ, as with 会员等级 printed over 会员卡等级.
Field text(const QString& caption, double w, const QString& column = {}) { return {caption, column.isEmpty() ? caption : column, w}; }
// There is no separate column name here, so the caption must be the data set's column name
// exactly; rewording it would change which data is read.
Field number(const QString& caption, double w, Sum sum = Sum::None, const QString& sumCaption = {})
{
    return {caption, caption, w, Align::Right, sum, sumCaption};
}

// Works in passes that depend on their order: columns and rows first, then the sum captions, then
// the filler texts, which go only into summary cells that are still free.
report::Report build(const QString& title, const QVector<report::TitleLine>& lines, const QVector<Field>& fields,
                     const DataSet& ds, const QString& firstCellText = {}, const QString& otherCellText = {})
{
    report::Report r;
    r.title = title;
    r.documentName = title;
    r.titleLines = lines;
    QStringList columns;
    for (const Field& f : fields) {
        Column c(f.caption, f.widthMm, f.align);
        c.sum = f.sum != Sum::None;
        c.sumForm = f.sum == Sum::Short ? Column::SumForm::Short : Column::SumForm::Money;
        r.columns.append(c);
        columns << f.column;
    }
    // The names were collected in step with r.columns, so the two lists match by position. The
    // rows must be in r before the next loop, because summaryCell() works from the report.
    r.rows = report::rowsOf(ds, columns);
    for (int i = 0; i < fields.size(); ++i) {
        const QString& caption = fields[i].sumCaption;
        if (caption.isEmpty()) continue;
        // The index stays at 0 for the first column, which has no left neighbour; the i > 0 test
        // then sends it to the other branch.
        Column& before = r.columns[i - 1 >= 0 ? i - 1 : 0];
        // In rankingReport, 次数合计： goes into the free cell of 会员积分, but 金额合计： finds the summed 消费次数
        // on its left and so joins its own total in the 消费总额 cell.
        if (i > 0 && !before.sum && before.summaryText.isEmpty()) {
            before.summaryText = caption;
        } else {
            // No free cell before the sum: the caption goes in front of the sum itself.
            Column& c = r.columns[i];
            // The total is worked out while c.sum is still set and kept as finished text.
            c.summaryText = caption + report::summaryCell(r, i);
            // With the flag off the cell counts as text; being filled, it still takes no later
            // caption or filler.
            c.sum = false;
        }
    }
    // Must come before the loop below, which would otherwise put otherCellText into the first
    // cell.
    if (!firstCellText.isEmpty() && r.columns[0].summaryText.isEmpty() && !r.columns[0].sum) r.columns[0].summaryText = firstCellText;
    if (!otherCellText.isEmpty())
        for (Column& c : r.columns)
            if (!c.sum && c.summaryText.isEmpty()) c.summaryText = otherCellText;
    return r;
}

QVector<report::TitleLine> leftLine(const QString& text) { return {{text, {}}}; }

} // namespace

QString periodText(const QString& from, const QString& to) { return from + QStringLiteral(" 至 ") + to; }

// A plain list without title lines or sums. The widths add up to 190 mm, which leaves 20 mm of an
// A4 page's 210 for both margins together.
report::Report memberReport(const DataSet& members)
{
    return build(QStringLiteral("会员情况统计报表"), {},
                 {text(QStringLiteral("会员卡号"), 22), text(QStringLiteral("加入日期"), 22), text(QStringLiteral("会员姓名"), 20),
                  text(QStringLiteral("性别"), 10), text(QStringLiteral("会员等级"), 20, QStringLiteral("会员卡等级")),
                  number(QStringLiteral("卡内余额"), 20), number(QStringLiteral("累计消费"), 20), number(QStringLiteral("会员积分"), 16),
                  number(QStringLiteral("剩余次数"), 16), text(QStringLiteral("联系电话"), 24)},
                 members);
}

// No sum has a caption of its own: 合计栏： labels the row from the first cell, and the other unsummed
// cells, such as 会员姓名 and 操作员, get a dash.
report::Report billSummaryReport(const DataSet& bills, const QString& levelText, const QString& period)
{
    return build(QStringLiteral("会员消费汇总表"), {{QStringLiteral("会员等级：") + levelText, QStringLiteral("消费日期：") + period}},
                 {text(QStringLiteral("会员卡号"), 24), text(QStringLiteral("会员姓名"), 22),
                  text(QStringLiteral("会员等级"), 22, QStringLiteral("会员卡等级")), text(QStringLiteral("消费日期"), 36),
                  number(QStringLiteral("消费金额"), 22, Sum::Money), number(QStringLiteral("消费次数"), 18, Sum::Short),
                  number(QStringLiteral("所得积分"), 18, Sum::Short), text(QStringLiteral("操作员"), 20)},
                 bills, QStringLiteral("合计栏："), QStringLiteral("—"));
}

// Both captions find a free cell, under 单价 and under 折扣率. Without 折扣率 between the two sums, the
// second caption would move into the amount's own cell. At 192 mm this is the widest of the
// reports.
report::Report billLinesReport(const DataSet& lines, const QString& levelText, const QString& period)
{
    return build(QStringLiteral("会员消费明细表"), {{QStringLiteral("会员等级：") + levelText, QStringLiteral("消费日期：") + period}},
                 {text(QStringLiteral("会员卡号"), 20), text(QStringLiteral("会员姓名"), 18), text(QStringLiteral("消费日期"), 34),
                  text(QStringLiteral("商品编号"), 18), text(QStringLiteral("商品名称"), 26), number(QStringLiteral("单价"), 18),
                  number(QStringLiteral("数量"), 16, Sum::Short, QStringLiteral("数量合计：")), number(QStringLiteral("折扣率"), 20),
                  number(QStringLiteral("折后金额"), 22, Sum::Money, QStringLiteral("金额合计："))},
                 lines);
}

// 消费总额 takes 34 mm because its summary cell holds the caption and the total together.
report::Report rankingReport(const DataSet& ranking, const QString& levelText, const QString& period)
{
    return build(QStringLiteral("会员消费排行表"), {{QStringLiteral("会员等级：") + levelText, QStringLiteral("消费日期：") + period}},
                 {text(QStringLiteral("会员卡号"), 22), text(QStringLiteral("会员姓名"), 20), text(QStringLiteral("加入日期"), 22),
                  text(QStringLiteral("优惠方式"), 22), text(QStringLiteral("会员卡等级"), 22), number(QStringLiteral("会员积分"), 20),
                  number(QStringLiteral("消费次数"), 18, Sum::Short, QStringLiteral("次数合计：")),
                  number(QStringLiteral("消费总额"), 34, Sum::Money, QStringLiteral("金额合计："))},
                 ranking);
}

// 合计金额： lands under 交费日期, while the total of 优惠金额 stands without a caption.
report::Report rechargeReport(const DataSet& recharges, const QString& period)
{
    return build(QStringLiteral("会员充值统计表"), leftLine(QStringLiteral("充值时间：") + period),
                 {text(QStringLiteral("会员卡号"), 24), text(QStringLiteral("会员姓名"), 22),
                  text(QStringLiteral("会员等级"), 22, QStringLiteral("会员卡等级")), text(QStringLiteral("交费日期"), 36),
                  number(QStringLiteral("交费金额"), 22, Sum::Money, QStringLiteral("合计金额：")),
                  number(QStringLiteral("优惠金额"), 22, Sum::Money), text(QStringLiteral("操作员"), 22)},
                 recharges);
}

report::Report goodsSummaryReport(const DataSet& summary, const QString& period)
{
    return build(QStringLiteral("商品消费汇总表"), leftLine(QStringLiteral("统计时间：") + period),
                 {text(QStringLiteral("商品编号"), 24), text(QStringLiteral("商品名称"), 40), number(QStringLiteral("单价"), 22),
                  number(QStringLiteral("消费数量"), 22, Sum::Short, QStringLiteral("合计：")),
                  number(QStringLiteral("合计金额"), 26, Sum::Money), text(QStringLiteral("所属类别"), 30)},
                 summary);
}

report::Report goodsLinesReport(const DataSet& lines, const QString& period)
{
    return build(QStringLiteral("商品消费明细表"), leftLine(QStringLiteral("统计时间：") + period),
                 {text(QStringLiteral("消费日期"), 36), text(QStringLiteral("商品编号"), 20), text(QStringLiteral("商品名称"), 32),
                  number(QStringLiteral("单价"), 18), number(QStringLiteral("数量"), 16, Sum::Short, QStringLiteral("合计：")),
                  number(QStringLiteral("折扣率"), 16), number(QStringLiteral("折后金额"), 22, Sum::Money), text(QStringLiteral("操作员"), 20)},
                 lines);
}

// Quantity and stock value are totalled, prices and lowest discount are not; the one caption lands
// under 进货单价.
report::Report stockReport(const DataSet& stock)
{
    return build(QStringLiteral("商品库存情况表"), {},
                 {text(QStringLiteral("商品编号"), 22), text(QStringLiteral("商品名称"), 32), number(QStringLiteral("预售单价"), 20),
                  number(QStringLiteral("进货单价"), 20), number(QStringLiteral("数量"), 16, Sum::Short, QStringLiteral("合计：")),
                  number(QStringLiteral("库存总价"), 24, Sum::Money), number(QStringLiteral("最低折扣"), 18),
                  text(QStringLiteral("所属类别"), 26)},
                 stock);
}

report::Report movementsReport(const DataSet& movements, const QString& period)
{
    return build(QStringLiteral("商品进退货情况表"), leftLine(QStringLiteral("统计时间：") + period),
                 {text(QStringLiteral("商品编号"), 22), text(QStringLiteral("商品名称"), 32), number(QStringLiteral("进价"), 18),
                  number(QStringLiteral("售价"), 18), number(QStringLiteral("进货数量"), 20, Sum::Short, QStringLiteral("合计：")),
                  number(QStringLiteral("进货总价"), 24, Sum::Money), text(QStringLiteral("所属类别"), 24), text(QStringLiteral("操作员"), 20)},
                 movements);
}

// Only 兑换数量 is totalled; 兑换分数 is printed per row without a sum.
report::Report redemptionReport(const DataSet& redemptions, const QString& period)
{
    return build(QStringLiteral("兑换商品统计表"), leftLine(QStringLiteral("兑换时间：") + period),
                 {text(QStringLiteral("会员卡号"), 24), text(QStringLiteral("会员姓名"), 22), text(QStringLiteral("兑换日期"), 24),
                  text(QStringLiteral("商品编号"), 22), text(QStringLiteral("商品名称"), 34),
                  number(QStringLiteral("兑换数量"), 20, Sum::Short, QStringLiteral("数量合计：")), number(QStringLiteral("兑换分数"), 20)},
                 redemptions);
}

report::Report commissionReport(const DataSet& summary, const QString& period)
{
    return build(QStringLiteral("员工提成统计表"), leftLine(QStringLiteral("统计时间：") + period),
                 {text(QStringLiteral("员工姓名"), 60), number(QStringLiteral("提成金额"), 40, Sum::Money, QStringLiteral("合计："))},
                 summary);
}

} // namespace qv::stats
