/*
 * Shows the commission per employee for a period beside the items of one employee, both held in
 * work tables in the database. The query button rebuilds the summary and then the items, while a
 * click on a summary row rebuilds only the items. The order matters, because showItems takes the
 * employee from the summary's current row.
 */
#include "reports/TygtctjForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TygtctjForm* ygtctjForm = nullptr;

TygtctjForm::TygtctjForm(QWidget* parent) : StatsDialog(QStringLiteral("员工提成统计"), parent)
{
    setObjectName(QStringLiteral("ygtctjForm"));
    TOstrelDMForm* dm = OstrelDMForm;
    employeeCombo = newChoice();
    auto* row = new QHBoxLayout;
    addField(row, employeeCombo, QStringLiteral("员工姓名："));
    addDateRange(row, fromEdit, toEdit, QStringLiteral("统计日期："));
    row->addLayout(buttonRow(buttons), 1);

    auto* summaryBox = new QGroupBox(QStringLiteral("员工提成汇总"), this);
    summaryGrid = new DataGrid(QStringLiteral("员工提成汇总"), &dm->ADODS_ygtchz, {}, summaryBox);
    summaryGrid->setObjectName(QStringLiteral("summaryGrid"));
    (new QVBoxLayout(summaryBox))->addWidget(summaryGrid);
    auto* itemsBox = new QGroupBox(QStringLiteral("员工提成明细"), this);
    itemsGrid = new DataGrid(QStringLiteral("员工提成明细"), &dm->ADODS_ygtcmx, {}, itemsBox);
    itemsGrid->setObjectName(QStringLiteral("itemsGrid"));
    (new QVBoxLayout(itemsBox))->addWidget(itemsGrid);
    summaryBox->setFixedSize(300, 520);
    itemsBox->setFixedSize(640, 520);
    auto* grids = new QHBoxLayout;
    grids->addWidget(summaryBox);
    grids->addWidget(itemsBox);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row);
    col->addLayout(grids);

    connect(buttons.queryButton, &QPushButton::clicked, this, &TygtctjForm::queryClicked);
    // The click passes no employee along; showItems reads the name from the dataset's current row.
    connect(summaryGrid, &DataGrid::cellClicked, this, [this] { showItems(); });
    connect(buttons.printButton, &QPushButton::clicked, this, [this] {
        printReport(qv::stats::commissionReport(OstrelDMForm->ADODS_ygtchz, qv::stats::periodText(fromEdit->text(), toEdit->text())));
    });
    connect(buttons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(summaryGrid, QStringLiteral("员工提成统计表"), QStringLiteral("统计时间：") + qv::stats::periodText(fromEdit->text(), toEdit->text()),
                   {QStringLiteral("提成金额")});
    });
    finishSetup(false);
}

QList<qv::DataSet*> TygtctjForm::dataSets() const { return {&OstrelDMForm->ADODS_ygtchz, &OstrelDMForm->ADODS_ygtcmx}; }

void TygtctjForm::prime()
{
    run([this] {
        qv::ui::fillChoices(employeeCombo, QStringLiteral("所有员工"),
                            qv::stats::columnTexts(mainDb(), QStringLiteral("select [员工姓名] from [员工信息]")));
        // One transaction covers both deletes, so the two tables are emptied together.
        qv::Transaction t(mainDb());
        mainDb().exec(QStringLiteral("delete from [员工提成汇总]"));
        mainDb().exec(QStringLiteral("delete from [员工提成明细]"));
        t.commit();
    });
    fromEdit->setDate(qv::today());
    toEdit->setDate(qv::today());
    // Reopened after the deletes so that the grids show the emptied tables. Unlike in TspxftjForm,
    // no query runs on opening.
    qv::ui::reopen(OstrelDMForm->ADODS_ygtchz);
    qv::ui::reopen(OstrelDMForm->ADODS_ygtcmx);
}

bool TygtctjForm::queryClicked()
{
    qv::DataSet& summary = OstrelDMForm->ADODS_ygtchz;
    const auto p = qv::ui::readPeriod(fromEdit, toEdit, QStringLiteral("统计日期"));
    // Every employee is summed; the list only narrows what is shown.
    qv::ui::Conditions c;
    c.equals(QStringLiteral("员工姓名"), qv::ui::chosenValue(employeeCombo));
    if (!showWorkTable(summary, QStringLiteral("员工提成汇总"), p,
                       [](const qv::stats::Period& p) { qv::stats::rebuildCommissionSummary(mainDb(), p); }, c))
        return false;
    // Reached only after the summary was shown, since its current row picks the employee for the
    // items.
    return showItems();
}

bool TygtctjForm::showItems()
{
    qv::DataSet& summary = OstrelDMForm->ADODS_ygtchz;
    qv::DataSet& items = OstrelDMForm->ADODS_ygtcmx;
    // isOpen is tested first so that isEmpty and text are reached only on an open dataset. With no
    // row, for example when the period has no commission, the name is empty and the items are
    // still rebuilt with it.
    const QString employee = summary.isOpen() && !summary.isEmpty() ? summary.text(QStringLiteral("员工姓名")) : QString();
    // The dates are read again because a click on the summary arrives here without a period.
    const auto p = qv::ui::readPeriod(fromEdit, toEdit, QStringLiteral("统计日期"));
    if (!p) return false;
    return run([&] {
        qv::ui::BusyCursor busy;
        // Closed before its table is rewritten and opened afterwards, so the grid gets the new
        // rows; a rebuild that throws leaves it closed.
        items.close();
        qv::stats::rebuildCommissionItems(mainDb(), employee, *p);
        items.open();
    });
}
