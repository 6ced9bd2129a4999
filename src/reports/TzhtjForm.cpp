/*
 * Shows the bill lines and the recharges of one common period on two tabs. The radio buttons
 * decide the period: today, the month so far, or the two dates in the edits. countClicked turns
 * that choice into a period and queries both datasets with it, while print and export act on the
 * tab in front. The lines dataset is shared with TspxftjForm, so prime has to query again at each
 * opening.
 */
#include "reports/TzhtjForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TzhtjForm* zhtjForm = nullptr;

TzhtjForm::TzhtjForm(QWidget* parent) : StatsDialog(QStringLiteral("综合统计"), parent)
{
    setObjectName(QStringLiteral("zhtjForm"));
    TOstrelDMForm* dm = OstrelDMForm;
    todayRadio = new QRadioButton(QStringLiteral("当日数据"), this);
    monthRadio = new QRadioButton(QStringLiteral("当月数据"), this);
    rangeRadio = new QRadioButton(QStringLiteral("从"), this);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {todayRadio, monthRadio, rangeRadio}) group->addButton(r);
    fromEdit = new DateEdit(this);
    toEdit = new DateEdit(this);
    fromEdit->setAccessibleName(QStringLiteral("从"));
    toEdit->setAccessibleName(QStringLiteral("至"));
    for (DateEdit* e : {fromEdit, toEdit}) e->setFixedWidth(96);
    auto* row = new QHBoxLayout;
    row->addWidget(todayRadio);
    row->addWidget(monthRadio);
    row->addWidget(rangeRadio);
    row->addWidget(fromEdit);
    auto* until = new QLabel(QStringLiteral("至"), this);
    until->setBuddy(toEdit);
    row->addWidget(until);
    row->addWidget(toEdit);
    row->addLayout(buttonRow(buttons, QStringLiteral("统计")), 1);

    pagesTab = new QTabWidget(this);
    linesGrid = new DataGrid(QStringLiteral("消费记录"), &dm->ADOQ_spxfmx, {}, pagesTab);
    linesGrid->setObjectName(QStringLiteral("linesGrid"));
    rechargesGrid = new DataGrid(QStringLiteral("充值记录"), &dm->ADOQ_hycz, {}, pagesTab);
    rechargesGrid->setObjectName(QStringLiteral("rechargesGrid"));
    pagesTab->addTab(linesGrid, QStringLiteral("消费记录"));
    pagesTab->addTab(rechargesGrid, QStringLiteral("充值记录"));
    pagesTab->setFixedSize(960, 540);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row);
    col->addWidget(pagesTab);

    // A switch emits toggled from the button going off and from the one going on; choiceChanged
    // only reads the current state, so running twice does no harm.
    for (QRadioButton* r : {todayRadio, monthRadio, rangeRadio}) connect(r, &QRadioButton::toggled, this, &TzhtjForm::choiceChanged);
    connect(buttons.queryButton, &QPushButton::clicked, this, &TzhtjForm::countClicked);
    connect(buttons.printButton, &QPushButton::clicked, this, &TzhtjForm::printClicked);
    connect(buttons.exportButton, &QPushButton::clicked, this, &TzhtjForm::exportClicked);
    finishSetup(false);
}

QList<qv::DataSet*> TzhtjForm::dataSets() const { return {&OstrelDMForm->ADOQ_spxfmx, &OstrelDMForm->ADOQ_hycz}; }

void TzhtjForm::choiceChanged()
{
    fromEdit->setEnabled(rangeRadio->isChecked());
    toEdit->setEnabled(rangeRadio->isChecked());
}

void TzhtjForm::prime()
{
    todayRadio->setChecked(true);
    fromEdit->setDate(qv::today());
    toEdit->setDate(qv::today());
    // Called directly because setChecked emits nothing when todayRadio is already checked.
    choiceChanged();
    countClicked();
    pagesTab->setCurrentIndex(0);
}

std::optional<qv::stats::Period> TzhtjForm::chosenPeriod()
{
    const QDate today = qv::today();
    if (todayRadio->isChecked()) return qv::stats::Period{today, today};
    // The month ends today, not on its last day: on 15 March the period is 1 to 15 March, and on
    // the 1st both ends are the same day.
    if (monthRadio->isChecked()) return qv::stats::Period{QDate(today.year(), today.month(), 1), today};
    return qv::ui::readPeriod(fromEdit, toEdit, QStringLiteral("统计日期"));
}

// Tests the radio buttons in the same way as chosenPeriod, and the two must be changed together.
// Today gives a single date instead of a range.
QString TzhtjForm::periodText() const
{
    const QDate today = qv::today();
    if (todayRadio->isChecked()) return qv::showDate(today);
    // The qv::stats prefix is needed, as the bare name would find this member function, which
    // takes no arguments.
    if (monthRadio->isChecked()) return qv::stats::periodText(qv::showDate(QDate(today.year(), today.month(), 1)), qv::showDate(today));
    return qv::stats::periodText(fromEdit->text(), toEdit->text());
}

bool TzhtjForm::countClicked()
{
    const auto p = chosenPeriod();
    if (!p) {
        // Without a period both datasets are closed, so rows of an earlier count do not stay on
        // display.
        for (qv::DataSet* ds : dataSets()) ds->close();
        return false;
    }
    const qv::ui::Conditions none;
    // The recharges are queried only if the lines query succeeded, and both get the same p, which
    // keeps the tabs on one period.
    return queryPeriod(OstrelDMForm->ADOQ_spxfmx, p->dateTimeParams(), none) && queryPeriod(OstrelDMForm->ADOQ_hycz, p->dateTimeParams(), none);
}

void TzhtjForm::printClicked()
{
    // Index 0 is the lines tab because the constructor adds it first; a new tab order has to be
    // carried over here and into exportClicked.
    if (pagesTab->currentIndex() == 0) printReport(qv::stats::goodsLinesReport(OstrelDMForm->ADOQ_spxfmx, periodText()));
    else printReport(qv::stats::rechargeReport(OstrelDMForm->ADOQ_hycz, periodText()));
}

void TzhtjForm::exportClicked()
{
    if (pagesTab->currentIndex() == 0)
        exportGrid(linesGrid, QStringLiteral("商品消费明细表"), QStringLiteral("统计时间：") + periodText(),
                   {QStringLiteral("数量"), QStringLiteral("折后金额")});
    else
        exportGrid(rechargesGrid, QStringLiteral("会员充值统计表"), QStringLiteral("充值时间：") + periodText(),
                   {QStringLiteral("交费金额"), QStringLiteral("优惠金额")});
}
