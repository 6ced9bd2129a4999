/*
 * Drives the statistics windows as a user would, through their buttons, edits and combos, and
 * compares what they fetch, print, export and draw with rows the tests insert themselves. A
 * typical test stores its rows first, calls prime() on a window so that it fetches them for the
 * fixed day, then changes a filter and clicks a query button. Results are read from the data sets
 * of OstrelDMForm, which the windows fill. Dialogs are answered by entries of scripts, keyed by
 * dialog name, so a click that opens one returns without a user. A print click therefore leaves
 * its report in the fixture's printed, where titles, rows and sums can be checked.
 */
#include "app/TmainForm.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "reports/TVarnPreview.h"
#include "reports/TdhsptjForm.h"
#include "reports/ThycztjForm.h"
#include "reports/ThyqktjForm.h"
#include "reports/ThyxftjForm.h"
#include "reports/TkcsptjForm.h"
#include "reports/TspxftjForm.h"
#include "reports/TtjbbForm.h"
#include "reports/TygtctjForm.h"
#include "reports/TzhtjForm.h"
#include "reports/report_engine_ui.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/progress_window.h"
#include "widgets/shape_button.h"

#include "support/pdf_tools.h"
#include "support/ui_support.h"
#include "reports/xlsx_read.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QChartView>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace qv;

namespace {

// Shared state of the tests: a scratch folder for written files, the last report sent to the
// preview, and the number of previews so far. A second print replaces printed, so its checks must
// come before the next print click.
struct StatsWindows : test::UiFixture {
    QTemporaryDir dir;
    report::Report printed;
    int previews = 0;

    void SetUp() override
    {
        test::UiFixture::SetUp();
        // Windows that default to today get 2026-12-20 whatever day the tests run, which is why
        // the inserted rows and expected titles can carry literal dates.
        setFixedNow(QDateTime(QDate(2026, 12, 20), QTime(15, 0)));
        // The cast has no check of its own and relies on this key belonging to TVarnPreview. The
        // report is copied into the fixture because the dialog is dismissed straight after, with
        // Rejected as its result.
        scripts["VarnPreview"] = [this](QDialog* d) {
            printed = static_cast<TVarnPreview*>(d)->report();
            ++previews;
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        // The time set in SetUp is kept outside the fixture object, so it is replaced by a null
        // QDateTime here and not carried into the next test.
        setFixedNow(QDateTime());
        test::UiFixture::TearDown();
    }
    Database& db() { return data->db(); }
    void exec(const QString& sql) { db().exec(sql); }
    // Stores one bill as two rows that share the number: the header in 会员消费 and a single line of
    // goods P1 in 消费商品. Quantity and discount rate are 1, so the amount serves as unit price and
    // discounted amount alike. Unless told otherwise the bill is paid in cash and settled. The
    // time is text in the form 2026-12-20 09:00:00.
    void bill(const QString& no, const QString& card, const QString& level, const QString& time, double amount,
              const QString& kind = QStringLiteral("现金"), const QString& state = QStringLiteral("已结帐"))
    {
        db().exec(QStringLiteral("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额],[收款方式],[结帐状态],[消费次数]) "
                                 "values(:b,:k,:n,:l,:t,:a,:p,:s,0)"),
                  {{"b", no}, {"k", card}, {"n", QStringLiteral("客") + card}, {"l", level}, {"t", time}, {"a", amount}, {"p", kind}, {"s", state}});
        db().exec(QStringLiteral("insert into [消费商品] ([消费编号],[会员卡号],[会员卡等级],[消费日期],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别]) "
                                 "values(:b,:k,:l,:t,'P1','洗发',:a,1,1,:a,'服务')"),
                  {{"b", no}, {"k", card}, {"l", level}, {"t", time}, {"a", amount}});
    }
    // Lists one field of every fetched row in the data set's own order, so a comparison with a
    // literal list checks the filter and the sorting together. The field must exist in the data
    // set; no rows give an empty list.
    QStringList column(const qv::DataSet& ds, const QString& name)
    {
        QStringList out;
        const int c = ds.columnIndex(name);
        for (int i = 0; i < ds.recordCount(); ++i) out << ds.row(i).at(c).toString();
        return out;
    }
};

} // namespace

TEST_F(StatsWindows, HubOpensFromTheToolbarAfterTheRightAndEachButtonPrimesItsWindow)
{
    login();
    QStringList inHub;
    // This runs inside statistics->trigger() below, while the hub is open, so the locals it
    // captures by reference are still alive and inHub is complete once trigger() returns.
    scripts["tjbbForm"] = [&](QDialog* d) {
        auto* hub = static_cast<TtjbbForm*>(d);
        for (ShapeButton* b : {hub->memberStatusButton, hub->memberSpendingButton, hub->rechargeButton, hub->redemptionButton,
                               hub->stockButton, hub->goodsSalesButton, hub->overviewButton, hub->commissionButton}) {
            inHub << b->text();
            b->click();
        }
        return int(QDialog::Rejected);
    };
    // The action is looked up by its caption, as it has no name to search for here. The assertion
    // ends the test before a null pointer could be triggered.
    QAction* statistics = nullptr;
    for (QAction* a : mainForm->findChild<QToolBar*>("ToolBar1")->actions())
        if (a->text() == "统计报表") statistics = a;
    ASSERT_TRUE(statistics);
    statistics->trigger();
    EXPECT_EQ(inHub, (QStringList{"会员情况统计", "会员消费统计", "会员充值统计", "兑换商品统计", "库存商品统计", "商品消费统计", "综合统计", "员工提成统计"}));
    // The names stand in order of opening: the hub first, then one window per button, which also
    // proves that no button opened another's window.
    EXPECT_EQ(dialogsShown, (QStringList{"tjbbForm", "hyqktjForm", "hyxftjForm", "hycztjForm", "dhsptjForm", "kcsptjForm", "spxftjForm",
                                         "zhtjForm", "ygtctjForm"}));
    // Each window was primed: today's dates, its first tab, and left closed by the scripts' rejection.
    EXPECT_EQ(hyxftjForm->billFromEdit->text(), "2026-12-20");
    EXPECT_EQ(hycztjForm->toEdit->text(), "2026-12-20");
    EXPECT_EQ(spxftjForm->summaryCategoryCombo->currentText(), "所有类别");
    EXPECT_EQ(ygtctjForm->employeeCombo->currentText(), "所有员工");
    EXPECT_TRUE(zhtjForm->todayRadio->isChecked());
    // The date edits belong to the range choice; while 今日 style choices such as todayRadio are
    // checked they can't be typed into.
    EXPECT_FALSE(zhtjForm->fromEdit->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << lastMessage().toStdString();
}

TEST_F(StatsWindows, ConsumptionWindowShowsTodaysBillsTheirLinesAndTheRankingAndFiltersThem)
{
    exec("insert into [储值卡等级] ([会员卡等级]) values('金卡'),('银卡')");
    // Three bills fall on the fixed day and B4 on the day before. B2 differs from B1 in its
    // payment kind and B3 in its state, so each filter below has exactly one bill to find.
    bill("B1", "8001", "金卡", "2026-12-20 09:00:00", 30);
    bill("B2", "8001", "金卡", "2026-12-20 10:00:00", 20, "计次");
    bill("B3", "8002", "银卡", "2026-12-20 11:00:00", 15, "现金", "挂单");
    bill("B4", "8003", "银卡", "2026-12-19 11:00:00", 99);
    hyxftjForm->prime();
    TOstrelDMForm* dm = OstrelDMForm;
    EXPECT_EQ(hyxftjForm->pagesTab->currentIndex(), 0);
    EXPECT_EQ(column(dm->ADOQ_hyxfhz, "消费编号"), (QStringList{"B1", "B2", "B3"}));
    EXPECT_TRUE(hyxftjForm->billsGrid->isColumnHidden(0));
    EXPECT_EQ(dm->ADOQ_hyxfhzmx.recordCount(), 1);  // the first bill's lines
    EXPECT_EQ(column(dm->ADOQ_hyxfmx, "消费日期").size(), 3);
    // Ranked by money spent: card 8001 has 30 + 20 = 50 from two bills, card 8002 has 15 from one.
    // The pending bill B3 counts here too, and 8003 is missing because its bill is a day old.
    EXPECT_EQ(column(dm->ADODS_hyxfph, "会员卡号"), (QStringList{"8001", "8002"}));
    EXPECT_EQ(column(dm->ADODS_hyxfph, "消费次数"), (QStringList{"2", "1"}));

    // Filters on the fetched rows: payment kind, state, level, card text.
    hyxftjForm->paymentCombo->setCurrentText("计次");
    hyxftjForm->billButtons.queryButton->click();
    EXPECT_EQ(column(dm->ADOQ_hyxfhz, "消费编号"), (QStringList{"B2"}));
    // Each filter is put back to its first entry before the next one is tried. With 计次 still
    // chosen, the cash bill B3 could not match.
    hyxftjForm->paymentCombo->setCurrentIndex(0);
    hyxftjForm->stateCombo->setCurrentText("挂单");
    hyxftjForm->billButtons.queryButton->click();
    EXPECT_EQ(column(dm->ADOQ_hyxfhz, "消费编号"), (QStringList{"B3"}));
    hyxftjForm->stateCombo->setCurrentIndex(0);
    hyxftjForm->billCardEdit->setText("9999");
    hyxftjForm->billButtons.queryButton->click();
    EXPECT_TRUE(dm->ADOQ_hyxfhz.isEmpty());
    EXPECT_EQ(dm->ADOQ_hyxfhzmx.recordCount(), 0);  // no bill, no lines

    hyxftjForm->rankLevelCombo->setCurrentText("银卡");
    hyxftjForm->rankFromEdit->setText("2026-12-19");
    hyxftjForm->rankButtons.queryButton->click();
    // The start is now a day earlier, so B4 comes in with 99 and puts 8003 ahead of 8002 with 15.
    // Card 8001 has spent 50 but is a 金卡 member and drops out.
    EXPECT_EQ(column(dm->ADODS_hyxfph, "会员卡号"), (QStringList{"8003", "8002"}));
    hyxftjForm->rankButtons.printButton->click();
    EXPECT_EQ(printed.title, "会员消费排行表");
    EXPECT_EQ(printed.titleLines.value(0).left, "会员等级：银卡");
    // The end date was never typed; it is the one prime() filled in.
    EXPECT_EQ(printed.titleLines.value(0).right, "消费日期：2026-12-19 至 2026-12-20");
    EXPECT_EQ(printed.rows.size(), 2);

    // An invalid date refuses the run and names the field; the ranking is left empty.
    hyxftjForm->rankToEdit->setText("2026-13-01");
    // Called directly instead of through the button, since the click would hide the returned
    // false.
    EXPECT_FALSE(hyxftjForm->queryRanking());
    EXPECT_EQ(lastMessage(), "消费日期不是正确的日期！");
    EXPECT_TRUE(dm->ADODS_hyxfph.isEmpty());
}

TEST_F(StatsWindows, RechargeFilterMatchesCardNumbersAndNamesAndThePrintShowsThoseRows)
{
    // These inserts name no columns, so their values depend on the column order of 会员充值. Two rows
    // contain 13, one in the card number 8130 and one in the name 王13; 8002 has it in neither.
    exec("insert into [会员充值] values('8130','张三','金卡','2026-12-20 09:30:00',100,10,'超级用户','')");
    exec("insert into [会员充值] values('8001','王13','金卡','2026-12-20 10:00:00',50,0,'超级用户','')");
    exec("insert into [会员充值] values('8002','李四','金卡','2026-12-20 11:00:00',20,0,'超级用户','')");
    exec("insert into [会员充值] values('8131','赵六','金卡','2026-12-21 00:00:00',70,0,'超级用户','')");
    hycztjForm->prime();
    // Four rows are stored, three are shown: the one at 2026-12-21 00:00:00 is the first moment
    // after the range, so the end day is included up to but not including the next midnight. Its
    // card 8131 would otherwise match the filter below as well.
    EXPECT_EQ(OstrelDMForm->ADOQ_hycz.recordCount(), 3);
    hycztjForm->cardEdit->setText("13");
    hycztjForm->buttons.queryButton->click();
    EXPECT_EQ(column(OstrelDMForm->ADOQ_hycz, "会员卡号"), (QStringList{"8130", "8001"}));
    hycztjForm->buttons.printButton->click();
    EXPECT_EQ(printed.title, "会员充值统计表");
    EXPECT_EQ(printed.titleLines.value(0).left, "充值时间：2026-12-20 至 2026-12-20");
    // The sums cover the filtered rows: 100 + 50 = 150.00 and 10 + 0 = 10.00. The 20 of card 8002
    // would make the first 170.00 if the print ignored the filter.
    EXPECT_EQ(report::summaryCell(printed, 4), "150.00");
    EXPECT_EQ(report::summaryCell(printed, 5), "10.00");
    EXPECT_EQ(report::summaryCell(printed, 3), "合计金额：");

    // Leaving removes the condition: the next opening shows the unconditioned priming result.
    hycztjForm->buttons.exitButton->click();
    EXPECT_FALSE(OstrelDMForm->ADOQ_hycz.isOpen());
    hycztjForm->prime();
    EXPECT_EQ(hycztjForm->cardEdit->text(), "");
    EXPECT_EQ(OstrelDMForm->ADOQ_hycz.recordCount(), 3);
}

TEST_F(StatsWindows, MemberListFiltersPrintTheShownMembersAndTheBirthYearChartCounts未填)
{
    exec("insert into [储值卡等级] ([会员卡等级]) values('金卡'),('银卡')");
    exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[加入日期],[出生日期]) values"
         "('A1','张三','金卡','2026-01-05 00:00:00','1990-01-01 00:00:00'),"
         "('A2','张四','银卡','2026-06-01 00:00:00',NULL),"
         "('B3','李五','金卡','2025-01-05 00:00:00','1990-07-07 00:00:00')");
    // A leftover date is planted before the window opens, so that the empty edit checked below can
    // come from nothing but the priming.
    hyqktjForm->joinFromEdit->setText("2000-01-01");
    mainForm->pageButtons[1]->click();  // 会员统计 of the consumption mode primes it as the hub does
    EXPECT_EQ(dialogsShown.value(0), "hyqktjForm");
    EXPECT_EQ(hyqktjForm->joinFromEdit->text(), "");
    // The click above opened the window and the window was dismissed again; priming once more
    // makes sure the list is fetched for the checks that follow.
    hyqktjForm->prime();
    EXPECT_GE(hyqktjForm->levelCombo->findText("银卡"), 1);
    EXPECT_EQ(hyqktjForm->levelCombo->itemText(0), "所有名称");
    EXPECT_EQ(hyqktjForm->modeCombo->itemText(0), "所有类型");
    // No chart kind is chosen at first, the state in which the count button further down has to do
    // nothing.
    EXPECT_EQ(hyqktjForm->chartCombo->currentIndex(), -1);
    qv::DataSet& ds = OstrelDMForm->ADODS_hyqktj;
    // The unfiltered number of members, measured and not written as a literal; the chart total and
    // the reopened list are held against it.
    const int all = ds.recordCount();

    hyqktjForm->levelCombo->setCurrentText("金卡");
    hyqktjForm->joinFromEdit->setText("2026-01-01");
    hyqktjForm->listButtons.queryButton->click();
    // Both conditions apply together: B3 is 金卡 too but joined in 2025, and A2 joined in 2026 but
    // is 银卡.
    EXPECT_EQ(column(ds, "会员卡号"), (QStringList{"A1"}));
    hyqktjForm->levelCombo->setCurrentIndex(0);
    hyqktjForm->joinFromEdit->clear();
    test::typeText(hyqktjForm->nameEdit, "张");
    hyqktjForm->listButtons.queryButton->click();
    // The other two filters are cleared first. The typed 张 is then found in the names of A1 and A2
    // and not in 李五.
    EXPECT_EQ(column(ds, "会员卡号"), (QStringList{"A1", "A2"}));
    hyqktjForm->listButtons.printButton->click();
    EXPECT_EQ(printed.title, "会员情况统计报表");
    EXPECT_EQ(printed.rows.size(), 2);
    EXPECT_EQ(printed.columns.value(4).caption, "会员等级");
    // Row 1 is the second printed member, A2, and column 4 its level, so caption and cell are
    // checked to belong to the same column.
    EXPECT_EQ(printed.rows.value(1).value(4), "银卡");

    // The chart counts every member, whatever the list's filters.
    hyqktjForm->countButton->click();  // nothing chosen: nothing happens
    EXPECT_TRUE(hyqktjForm->chart()->series().isEmpty());
    hyqktjForm->chartCombo->setCurrentText("按出生日期");
    hyqktjForm->countButton->click();
    EXPECT_EQ(hyqktjForm->chart()->title(), "按出生日期");
    ASSERT_EQ(hyqktjForm->chart()->series().size(), 1);
    // Every bar is a bar set of its own in a stacked series, which lets it have its own colour and
    // label. Set i holds its count at category i, hence the loop below reads at(i) from the set
    // with the same index.
    auto* series = qobject_cast<QStackedBarSeries*>(hyqktjForm->chart()->series().first());
    ASSERT_TRUE(series);
    QStringList bars;
    QSet<QRgb> colours;
    int total = 0;
    for (int i = 0; i < series->count(); ++i) {
        QBarSet* set = series->barSets().at(i);
        bars << set->label() + "=" + QString::number(set->at(i));
        colours.insert(set->color().rgb());
        total += int(set->at(i));
    }
    // Nobody is lost or counted twice, although the list still shows just the two members found by
    // 张.
    EXPECT_EQ(total, all);
    // A1 and B3 were born in 1990, in January and July, and share one bar. A2 has a NULL birth
    // date and goes to the bar 未填.
    EXPECT_TRUE(bars.contains("1990=2")) << bars.join(",").toStdString();
    EXPECT_TRUE(bars.filter("未填=").size() == 1) << bars.join(",").toStdString();
    // As many distinct colours as bars means that no two bars look the same.
    EXPECT_EQ(colours.size(), series->count());
    EXPECT_TRUE(series->isLabelsVisible());
    const QString png = dir.filePath("chart.png");
    ASSERT_TRUE(hyqktjForm->saveChartPicture(png));
    // Loading the file again proves that it holds a readable picture and not merely that something
    // was written.
    EXPECT_FALSE(QImage(png).isNull());

    // Closing with conditions active; the next opening shows every member again.
    hyqktjForm->reject();
    // Leaving the window closes its data set and clears the chart, so neither can show old figures
    // at the next opening.
    EXPECT_FALSE(ds.isOpen());
    EXPECT_TRUE(hyqktjForm->chart()->series().isEmpty());
    hyqktjForm->prime();
    EXPECT_EQ(ds.recordCount(), all);
    EXPECT_TRUE(hyqktjForm->chart()->series().isEmpty());
}

TEST_F(StatsWindows, GoodsWindowsSummariseTodayListServiceItemsInStockAndSumMovements)
{
    exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','服务'),('02','商品')");
    exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[进货单价],[单位],[数量],[最低折扣],[所属类别]) values"
         "('S1','洗剪吹',30,0,'次',0,1,'服务'),('P1','洗发水',10,4.5,'瓶',3,0.9,'商品')");
    exec("insert into [商品进退单] values('2026-12-20 00:00:00','P1',5,'超级用户',''),('2026-12-20 00:00:00','P1',-2,'超级用户','')");
    exec("insert into [消费商品] ([消费日期],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别]) values"
         "('2026-12-20 09:00:00','P1','洗发水',10,2,1,20,'商品'),('2026-12-20 10:00:00','P1','洗发水',9,1,1,9,'商品'),"
         "('2026-12-20 11:00:00','S1','洗剪吹',30,1,1,30,'服务')");
    spxftjForm->prime();
    TOstrelDMForm* dm = OstrelDMForm;
    EXPECT_EQ(column(dm->ADODS_spxfhz, "商品编号"), (QStringList{"P1", "S1"}));
    // The price is the money divided by the quantity, not the mean of the prices: (20 + 9) / (2 +
    // 1) = 9.67 after rounding, where the mean of 10 and 9 would give 9.5.
    EXPECT_EQ(column(dm->ADODS_spxfhz, "单价").value(0).toDouble(), 9.67);
    spxftjForm->summaryCategoryCombo->setCurrentText("服务");
    spxftjForm->summaryButtons.queryButton->click();
    EXPECT_EQ(column(dm->ADODS_spxfhz, "商品编号"), (QStringList{"S1"}));
    spxftjForm->lineCategoryCombo->setCurrentText("商品");
    spxftjForm->lineButtons.queryButton->click();
    EXPECT_EQ(dm->ADOQ_spxfmx.recordCount(), 2);
    spxftjForm->lineButtons.printButton->click();
    EXPECT_EQ(printed.title, "商品消费明细表");
    // The category leaves the two lines of P1, so the sums are 2 + 1 = 3 pieces and 20 + 9 =
    // 29.00. The service line of 30 is out.
    EXPECT_EQ(report::summaryCell(printed, 4), "3");
    EXPECT_EQ(report::summaryCell(printed, 6), "29.00");

    kcsptjForm->prime();
    EXPECT_EQ(column(dm->ADODS_kcsptj, "商品编号"), (QStringList{"S1", "P1"}));  // the service item too
    // Stock value is quantity times purchase price: 3 × 4.5 = 13.5 for P1, not the 30 its sale
    // price would give.
    EXPECT_EQ(column(dm->ADODS_kcsptj, "库存总价").value(1).toDouble(), 13.5);
    EXPECT_EQ(column(dm->ADOQ_spjth, "进货数量"), (QStringList{"5", "-2"}));
    kcsptjForm->moveButtons.printButton->click();
    EXPECT_EQ(printed.title, "商品进退货情况表");
    // A return is stored as a negative quantity, so the sum is the net movement: 5 - 2 = 3.
    EXPECT_EQ(report::summaryCell(printed, 4), "3");
    test::typeText(kcsptjForm->stockNameEdit, "洗剪");
    kcsptjForm->stockButtons.queryButton->click();
    EXPECT_EQ(column(dm->ADODS_kcsptj, "商品编号"), (QStringList{"S1"}));
}

TEST_F(StatsWindows, CommissionSummaryIsComputedForAllEmployeesWhileOneIsShown)
{
    exec("insert into [员工信息] ([员工姓名]) values('小李'),('小王')");
    exec("insert into [员工提成] ([员工姓名],[提成比例],[日期],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别]) values"
         "('小李',10,'2026-12-20 00:00:00','8001','张三',2,50,1),('小王',5,'2026-12-20 00:00:00','8002','李四',3,40,2)");
    // A leftover of an earlier run. If the query did not clear the table first, the count below
    // would be 3 and not 2.
    exec("insert into [员工提成汇总] values('旧',1)");
    ygtctjForm->prime();
    EXPECT_TRUE(OstrelDMForm->ADODS_ygtchz.isEmpty());  // emptied until 查询
    EXPECT_TRUE(OstrelDMForm->ADODS_ygtcmx.isEmpty());
    ygtctjForm->employeeCombo->setCurrentText("小王");
    ygtctjForm->buttons.queryButton->click();
    // The employee choice limits what is shown, not what is computed: the grid has 小王 alone while
    // the table behind it holds a row for 小李 as well.
    EXPECT_EQ(column(OstrelDMForm->ADODS_ygtchz, "员工姓名"), (QStringList{"小王"}));
    EXPECT_EQ(db().scalar("select count(*) from [员工提成汇总]").toInt(), 2);
    // For 提成类别 2 the stored 5 is an amount per piece: 5 × 3 = 15, where five per cent of 40 would
    // be 2. Since it is no percentage, the detail shows 0 in 提成比例.
    EXPECT_EQ(column(OstrelDMForm->ADODS_ygtcmx, "提成金额"), (QStringList{"15"}));
    EXPECT_EQ(column(OstrelDMForm->ADODS_ygtcmx, "提成比例"), (QStringList{"0"}));
    ygtctjForm->buttons.printButton->click();
    EXPECT_EQ(printed.title, "员工提成统计表");
    // The print follows the shown employee, so the total is 15.00 and leaves out the commission of
    // 小李.
    EXPECT_EQ(printed.rows, (QVector<QStringList>{{"小王", "15.00"}}));
    EXPECT_EQ(report::summaryCell(printed, 0), "合计：");
    EXPECT_EQ(report::summaryCell(printed, 1), "15.00");
}

TEST_F(StatsWindows, OverviewThisMonthOnTheFirstCoversThatDayAndTodayPrintsOneDate)
{
    // Must come before prime(), which takes its dates from the clock. On the first of a month the
    // month so far is a single day, and the sale one second before midnight on 30 November has to
    // stay out.
    setFixedNow(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    exec("insert into [消费商品] ([消费日期],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额]) values"
         "('2026-12-01 08:00:00','P1','洗发水',10,1,1,10),('2026-11-30 23:59:59','P1','洗发水',10,1,1,10)");
    exec("insert into [会员充值] values('8001','张三','金卡','2026-12-01 08:30:00',100,10,'超级用户','')");
    zhtjForm->prime();
    EXPECT_EQ(OstrelDMForm->ADOQ_spxfmx.recordCount(), 1);
    // Prints the page that is in front, the goods lines at this point; after the switch to page 1
    // further down, the same print gives the recharges.
    zhtjForm->printClicked();
    EXPECT_EQ(printed.title, "商品消费明细表");
    EXPECT_EQ(printed.titleLines.value(0).left, "统计时间：2026-12-01");
    zhtjForm->monthRadio->setChecked(true);
    zhtjForm->buttons.queryButton->click();
    EXPECT_EQ(OstrelDMForm->ADOQ_spxfmx.recordCount(), 1);
    zhtjForm->pagesTab->setCurrentIndex(1);
    zhtjForm->buttons.printButton->click();
    EXPECT_EQ(printed.title, "会员充值统计表");
    // The month's title keeps both ends even when they are the same day, unlike the title for
    // today, which has one date.
    EXPECT_EQ(printed.titleLines.value(0).left, "充值时间：2026-12-01 至 2026-12-01");
    EXPECT_EQ(printed.rows.size(), 1);

    zhtjForm->rangeRadio->setChecked(true);
    EXPECT_TRUE(zhtjForm->fromEdit->isEnabled());
    zhtjForm->fromEdit->setText("2026-11-30");
    zhtjForm->buttons.queryButton->click();
    // Only the start was changed, so the range runs from 30 November to 1 December and takes in
    // both sales.
    EXPECT_EQ(OstrelDMForm->ADOQ_spxfmx.recordCount(), 2);
    zhtjForm->toEdit->setText("abc");
    EXPECT_FALSE(zhtjForm->countClicked());
    EXPECT_EQ(lastMessage(), "统计日期不是正确的日期！");
    // A refused date empties the data sets of both pages, so rows of the former range can't be
    // taken for the answer to the new one.
    EXPECT_EQ(OstrelDMForm->ADOQ_spxfmx.recordCount(), 0);
    EXPECT_EQ(OstrelDMForm->ADOQ_hycz.recordCount(), 0);
}

TEST_F(StatsWindows, ExportWritesTheRowsTheGridShowsWithTheSums)
{
    exec("insert into [兑换商品记录] values('8001','张三','2026-12-20 00:00:00','G1','毛巾',2,200,50)");
    exec("insert into [兑换商品记录] values('8002','李四','2026-12-20 00:00:00','G2','水杯',1,300,0)");
    dhsptjForm->prime();
    test::typeText(dhsptjForm->cardEdit, "张");
    dhsptjForm->buttons.queryButton->click();
    ASSERT_EQ(OstrelDMForm->ADOQ_dhsptj.recordCount(), 1);
    const QString target = dir.filePath("兑换.xlsx");
    QString proposed;
    // Stands in for the user in the save dialog. The proposed name is read first, because
    // selectFile() replaces it. accept() is called through the QDialog pointer, as QFileDialog
    // declares it protected, and the dialog's own result is handed back.
    scripts["saveXlsxDialog"] = [&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        proposed = f->selectedFiles().value(0);
        f->selectFile(target);
        d->accept();
        return f->result();
    };
    dhsptjForm->buttons.exportButton->click();
    EXPECT_TRUE(proposed.endsWith("/兑换商品统计表.xlsx")) << proposed.toStdString();
    EXPECT_EQ(lastMessage(), "已导出为Excel文件：" + target);
    EXPECT_EQ(messages.last().icon, ui::MessageIcon::Success);  // a finished action: information icon
    // Texts of a workbook are kept in a shared part and the cells in the sheet part, so names are
    // looked for in the one and numbers in the other.
    const QString strings = test::xlsxPart(target, "xl/sharedStrings.xml");
    EXPECT_TRUE(strings.contains("张三") && strings.contains("兑换时间：2026-12-20 至 2026-12-20"));
    EXPECT_FALSE(strings.contains("李四"));
    const QString sheet = test::xlsxPart(target, "xl/worksheets/sheet1.xml");
    // Row 4 the one redemption: quantity and points as numbers, the date a date serial; row 5 the sums.
    EXPECT_TRUE(sheet.contains("<c r=\"F4\"><v>2</v>") && sheet.contains("<c r=\"G4\"><v>200</v>")) << sheet.toStdString();
    // Dates are stored as day numbers: 2026-01-01 is 46023, and 20 December is 353 days later,
    // which gives 46376.
    EXPECT_TRUE(sheet.contains("<c r=\"C4\" s=\"3\"><v>46376</v>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<c r=\"F5\" s=\"4\"><v>2</v>") && sheet.contains("<c r=\"G5\" s=\"4\"><v>200</v>")) << sheet.toStdString();
    // The sums are the last row; nothing follows them.
    EXPECT_FALSE(sheet.contains("<row r=\"6\""));
}

TEST_F(StatsWindows, ExportShowsItsProgressAboveTheWindowAndItsCancelWritesNothing)
{
    exec("insert into [兑换商品记录] values('8001','张三','2026-12-20 00:00:00','G1','毛巾',2,200,50)");
    dhsptjForm->prime();
    const QString target = dir.filePath("兑换.xlsx");
    scripts["saveXlsxDialog"] = [&](QDialog* d) {
        qobject_cast<QFileDialog*>(d)->selectFile(target);
        d->accept();
        return d->result();
    };
    // Without a delay the progress window appears even for an export of one row, which would
    // otherwise be over too soon to show it.
    ProgressWindow::setDefaultDelay(0);
    test::ProgressWatch watch;
    watch.cancel = true;
    // The click happens inside showModal(), so the window is open and modal when the progress
    // appears above it. The script stays registered and serves the second showModal() below too.
    scripts["dhsptjForm"] = [](QDialog*) {
        dhsptjForm->buttons.exportButton->click();
        return int(QDialog::Rejected);
    };
    dhsptjForm->showModal();
    // The delay is shared by the whole program. It is put back before the first ASSERT, which
    // leaves the test at once when it fails and would skip a later reset.
    ProgressWindow::setDefaultDelay(300);
    ASSERT_EQ(watch.shownOver.size(), 1);
    EXPECT_EQ(watch.shownOver[0], dhsptjForm);
    EXPECT_TRUE(watch.shownModal[0]);
    EXPECT_EQ(watch.captions[0], "导出Excel文件");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(messages.isEmpty()) << lastMessage().toStdString();

    watch.cancel = false;
    ProgressWindow::setDefaultDelay(0);
    dhsptjForm->showModal();
    ProgressWindow::setDefaultDelay(300);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(lastMessage(), "已导出为Excel文件：" + target);
}

TEST_F(StatsWindows, AStatisticsRunShowsItsProgressAboveTheWindowAndItsCancelLeavesTheTableEmpty)
{
    bill("20261220001", "8001", "金卡", "2026-12-20 10:00:00", 45);
    // Primed before the watch exists, so that the run made inside the script is the one whose
    // captions are checked.
    spxftjForm->prime();
    ProgressWindow::setDefaultDelay(0);
    test::ProgressWatch watch;
    watch.cancel = true;
    // Starts as true, so the check for false also fails if the script was never run.
    bool ran = true;
    scripts["spxftjForm"] = [&](QDialog*) {
        ran = spxftjForm->querySummary();
        return int(QDialog::Rejected);
    };
    spxftjForm->showModal();
    ProgressWindow::setDefaultDelay(300);
    EXPECT_FALSE(ran);
    ASSERT_EQ(watch.captions, QStringList{"统计"});
    EXPECT_EQ(watch.shownOver[0], spxftjForm);
    EXPECT_TRUE(watch.shownModal[0]);
    // Looks at the stored table and not at the grid: a cancelled run must leave no partial summary
    // behind. Uncancelled, the one goods line of the bill gives one row.
    EXPECT_EQ(db().scalar("select count(*) from [商品消费汇总]").toInt(), 0);
    EXPECT_TRUE(messages.isEmpty()) << lastMessage().toStdString();
    // Not stopped, the same run fills the table.
    EXPECT_TRUE(spxftjForm->querySummary());
    EXPECT_EQ(db().scalar("select count(*) from [商品消费汇总]").toInt(), 1);
}

TEST_F(StatsWindows, ThousandRowGoodsLinesReportPaginatesWithHeadersEverywhereAndSumsLast)
{
    // One transaction around the thousand inserts spares a commit for each of them. The padded
    // numbers P0000 to P0999 sort as text in the order of their values.
    db().begin();
    for (int i = 0; i < 1000; ++i)
        db().exec("insert into [消费商品] ([消费日期],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[操作员]) "
                  "values('2026-12-20 10:00:00',:c,'洗发水',2.5,1,1,2.5,'超级用户')",
                  {{"c", QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))}});
    db().commit();
    spxftjForm->prime();
    spxftjForm->lineButtons.printButton->click();
    const report::Report& r = printed;
    ASSERT_EQ(r.rows.size(), 1000);
    const QString path = dir.filePath("lines.pdf");
    QString error;
    ASSERT_TRUE(report::writePdf(r, path, &error)) << error.toStdString();
    const int pages = test::pdfPages(path);
    // The written file and paginate() have to agree on the page count. More than 20 pages are
    // demanded so that the loop really meets pages that are neither first nor last.
    ASSERT_EQ(pages, report::paginate(r).size());
    ASSERT_GT(pages, 20);
    for (int p = 1; p <= pages; ++p) {
        const QString text = test::pdfText(path, p);
        EXPECT_TRUE(text.contains("商品编号") && text.contains("折后金额")) << "header missing on page " << p;
        // Title on the first page alone, sums on the last alone, column headers on each. If the
        // text tool fails it returns an empty string, which the header check catches.
        EXPECT_EQ(text.contains("商品消费明细表"), p == 1) << p;
        EXPECT_EQ(text.contains("合计："), p == pages) << p;
    }
    const QString last = test::pdfText(path, pages);
    // A thousand lines of quantity 1 at 2.5 each sum to 1000 pieces and 2500.00.
    EXPECT_TRUE(last.contains("1000") && last.contains("2500.00")) << last.toStdString();
    EXPECT_TRUE(test::pdfText(path, 1).contains("统计时间：2026-12-20 至 2026-12-20"));
}

TEST_F(StatsWindows, DayWithoutDataGivesEmptyGridsAndAReportOfTitleHeaderAndZeroSums)
{
    spxftjForm->prime();
    EXPECT_TRUE(OstrelDMForm->ADODS_spxfhz.isEmpty());
    spxftjForm->summaryButtons.printButton->click();
    // The count is needed because an untouched printed has no rows either; without it a preview
    // that never opened would pass the next check.
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(printed.rows.isEmpty());
    EXPECT_EQ(report::summaryCell(printed, 3), "0");
    EXPECT_EQ(report::summaryCell(printed, 4), "0.00");
    // An empty date: the summary fails naming the field and stays emptied.
    spxftjForm->summaryFromEdit->clear();
    EXPECT_FALSE(spxftjForm->querySummary());
    EXPECT_EQ(lastMessage(), "统计日期不是正确的日期！");
}

TEST_F(StatsWindows, EveryBirthYearOfTheChartIsReadableWhenThereAreManyYears)
{
    // Seventy birth years and the members without one: a label per bar, none cut short.
    for (int year = 1940; year < 2010; ++year)
        exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[出生日期]) values('Y%1','客','%1-03-01 00:00:00')").arg(year));
    hyqktjForm->prime();
    // Shown without being modal, since the test has to go on running while the window is visible.
    // The chart is on the last page, which must be in front for its labels to be laid out at their
    // real size.
    hyqktjForm->show();
    hyqktjForm->pagesTab->setCurrentIndex(hyqktjForm->pagesTab->count() - 1);
    hyqktjForm->chartCombo->setCurrentText("按出生日期");
    hyqktjForm->countButton->click();
    QTest::qWait(100);  // the chart lays itself out on the next turns of the event loop
    // Axis labels are text items of the chart's scene. One that lacks room is cut short and ends
    // in an ellipsis, written as one character or as three dots, so both forms are searched for.
    QStringList labels;
    for (QGraphicsItem* item : hyqktjForm->chartView->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible()) labels << text->toPlainText();
    QStringList elided = labels.filter(QStringLiteral("…")) + labels.filter(QStringLiteral("..."));
    EXPECT_TRUE(elided.isEmpty()) << elided.join(",").toStdString();
    // The first, a middle and the last year plus the bar for members without a birth date; the
    // search for cut labels above covers the rest.
    for (const char* year : {"1940", "1975", "2009", "未填"}) EXPECT_TRUE(labels.contains(year)) << year;
    hyqktjForm->reject();
}
