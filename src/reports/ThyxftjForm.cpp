/*
 * Shows what members have spent on three tabs: the bills with the lines of the selected bill
 * beneath, the single lines, and a ranking. Each tab has its own filters, buttons and main data
 * set, and its query turns the filters into a period and a set of conditions. Bills and lines hand
 * the period to their data sets as parameters, while the ranking is a work table rebuilt for the
 * period. The lines under the bills follow the current bill through the data set's currentChanged
 * signal. prime fills the choices and dates first and then runs all three queries, which read
 * those boxes.
 */
#include "reports/ThyxftjForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/flow_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ThyxftjForm* hyxftjForm = nullptr;

namespace {
// These texts are compared with the 收款方式 column in queryBills, so they have to match what is
// stored there. The states below are used in the same way for 结帐状态.
const QStringList kPaymentKinds{QStringLiteral("储值卡"), QStringLiteral("现金"), QStringLiteral("信用卡"), QStringLiteral("联合"),
                                QStringLiteral("计次")};
const QStringList kStates{QStringLiteral("已结帐"), QStringLiteral("挂单")};

} // namespace

ThyxftjForm::ThyxftjForm(QWidget* parent) : StatsDialog(QStringLiteral("会员消费统计"), parent)
{
    setObjectName(QStringLiteral("hyxftjForm"));
    pagesTab = new QTabWidget(this);
    TOstrelDMForm* dm = OstrelDMForm;

    // 会员消费汇总
    auto* billPage = new QWidget(pagesTab);
    billLevelCombo = newChoice();
    billCardEdit = newTextFilter();
    paymentCombo = newChoice();
    stateCombo = newChoice();
    auto* b1 = new QHBoxLayout;
    addField(b1, billLevelCombo, QStringLiteral("会员等级："));
    addDateRange(b1, billFromEdit, billToEdit, QStringLiteral("消费日期："));
    addField(b1, billCardEdit, QStringLiteral("会员卡号："));
    b1->addStretch();
    auto* b2 = new QHBoxLayout;
    addField(b2, paymentCombo, QStringLiteral("收款方式："));
    addField(b2, stateCombo, QStringLiteral("结帐状态："));
    b2->addLayout(buttonRow(billButtons), 1);
    billsGrid = new DataGrid(QStringLiteral("会员消费汇总"), &dm->ADOQ_hyxfhz, {QStringLiteral("消费编号")}, billPage);
    billsGrid->setObjectName(QStringLiteral("billsGrid"));
    billLinesPanel = new QLabel(QStringLiteral(" 会员消费详细记录"), billPage);
    billLinesPanel->setStyleSheet(QStringLiteral("background: rgb(200,225,245); padding: 3px;"));
    billLinesGrid = new DataGrid(QStringLiteral("会员消费详细记录"), &dm->ADOQ_hyxfhzmx, {}, billPage);
    billLinesGrid->setObjectName(QStringLiteral("billLinesGrid"));
    auto* billCol = new QVBoxLayout(billPage);
    billCol->addLayout(b1);
    billCol->addLayout(b2);
    // Of the height to be shared out, the bills get three parts and the lines of the current bill
    // two: 500 would be split into 300 and 200.
    billCol->addWidget(billsGrid, 3);
    billCol->addWidget(billLinesPanel);
    billCol->addWidget(billLinesGrid, 2);
    pagesTab->addTab(billPage, QStringLiteral("会员消费汇总"));

    // 会员消费明细
    auto* linePage = new QWidget(pagesTab);
    lineLevelCombo = newChoice();
    lineCardEdit = newTextFilter();
    goodsNameEdit = newTextFilter();
    auto* l1 = new QHBoxLayout;
    addField(l1, lineLevelCombo, QStringLiteral("会员等级："));
    addDateRange(l1, lineFromEdit, lineToEdit, QStringLiteral("消费日期："));
    addField(l1, lineCardEdit, QStringLiteral("会员卡号："));
    l1->addStretch();
    auto* l2 = new QHBoxLayout;
    addField(l2, goodsNameEdit, QStringLiteral("商品名称："));
    l2->addLayout(buttonRow(lineButtons), 1);
    linesGrid = new DataGrid(QStringLiteral("会员消费明细"), &dm->ADOQ_hyxfmx, {}, linePage);
    linesGrid->setObjectName(QStringLiteral("linesGrid"));
    auto* lineCol = new QVBoxLayout(linePage);
    lineCol->addLayout(l1);
    lineCol->addLayout(l2);
    lineCol->addWidget(linesGrid, 1);
    pagesTab->addTab(linePage, QStringLiteral("会员消费明细"));

    // 会员消费排行
    auto* rankPage = new QWidget(pagesTab);
    rankLevelCombo = newChoice();
    rankCardEdit = newTextFilter();
    auto* r1 = new FlowLayout;
    addField(r1, rankLevelCombo, QStringLiteral("会员等级："));
    addDateRange(r1, rankFromEdit, rankToEdit, QStringLiteral("消费日期："));
    addField(r1, rankCardEdit, QStringLiteral("会员卡号："));
    addButtons(r1, rankButtons);
    rankingGrid = new DataGrid(QStringLiteral("会员消费排行"), &dm->ADODS_hyxfph, {}, rankPage);
    rankingGrid->setObjectName(QStringLiteral("rankingGrid"));
    auto* rankCol = new QVBoxLayout(rankPage);
    rankCol->addLayout(r1);
    rankCol->addWidget(rankingGrid, 1);
    pagesTab->addTab(rankPage, QStringLiteral("会员消费排行"));

    auto* col = new QVBoxLayout(this);
    col->addWidget(pagesTab);
    // The layout's margins are added on top, so that the tabs themselves get the 1040 by 620.
    setPreferredSize(QSize(1040, 620).grownBy(col->contentsMargins()));

    // The data set belongs to OstrelDMForm and not to this window. With this window as the
    // receiver, Qt drops the connection when the window is destroyed.
    connect(&dm->ADOQ_hyxfhz, &qv::DataSet::currentChanged, this, &ThyxftjForm::showBillLines);
    connect(billButtons.queryButton, &QPushButton::clicked, this, &ThyxftjForm::queryBills);
    connect(lineButtons.queryButton, &QPushButton::clicked, this, &ThyxftjForm::queryLines);
    connect(rankButtons.queryButton, &QPushButton::clicked, this, &ThyxftjForm::queryRanking);
    // The period and level are read when the button is pressed, and the rows come from the data
    // set the grid shows, so printing does not run the query again.
    connect(billButtons.printButton, &QPushButton::clicked, this, [this] {
        printReport(qv::stats::billSummaryReport(OstrelDMForm->ADOQ_hyxfhz, billLevelCombo->currentText(), periodOf(billFromEdit, billToEdit)));
    });
    connect(lineButtons.printButton, &QPushButton::clicked, this, [this] {
        printReport(qv::stats::billLinesReport(OstrelDMForm->ADOQ_hyxfmx, lineLevelCombo->currentText(), periodOf(lineFromEdit, lineToEdit)));
    });
    connect(rankButtons.printButton, &QPushButton::clicked, this, [this] {
        printReport(qv::stats::rankingReport(OstrelDMForm->ADODS_hyxfph, rankLevelCombo->currentText(), periodOf(rankFromEdit, rankToEdit)));
    });
    connect(billButtons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(billsGrid, QStringLiteral("会员消费汇总表"), QStringLiteral("消费日期：") + periodOf(billFromEdit, billToEdit),
                   {QStringLiteral("消费金额"), QStringLiteral("所得积分"), QStringLiteral("储值卡"), QStringLiteral("现金"),
                    QStringLiteral("信用卡"), QStringLiteral("消费次数")});
    });
    connect(lineButtons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(linesGrid, QStringLiteral("会员消费明细表"), QStringLiteral("消费日期：") + periodOf(lineFromEdit, lineToEdit),
                   {QStringLiteral("数量"), QStringLiteral("折后金额")});
    });
    connect(rankButtons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(rankingGrid, QStringLiteral("会员消费排行表"), QStringLiteral("消费日期：") + periodOf(rankFromEdit, rankToEdit),
                   {QStringLiteral("消费次数"), QStringLiteral("消费总额")});
    });
    finishSetup(false);
}

QList<qv::DataSet*> ThyxftjForm::dataSets() const
{
    TOstrelDMForm* dm = OstrelDMForm;
    return {&dm->ADOQ_hyxfhz, &dm->ADOQ_hyxfhzmx, &dm->ADOQ_hyxfmx, &dm->ADODS_hyxfph};
}

// Words the period from the text in the two boxes, so that the printed reports and the exported
// lists describe it in the same way.
QString ThyxftjForm::periodOf(DateEdit* from, DateEdit* to) const { return qv::stats::periodText(from->text(), to->text()); }

void ThyxftjForm::prime()
{
    // The levels are read from the database once and shared by the three tabs.
    run([this] {
        const QStringList levels = qv::stats::columnTexts(mainDb(), QStringLiteral("select [会员卡等级] from [储值卡等级]"));
        for (QComboBox* c : {billLevelCombo, lineLevelCombo, rankLevelCombo}) qv::ui::fillChoices(c, QStringLiteral("所有等级"), levels);
    });
    qv::ui::fillChoices(paymentCombo, QStringLiteral("所有方式"), kPaymentKinds);
    qv::ui::fillChoices(stateCombo, QStringLiteral("所有状态"), kStates);
    // Every range starts as today to today, which keeps the first three queries to a single day.
    // This has to come before them, as they take their period from these boxes.
    for (DateEdit* e : {billFromEdit, billToEdit, lineFromEdit, lineToEdit, rankFromEdit, rankToEdit}) e->setDate(qv::today());
    for (QLineEdit* e : {billCardEdit, lineCardEdit, goodsNameEdit, rankCardEdit}) e->clear();
    {
        // The inner block ends the life of the busy cursor once the three queries are done.
        qv::ui::BusyCursor busy;
        queryBills();
        queryLines();
        queryRanking();
    }
    pagesTab->setCurrentIndex(0);
}

// Refills the lower grid for the bill that is now current. It runs whenever the bills report a new
// current row, so moving through the upper grid is enough to change the lines.
void ThyxftjForm::showBillLines()
{
    qv::DataSet& bills = OstrelDMForm->ADOQ_hyxfhz;
    qv::DataSet& lines = OstrelDMForm->ADOQ_hyxfhzmx;
    // Without a current bill there is no 消费编号 to look up, and lines left from an earlier bill
    // would belong to nothing on the screen.
    if (!bills.isOpen() || bills.isEmpty()) {
        lines.close();
        return;
    }
    run([&] {
        // Closed, given the new bill number, then opened, in this order, so that the query runs
        // with the number of the current bill.
        lines.close();
        lines.setParam(QStringLiteral("xfbh"), bills.text(QStringLiteral("消费编号")));
        lines.open();
    });
}

// Fetches the bills of the period that meet the other filters. When the period cannot be read it
// returns false before touching the data set, so the earlier rows stay on view.
bool ThyxftjForm::queryBills()
{
    qv::DataSet& ds = OstrelDMForm->ADOQ_hyxfhz;
    const auto p = qv::ui::readPeriod(billFromEdit, billToEdit, QStringLiteral("消费日期"));
    if (!p) return false;
    qv::ui::Conditions c;
    c.equals(QStringLiteral("会员卡等级"), qv::ui::chosenValue(billLevelCombo));
    c.contains(QStringLiteral("会员卡号"), billCardEdit->text());
    c.equals(QStringLiteral("收款方式"), qv::ui::chosenValue(paymentCombo));
    c.equals(QStringLiteral("结帐状态"), qv::ui::chosenValue(stateCombo));
    const bool ok = queryPeriod(ds, p->dateTimeParams(), c);
    // An empty result has no row to become current, so the lines are closed here and not left to
    // the currentChanged signal. The outcome of the query was kept beforehand and is returned
    // unchanged.
    if (ds.isEmpty()) OstrelDMForm->ADOQ_hyxfhzmx.close();
    return ok;
}

// Works like queryBills on the data set of single lines, with the goods name as a filter of its
// own. No second grid depends on these rows, so there is nothing to close afterwards.
bool ThyxftjForm::queryLines()
{
    qv::DataSet& ds = OstrelDMForm->ADOQ_hyxfmx;
    const auto p = qv::ui::readPeriod(lineFromEdit, lineToEdit, QStringLiteral("消费日期"));
    if (!p) return false;
    qv::ui::Conditions c;
    c.equals(QStringLiteral("会员卡等级"), qv::ui::chosenValue(lineLevelCombo));
    c.contains(QStringLiteral("会员卡号"), lineCardEdit->text());
    c.contains(QStringLiteral("商品名称"), goodsNameEdit->text());
    return queryPeriod(ds, p->dateTimeParams(), c);
}

bool ThyxftjForm::queryRanking()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxfph;
    // Unlike in the other two queries, the period is not tested here; it is handed on as read, and
    // showWorkTable gets to see a missing one.
    const auto p = qv::ui::readPeriod(rankFromEdit, rankToEdit, QStringLiteral("消费日期"));
    qv::ui::Conditions c;
    c.equals(QStringLiteral("会员卡等级"), qv::ui::chosenValue(rankLevelCombo));
    c.contains(QStringLiteral("会员卡号"), rankCardEdit->text());
    // The rebuild is passed as a function and takes only the period. The level and card number
    // travel separately in the conditions, so they play no part in how the table is rebuilt. The p
    // inside the lambda is its own parameter and hides the outer one.
    return showWorkTable(ds, QStringLiteral("会员消费排行"), p, [](const qv::stats::Period& p) { qv::stats::rebuildRanking(mainDb(), p); }, c);
}
