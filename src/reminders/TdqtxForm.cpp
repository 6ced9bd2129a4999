/*
 * Shows the due dates of a period in a grid, optionally narrowed to one member, and previews them
 * as a report. The grid, the filter and the report all work on the shared data set ADOQ_dqtx,
 * which openPeriod fills and done releases. A caller runs prepare before showing the dialog, so
 * that it starts on today's list.
 */
#include "reminders/TdqtxForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "reminders/TdqtxreportForm.h"
#include "reminders/due_dates.h"
#include "widgets/data_grid.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdqtxForm* dqtxForm = nullptr;

TdqtxForm::TdqtxForm(QWidget* parent) : QvDialog(QStringLiteral("到期提醒查看"), parent)
{
    setObjectName(QStringLiteral("dqtxForm"));
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    todayRadio = new QRadioButton(QStringLiteral("当天到期提醒"), this);
    queryRadio = new QRadioButton(QStringLiteral("查询"), this);
    daysEdit = new QLineEdit(this);
    daysEdit->setFixedWidth(50);
    daysEdit->setAlignment(Qt::AlignRight);
    daysEdit->setAccessibleName(QStringLiteral("天内到期的提醒"));
    qv::ui::installKeyFilter(daysEdit, qv::ui::KeyFilter::Whole);
    searchEdit = new QLineEdit(this);
    searchEdit->setMinimumWidth(140);
    qv::ui::registerInputMethodField(searchEdit);
    viewButton = new QPushButton(QStringLiteral("查看"), this);
    printButton = new QPushButton(QStringLiteral("打印"), this);
    // Auto-default buttons in a dialog react to Enter pressed in an edit field; switching this off
    // keeps Enter from triggering them.
    for (QPushButton* b : {viewButton, printButton}) b->setAutoDefault(false);
    top->addWidget(todayRadio);
    top->addSpacing(12);
    top->addWidget(queryRadio);
    top->addWidget(daysEdit);
    auto* days = new QLabel(QStringLiteral("天内到期的提醒"), this);
    days->setBuddy(daysEdit);
    top->addWidget(days);
    top->addSpacing(12);
    top->addWidget(qv::ui::captionFor(searchEdit, QStringLiteral("会员卡号或会员姓名："), this));
    top->addWidget(searchEdit);
    top->addWidget(viewButton);
    top->addWidget(printButton);
    top->addStretch();
    col->addLayout(top);
    dueGrid = new DataGrid(QStringLiteral("到期提醒"), &OstrelDMForm->ADOQ_dqtx, {}, this);
    dueGrid->horizontalHeader()->setStretchLastSection(true);
    dueGrid->setMinimumSize(800, 380);
    col->addWidget(dueGrid, 1);

    connect(todayRadio, &QRadioButton::clicked, this, &TdqtxForm::todayClicked);
    connect(queryRadio, &QRadioButton::clicked, this, &TdqtxForm::queryClicked);
    connect(viewButton, &QPushButton::clicked, this, &TdqtxForm::viewClicked);
    connect(printButton, &QPushButton::clicked, this, &TdqtxForm::printClicked);
    finishSetup(false);
}

bool TdqtxForm::openPeriod(int days)
{
    // Read once so that both ends of the period rest on the same day; 0 days makes the start and
    // the end equal.
    const QDate today = qv::today();
    try {
        qv::openPeriodDueDates(OstrelDMForm->ADOQ_dqtx, today, today.addDays(days));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    dueGrid->setTitlesCentred(true);
    // Done after opening, because the widths are fitted to the rows now loaded.
    dueGrid->resizeColumnsToContents();
    return true;
}

void TdqtxForm::prepare()
{
    todayRadio->setChecked(true);
    // Called by hand because setChecked does not emit clicked, so the days box would otherwise
    // keep its last text and state.
    todayClicked();
    searchEdit->clear();
    openPeriod(0);
}

void TdqtxForm::todayClicked()
{
    daysEdit->setText(QStringLiteral("0"));
    daysEdit->setEnabled(false);
}

void TdqtxForm::queryClicked() { daysEdit->setEnabled(true); }

void TdqtxForm::viewClicked()
{
    // An empty box counts as 0 days, and the 0 is written back so the operator sees what was used.
    if (qv::trimmed(daysEdit->text()).isEmpty()) daysEdit->setText(QStringLiteral("0"));
    const auto days = qv::parseWhole(daysEdit->text());
    if (!days || *days < 0) {
        qv::ui::showError(qv::mustBeWhole(QStringLiteral("天数")));
        daysEdit->setFocus();
        daysEdit->selectAll();
        return;
    }
    // The period is opened before the search is applied, so the filter works on the fresh rows;
    // after a database error the search is skipped.
    if (!openPeriod(*days)) return;
    const QString text = qv::trimmed(searchEdit->text());
    if (!text.isEmpty()) OstrelDMForm->ADOQ_dqtx.setFilter(qv::RowFilter::cardOrName(text));
}

void TdqtxForm::printClicked()
{
    TdqtxreportForm(OstrelDMForm->ADOQ_dqtx, qv::now()).preview(this);
}

void TdqtxForm::done(int r)
{
    // Accepting and rejecting a dialog both pass through done, so the shared data set loses its
    // filter and is closed either way.
    OstrelDMForm->ADOQ_dqtx.clearFilter();
    OstrelDMForm->ADOQ_dqtx.close();
    QvDialog::done(r);
}
