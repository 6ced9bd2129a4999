/*
 * Runs one statistics window whose captions, data set, report builder and export columns all come
 * from the Setup it is given. The date edits and the card text are turned into a period and a
 * condition, which go to queryPeriod with the data set, and the grid, the printout and the export
 * draw on that same data set. The dialog keeps a copy of Setup but only a pointer to the data set,
 * which must outlive it.
 */
#include "reports/period_list_ui.h"

#include "data/clock.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PeriodListDialog::PeriodListDialog(const Setup& setup, QWidget* parent) : StatsDialog(setup.title, parent), m_setup(setup)
{
    setObjectName(setup.objectName);
    cardEdit = newTextFilter();
    auto* row = new QHBoxLayout;
    addField(row, cardEdit, QStringLiteral("会员卡号："));
    addDateRange(row, fromEdit, toEdit, setup.dateCaption);
    row->addLayout(buttonRow(buttons), 1);
    listGrid = new DataGrid(setup.title, setup.dataSet, {}, this);
    listGrid->setObjectName(QStringLiteral("listGrid"));
    listGrid->setFixedSize(900, 520);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row);
    col->addWidget(listGrid, 1);
    connect(buttons.queryButton, &QPushButton::clicked, this, &PeriodListDialog::queryClicked);
    connect(buttons.printButton, &QPushButton::clicked, this, &PeriodListDialog::printClicked);
    connect(buttons.exportButton, &QPushButton::clicked, this, &PeriodListDialog::exportClicked);
    finishSetup(false);
}

void PeriodListDialog::prime()
{
    fromEdit->setDate(qv::today());
    toEdit->setDate(qv::today());
    cardEdit->clear();
    queryClicked();
}

QString PeriodListDialog::period() const { return qv::stats::periodText(fromEdit->text(), toEdit->text()); }

bool PeriodListDialog::queryClicked()
{
    QString caption = m_setup.dateCaption;
    // The caption loses its full-width colon before readPeriod gets it, so 充值日期： is passed on as
    // 充值日期.
    caption.remove(QStringLiteral("："));
    const auto p = qv::ui::readPeriod(fromEdit, toEdit, caption);
    // Without a period nothing is queried and the caller gets false.
    if (!p) return false;
    qv::ui::Conditions c;
    c.containsInEither(QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), cardEdit->text());
    // A date-and-time column is bounded from the start of the first day to the end of the last; a
    // bare date column is compared with plain dates.
    return queryPeriod(*m_setup.dataSet, m_setup.dateTimeColumn ? p->dateTimeParams() : p->dateParams(), c);
}

void PeriodListDialog::printClicked() { printReport(m_setup.report(*m_setup.dataSet, period())); }

void PeriodListDialog::exportClicked()
{
    exportGrid(listGrid, m_setup.exportTitle, m_setup.reportPrefix + period(), m_setup.sumColumns);
}
