/*
 * Checks the layout and sums of printed reports: how rows are split over pages, what the summary
 * row prints, where the columns stand and how a data set turns into row texts. Most tests build a
 * Report in memory with table() and hand it to the pagination, sum or geometry functions; the last
 * one reads its rows from a database. The expected figures rest on the page size, margins and band
 * heights a new Report starts with, so changing those defaults changes the numbers here.
 */
#include "reports/report.h"

#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv::report;

namespace {

// The widths 60 + 30 + 40 make the 130 mm the geometry test counts on. The first column has no sum
// and carries the caption of the summary row; the quantity is summed in the short form, the amount
// in the form a new Column starts with.
Report table(int rows)
{
    Report r;
    r.title = QStringLiteral("商品消费汇总表");
    r.titleLines = {{QStringLiteral("统计时间：2026-12-01 至 2026-12-20"), {}}};
    Column name(QStringLiteral("商品名称"), 60);
    name.summaryText = QStringLiteral("合计：");
    Column qty(QStringLiteral("数量"), 30, Align::Right);
    qty.sum = true;
    qty.sumForm = Column::SumForm::Short;
    Column amount(QStringLiteral("合计金额"), 40, Align::Right);
    amount.sum = true;
    r.columns = {name, qty, amount};
    for (int i = 0; i < rows; ++i) r.rows.append({QStringLiteral("商品%1").arg(i), QStringLiteral("1"), QStringLiteral("2.50")});
    return r;
}

// Where the content of a page ends, in millimetres from the top.
double pageEnd(const Report& r, const PageLayout& p)
{
    // The title and summary bands count only on pages that carry them, the header on each page.
    // The last page of the 1000 rows ends at 10 + 8 + 15 × 7 + 8 = 131 mm.
    return r.marginTopMm + (p.title ? titleBandHeightMm(r) : 0) + r.headerHeightMm + p.rowCount * r.rowHeightMm +
           (p.summary ? summaryBandHeightMm(r) : 0);
}

} // namespace

TEST(ReportPagination, ThousandRowsFillPagesInOrderWithTitleFirstAndSummaryLast)
{
    const Report r = table(1000);
    const QVector<PageLayout> pages = paginate(r);
    ASSERT_GT(pages.size(), 1);
    int next = 0;
    const double bottom = r.pageHeightMm - r.marginBottomMm;
    for (int i = 0; i < pages.size(); ++i) {
        const PageLayout& p = pages[i];
        EXPECT_EQ(p.title, i == 0) << "page " << i + 1;
        EXPECT_EQ(p.summary, i == pages.size() - 1) << "page " << i + 1;
        // next holds the rows placed on the pages before this one, so a skipped or repeated row
        // shows up here.
        EXPECT_EQ(p.firstRow, next) << "page " << i + 1;
        EXPECT_LE(pageEnd(r, p), bottom + 1e-9) << "page " << i + 1;
        // A page ends early only when the next row would not fit on it.
        if (i < pages.size() - 1) {
            EXPECT_GT(pageEnd(r, p) + r.rowHeightMm, bottom) << "page " << i + 1;
        }
        next += p.rowCount;
    }
    EXPECT_EQ(next, 1000);
    // A4, 10 mm margins: 277 mm of room. First page: title 12 + subtitle 7 + header 8 leave
    // 250 mm for 35 rows; the others 269 mm for 38 rows; 1000 = 35 + 25 × 38 + 15.
    EXPECT_EQ(pages.first().rowCount, 35);
    EXPECT_EQ(pages[1].rowCount, 38);
    EXPECT_EQ(pages.size(), 27);
    EXPECT_EQ(pages.last().rowCount, 15);
}

TEST(ReportPagination, EmptyReportIsOnePageWithTitleAndSummary)
{
    const QVector<PageLayout> pages = paginate(table(0));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].title);
    EXPECT_TRUE(pages[0].summary);
    EXPECT_EQ(pages[0].rowCount, 0);
}

TEST(ReportPagination, SummaryThatDoesNotFitUnderTheLastRowTakesAPageOfItsOwn)
{
    // 35 rows fill the first page to 10 + 27 + 245 = 282 mm of 287: the 8 mm summary goes on.
    const QVector<PageLayout> pages = paginate(table(35));
    // With 34 rows the table ends at 275 mm, and 275 + 8 = 283 still stays within 287.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].rowCount, 35);
    EXPECT_FALSE(pages[0].summary);
    EXPECT_FALSE(pages[1].title);
    EXPECT_EQ(pages[1].rowCount, 0);
    EXPECT_TRUE(pages[1].summary);
    // One row less leaves room for it.
    EXPECT_EQ(paginate(table(34)).size(), 1);
}

TEST(ReportSums, SumsPrintInTheirColumnsFormAndIgnoreTextsThatAreNotNumbers)
{
    Report r = table(0);
    EXPECT_EQ(summaryCell(r, 0), QStringLiteral("合计："));
    EXPECT_EQ(summaryCell(r, 1), QStringLiteral("0"));
    EXPECT_EQ(summaryCell(r, 2), QStringLiteral("0.00"));
    r.rows = {{QStringLiteral("甲"), QStringLiteral("0.1"), QStringLiteral("10.10")},
              {QStringLiteral("乙"), QStringLiteral("0.2"), QStringLiteral("-")},
              {QStringLiteral("丙"), QStringLiteral("-3"), QStringLiteral("-20.25")},
              {QStringLiteral("丁")}};  // a short row
    // 0.1 + 0.2 − 3 in the short form, without padding zeros. The short row has no cell in this
    // column and adds nothing.
    EXPECT_EQ(summaryCell(r, 1), QStringLiteral("-2.7"));
    EXPECT_EQ(summaryCell(r, 2), QStringLiteral("-10.15"));
    EXPECT_NEAR(columnSum(r, 2), -10.15, 1e-9);
}

TEST(ReportGeometry, TableIsCentredAndFitsBetweenTheMargins)
{
    Report r = table(0);
    TableGeometry g = tableGeometry(r);
    EXPECT_DOUBLE_EQ(g.tableWidthMm(), 130);
    EXPECT_DOUBLE_EQ(g.leftMm, 40);  // (210 − 130) / 2 on both sides

    // Columns without a width share what the others leave.
    r.columns.append(Column(QStringLiteral("备注")));
    r.columns.append(Column(QStringLiteral("操作员")));
    g = tableGeometry(r);
    // The 190 mm between the margins less the fixed 130 leave 60, shared by two columns.
    EXPECT_DOUBLE_EQ(g.widthsMm[3], 30);
    EXPECT_DOUBLE_EQ(g.widthsMm[4], 30);
    EXPECT_DOUBLE_EQ(g.leftMm, 10);

    // Too wide for the page: every column gives up the same share.
    r.columns[3].widthMm = 100;
    r.columns[4].widthMm = 150;
    g = tableGeometry(r);
    // 60 + 30 + 40 + 100 + 150 = 380 mm is halved to 190, so the first column shrinks to 30 and
    // the last to 75.
    EXPECT_NEAR(g.tableWidthMm(), 190, 1e-9);
    EXPECT_NEAR(g.widthsMm[0] / g.widthsMm[4], 60.0 / 150.0, 1e-9);
    EXPECT_NEAR(g.leftMm, 10, 1e-9);

    r.centreTable = false;
    r.marginLeftMm = 8;
    r.columns.resize(1);
    EXPECT_DOUBLE_EQ(tableGeometry(r).leftMm, 8);
}

TEST(ReportRows, RowsAreWhatTheFilteredDataSetShowsInDisplayForm)
{
    qv::test::TestDb t;
    t.db().exec("insert into [会员充值] ([会员卡号],[会员姓名],[交费日期],[交费金额]) values"
                "('1001','张三','2026-12-01 09:30:00',100),('1002','李四','2026-12-02 10:00:00',50.5),"
                "('1003','王五','2026-12-03 11:00:00',20)");
    qv::DataSet ds(t.db(), "recharges", "select * from [会员充值] order by [交费日期]");
    ds.open();
    ds.setFilter(qv::RowFilter::contains("会员姓名", "李") || qv::RowFilter::contains("会员姓名", "王"));
    const QVector<QStringList> rows = rowsOf(ds, {"会员卡号", "交费金额", "没有的列", "交费日期"});
    ASSERT_EQ(rows.size(), 2);
    // The filter hides the first recharge. A name that is no column of the data set yields an
    // empty cell in its place, so the cells after it keep their positions.
    EXPECT_EQ(rows[0], QStringList({"1002", "50.50", "", "2026-12-02 10:00:00"}));
    EXPECT_EQ(rows[1], QStringList({"1003", "20.00", "", "2026-12-03 11:00:00"}));
}
