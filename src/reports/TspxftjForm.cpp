/*
 * Builds a window with two similar tabs on goods sold, one summed per item and one listing bill
 * lines, each with its own category, dates and name. The summary comes from a work table rebuilt
 * for the period before it is shown, whereas the lines come from a query with date parameters.
 * prime resets the filters and then runs both queries, so the window opens on today's data.
 * TzhtjForm uses the same lines dataset, so a count there replaces the rows seen here.
 */
#include "reports/TspxftjForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "goods/goods_records.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TspxftjForm* spxftjForm = nullptr;

TspxftjForm::TspxftjForm(QWidget* parent) : StatsDialog(QStringLiteral("商品消费统计"), parent)
{
    setObjectName(QStringLiteral("spxftjForm"));
    pagesTab = new QTabWidget(this);
    TOstrelDMForm* dm = OstrelDMForm;
    // The widget parameters are references to pointers because the lambda creates the widgets and
    // stores them in the members passed in; pointers taken by value would leave the members unset.
    // Both calls must therefore come before the connects below, which use the buttons.
    const auto page = [this](QComboBox*& category, DateEdit*& from, DateEdit*& to, QLineEdit*& name, StatsButtons& buttons,
                             DataGrid*& grid, qv::DataSet* ds, const QString& title, const QString& gridName) {
        auto* w = new QWidget(pagesTab);
        category = newChoice();
        name = newTextFilter();
        auto* row = new QHBoxLayout;
        addField(row, category, QStringLiteral("所属类别："));
        addDateRange(row, from, to, QStringLiteral("统计日期："));
        addField(row, name, QStringLiteral("商品名称："));
        row->addLayout(buttonRow(buttons), 1);
        grid = new DataGrid(title, ds, {}, w);
        grid->setObjectName(gridName);
        auto* col = new QVBoxLayout(w);
        col->addLayout(row);
        col->addWidget(grid, 1);
        pagesTab->addTab(w, title);
    };
    page(summaryCategoryCombo, summaryFromEdit, summaryToEdit, summaryNameEdit, summaryButtons, summaryGrid, &dm->ADODS_spxfhz,
         QStringLiteral("商品消费汇总"), QStringLiteral("summaryGrid"));
    page(lineCategoryCombo, lineFromEdit, lineToEdit, lineNameEdit, lineButtons, linesGrid, &dm->ADOQ_spxfmx,
         QStringLiteral("商品消费明细"), QStringLiteral("linesGrid"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(pagesTab);
    pagesTab->setFixedSize(1000, 600);

    connect(summaryButtons.queryButton, &QPushButton::clicked, this, &TspxftjForm::querySummary);
    connect(lineButtons.queryButton, &QPushButton::clicked, this, &TspxftjForm::queryLines);
    connect(summaryButtons.printButton, &QPushButton::clicked, this, [this] {
        printReport(qv::stats::goodsSummaryReport(OstrelDMForm->ADODS_spxfhz,
                                                  qv::stats::periodText(summaryFromEdit->text(), summaryToEdit->text())));
    });
    connect(lineButtons.printButton, &QPushButton::clicked, this, [this] {
        printReport(qv::stats::goodsLinesReport(OstrelDMForm->ADOQ_spxfmx, qv::stats::periodText(lineFromEdit->text(), lineToEdit->text())));
    });
    connect(summaryButtons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(summaryGrid, QStringLiteral("商品消费汇总表"),
                   QStringLiteral("统计时间：") + qv::stats::periodText(summaryFromEdit->text(), summaryToEdit->text()),
                   {QStringLiteral("消费数量"), QStringLiteral("合计金额")});
    });
    connect(lineButtons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(linesGrid, QStringLiteral("商品消费明细表"),
                   QStringLiteral("统计时间：") + qv::stats::periodText(lineFromEdit->text(), lineToEdit->text()),
                   {QStringLiteral("数量"), QStringLiteral("折后金额")});
    });
    finishSetup(false);
}

QList<qv::DataSet*> TspxftjForm::dataSets() const { return {&OstrelDMForm->ADODS_spxfhz, &OstrelDMForm->ADOQ_spxfmx}; }

void TspxftjForm::prime()
{
    run([this] {
        const QStringList categories = qv::goods::categoryNames(mainDb());
        for (QComboBox* c : {summaryCategoryCombo, lineCategoryCombo}) qv::ui::fillChoices(c, QStringLiteral("所有类别"), categories);
    });
    // With both ends on today, the first queries cover a single day.
    for (DateEdit* e : {summaryFromEdit, summaryToEdit, lineFromEdit, lineToEdit}) e->setDate(qv::today());
    summaryNameEdit->clear();
    lineNameEdit->clear();
    {
        // The inner block ends this busy cursor once both queries are done. When the hub calls
        // prime, it nests inside the hub's own.
        qv::ui::BusyCursor busy;
        querySummary();
        queryLines();
    }
    pagesTab->setCurrentIndex(0);
}

// Unlike queryLines, this passes the period on even when it is empty and leaves that case to
// showWorkTable.
bool TspxftjForm::querySummary()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_spxfhz;
    const auto p = qv::ui::readPeriod(summaryFromEdit, summaryToEdit, QStringLiteral("统计日期"));
    qv::ui::Conditions c;
    c.equals(QStringLiteral("所属类别"), qv::ui::chosenValue(summaryCategoryCombo));
    c.contains(QStringLiteral("商品名称"), summaryNameEdit->text());
    // The rebuild is given only the period. Category and name travel separately as conditions, so
    // changing them does not change what rebuildGoodsSummary is asked to sum.
    return showWorkTable(ds, QStringLiteral("商品消费汇总"), p, [](const qv::stats::Period& p) { qv::stats::rebuildGoodsSummary(mainDb(), p); }, c);
}

bool TspxftjForm::queryLines()
{
    const auto p = qv::ui::readPeriod(lineFromEdit, lineToEdit, QStringLiteral("统计日期"));
    if (!p) return false;
    qv::ui::Conditions c;
    c.equals(QStringLiteral("所属类别"), qv::ui::chosenValue(lineCategoryCombo));
    c.contains(QStringLiteral("商品名称"), lineNameEdit->text());
    // This query takes dateTimeParams, where the stock movements in TkcsptjForm take dateParams;
    // each form of the period belongs to its own query.
    return queryPeriod(OstrelDMForm->ADOQ_spxfmx, p->dateTimeParams(), c);
}
