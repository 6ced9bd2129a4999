/*
 * Shows the members on two tabs: a list that can be filtered, printed and exported, and a bar
 * chart of how many members fall into each group. The list puts conditions on a data set that is
 * already open, while the chart gets its counts from the main database, so the filters of the list
 * do not narrow the chart. prime opens the data set and has to run before a query, which does
 * nothing on a closed one. The chart's axes are made once; its bars are replaced by each count and
 * taken away on leaving.
 */
#include "reports/ThyqktjForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/progress_window.h"
#include "widgets/messages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

ThyqktjForm* hyqktjForm = nullptr;

namespace {
// A colour of its own for every bar: hues spread around the wheel.
QColor barColour(int i) { return QColor::fromHsv((i * 67 + 200) % 360, 170, 225); }
} // namespace

ThyqktjForm::ThyqktjForm(QWidget* parent) : StatsDialog(QStringLiteral("会员情况统计"), parent)
{
    setObjectName(QStringLiteral("hyqktjForm"));
    pagesTab = new QTabWidget(this);

    auto* listPage = new QWidget(pagesTab);
    levelCombo = newChoice();
    modeCombo = newChoice();
    cardEdit = newTextFilter();
    nameEdit = newTextFilter();
    auto* row1 = new QHBoxLayout;
    addField(row1, levelCombo, QStringLiteral("会员等级："));
    addDateRange(row1, joinFromEdit, joinToEdit, QStringLiteral("加入时间："));
    addField(row1, cardEdit, QStringLiteral("会员卡号："));
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    addField(row2, modeCombo, QStringLiteral("优惠方式："));
    addField(row2, nameEdit, QStringLiteral("会员姓名："));
    row2->addLayout(buttonRow(listButtons), 1);
    membersGrid = new DataGrid(QStringLiteral("会员情况"), &OstrelDMForm->ADODS_hyqktj, {}, listPage);
    membersGrid->setObjectName(QStringLiteral("membersGrid"));
    auto* listCol = new QVBoxLayout(listPage);
    listCol->addLayout(row1);
    listCol->addLayout(row2);
    listCol->addWidget(membersGrid, 1);
    pagesTab->addTab(listPage, QStringLiteral("表格显示"));

    auto* chartPage = new QWidget(pagesTab);
    chartCombo = new QComboBox(chartPage);
    // countClicked casts the chosen index straight to MemberGrouping, so these texts must stand in
    // the order of that enumeration.
    chartCombo->addItems(qv::stats::memberGroupingTexts());
    chartCombo->setAccessibleName(QStringLiteral("显示内容："));
    countButton = new QPushButton(QStringLiteral("统计"), chartPage);
    savePictureButton = new QPushButton(QStringLiteral("导出图片"), chartPage);
    chartExitButton = new QPushButton(QStringLiteral("退出"), chartPage);
    auto* chartRow = new QHBoxLayout;
    auto* chartCaption = new QLabel(QStringLiteral("按图表显示会员情况    显示内容："), chartPage);
    chartCaption->setBuddy(chartCombo);
    chartRow->addWidget(chartCaption);
    chartRow->addWidget(chartCombo);
    chartRow->addStretch();
    for (QPushButton* b : {countButton, savePictureButton, chartExitButton}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setMinimumWidth(64);
        chartRow->addWidget(b);
    }
    auto* c = new QChart;
    c->setTitle(QStringLiteral("会员情况统计"));
    QFont tf = c->titleFont();
    tf.setPointSize(14);
    tf.setBold(true);
    c->setTitleFont(tf);
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    // The axes stay; each count replaces the series and the groups along the bottom.
    m_groupAxis = new QBarCategoryAxis(c);
    m_countAxis = new QValueAxis(c);
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    m_countAxis->setTitleText(QStringLiteral("人数"));
    c->addAxis(m_groupAxis, Qt::AlignBottom);
    c->addAxis(m_countAxis, Qt::AlignLeft);
    chartView = new QChartView(c, chartPage);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setAccessibleName(QStringLiteral("会员情况统计图"));
    chartView->setRenderHint(QPainter::Antialiasing);
    auto* chartCol = new QVBoxLayout(chartPage);
    chartCol->addLayout(chartRow);
    // Many groups (birth years) make the chart wider than the page: it then scrolls sideways.
    m_chartScroll = new QScrollArea(chartPage);
    // The chart view fills the scroll area but is not squeezed below its minimum width.
    // fitGroupLabels relies on this: raising that minimum is what makes the page scroll.
    m_chartScroll->setWidgetResizable(true);
    m_chartScroll->setFrameShape(QFrame::NoFrame);
    m_chartScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartScroll->setWidget(chartView);
    chartCol->addWidget(m_chartScroll, 1);
    pagesTab->addTab(chartPage, QStringLiteral("图表显示"));

    auto* col = new QVBoxLayout(this);
    col->addWidget(pagesTab);
    pagesTab->setFixedSize(1000, 600);

    connect(listButtons.queryButton, &QPushButton::clicked, this, &ThyqktjForm::queryClicked);
    connect(listButtons.printButton, &QPushButton::clicked, this, &ThyqktjForm::printClicked);
    connect(listButtons.exportButton, &QPushButton::clicked, this, &ThyqktjForm::exportClicked);
    connect(countButton, &QPushButton::clicked, this, &ThyqktjForm::countClicked);
    connect(savePictureButton, &QPushButton::clicked, this, &ThyqktjForm::savePictureClicked);
    // Leaves through reject, so that the bars are cleared on the way out.
    connect(chartExitButton, &QPushButton::clicked, this, &ThyqktjForm::reject);
    finishSetup(false);
}

QChart* ThyqktjForm::chart() const { return chartView->chart(); }

void ThyqktjForm::reject()
{
    clearChart();
    StatsDialog::reject();
}

QList<qv::DataSet*> ThyqktjForm::dataSets() const { return {&OstrelDMForm->ADODS_hyqktj, &OstrelDMForm->ADODS_csrqtj}; }

// Brings the window to its starting state: choices read afresh, filters blank, no bars, the list
// reopened and the first tab in front.
void ThyqktjForm::prime()
{
    run([this] {
        qv::ui::fillChoices(levelCombo, QStringLiteral("所有名称"),
                            qv::stats::columnTexts(mainDb(), QStringLiteral("select [会员卡等级] from [储值卡等级]")));
        qv::ui::fillChoices(modeCombo, QStringLiteral("所有类型"),
                            qv::stats::columnTexts(mainDb(), QStringLiteral("select [优惠名称] from [优惠方式]")));
    });
    for (QLineEdit* e : {static_cast<QLineEdit*>(joinFromEdit), static_cast<QLineEdit*>(joinToEdit), cardEdit, nameEdit}) e->clear();
    // With nothing chosen the count button has no effect until the operator picks a grouping.
    chartCombo->setCurrentIndex(-1);
    clearChart();
    qv::ui::reopen(OstrelDMForm->ADODS_hyqktj);
    // Taken straight after reopening, because a later row count may be that of a narrowed list.
    m_members = OstrelDMForm->ADODS_hyqktj.recordCount();
    pagesTab->setCurrentIndex(0);
}

// Builds the conditions from the filter boxes and applies them to the open list. A blank date
// leaves that end of the range open; a date that cannot be read stops the query before the list is
// touched and puts the cursor in its box.
void ThyqktjForm::queryClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyqktj;
    if (!ds.isOpen()) return;
    std::optional<QDate> from, to;
    for (DateEdit* e : {joinFromEdit, joinToEdit}) {
        if (e->isBlank()) continue;
        if (!e->date()) {
            qv::ui::showError(qv::notADate(QStringLiteral("加入时间")));
            e->setFocus();
            return;
        }
        (e == joinFromEdit ? from : to) = e->date();
    }
    qv::ui::Conditions c;
    if (from || to) {
        // The outer function gets the column names and finds the date column once; the test it
        // returns then runs on each row. The dates are captured by value, so the test does not
        // depend on this method's variables.
        c.add(qv::RowFilter::custom([from, to](const QStringList& cols) -> qv::RowFilter::Test {
            const int i = cols.indexOf(QStringLiteral("加入日期"));
            return [i, from, to](const QVector<QVariant>& row) {
                const QDate d = i >= 0 ? qv::dateOf(row.at(i)) : QDate();
                // Members without a usable join date drop out as soon as either end is given. With
                // both ends blank this condition is not added, and they stay in the list.
                if (!d.isValid()) return false;
                // Both ends belong to the range: the same day in both boxes keeps the members who
                // joined on that day.
                return (!from || d >= *from) && (!to || d <= *to);
            };
        }));
    }
    c.equals(QStringLiteral("会员卡等级"), qv::ui::chosenValue(levelCombo));
    c.equals(QStringLiteral("优惠方式"), qv::ui::chosenValue(modeCombo));
    c.contains(QStringLiteral("会员卡号"), cardEdit->text());
    c.contains(QStringLiteral("会员姓名"), nameEdit->text());
    // The conditions are tested on every member: seconds on a large file.
    ProgressWindow::runBlocking(QStringLiteral("查询"), QStringLiteral("正在查询，请稍候......"), std::max(m_members, ds.recordCount()) > 20000,
                                [&] { c.applyTo(ds); });
}

void ThyqktjForm::printClicked() { printReport(qv::stats::memberReport(OstrelDMForm->ADODS_hyqktj)); }

void ThyqktjForm::exportClicked()
{
    exportGrid(membersGrid, QStringLiteral("会员情况统计"), QString(),
               {QStringLiteral("会员积分"), QStringLiteral("累计消费"), QStringLiteral("卡内余额"), QStringLiteral("剩余次数")});
}

void ThyqktjForm::clearChart()
{
    // A count with many groups may have widened the chart; without this reset the empty chart
    // would go on scrolling.
    chartView->setMinimumWidth(0);
    chart()->removeAllSeries();
    m_groupAxis->clear();
    m_countAxis->setRange(0, 1);
}

void ThyqktjForm::countClicked()
{
    const int choice = chartCombo->currentIndex();
    if (choice < 0) return;
    QVector<QPair<QString, int>> counts;
    bool stopped = false;
    // The counts are collected before the chart is touched, so both a failed run and a stopped one
    // leave the earlier bars standing.
    if (!run([&] {
            qv::ui::BusyCursor busy;
            // Every member is counted: a second on a large file, with the progress window.
            stopped = !rebuildWithProgress([&] { counts = qv::stats::memberCounts(mainDb(), qv::stats::MemberGrouping(choice)); });
        }))
        return;
    if (stopped) return;  // the chart stays as it was
    chart()->removeAllSeries();
    // append adds to the categories already there, so the groups of the last count have to go
    // first.
    m_groupAxis->clear();
    // One set per group, each with its count in its own category only: every bar its own colour.
    auto* series = new QStackedBarSeries;
    QStringList labels;
    int most = 0;
    // Counts of 5, 8 and 2 give the sets 5,0,0 and 0,8,0 and 0,0,2. Because the series is stacked,
    // the zeros add no height and each bar stands at its own count, in the full width of its
    // group.
    for (int i = 0; i < counts.size(); ++i) {
        auto* set = new QBarSet(counts[i].first);
        for (int k = 0; k < counts.size(); ++k) *set << (k == i ? counts[i].second : 0);
        set->setColor(barColour(i));
        set->setBorderColor(barColour(i).darker(130));
        set->setLabelColor(Qt::black);
        series->append(set);
        labels << counts[i].first;
        most = qMax(most, counts[i].second);
    }
    series->setBarWidth(0.6);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart()->addSeries(series);
    m_groupAxis->append(labels);
    fitGroupLabels(labels);
    // The extra 15 % leaves room for the number above the tallest bar: a count of 40 gives an axis
    // up to 46. With no members at all the axis runs to 1, since a range from 0 to 0 could not be
    // drawn.
    m_countAxis->setRange(0, most > 0 ? most * 1.15 : 1);
    // A series can be attached to an axis only after it has been added to the chart, so this
    // follows addSeries.
    series->attachAxis(m_groupAxis);
    series->attachAxis(m_countAxis);
    chart()->setTitle(chartCombo->currentText());
}

void ThyqktjForm::fitGroupLabels(const QStringList& labels)
{
    // Each label stays whole: side by side while every group has room for its widest label,
    // otherwise upright, with the chart as wide as the groups need (the page then scrolls).
    const QFontMetrics fm(m_groupAxis->labelsFont());
    int widest = 0;
    for (const QString& l : labels) widest = qMax(widest, fm.horizontalAdvance(l));
    constexpr int kAround = 150;  // the count axis, the margins and the padding of the groups
    constexpr int kPadding = 14;
    const int n = int(qMax<qsizetype>(1, labels.size()));
    const int available = m_chartScroll->viewport()->width();
    // With a widest label of 60 and 960 to fill, 10 groups need 74 * 10 + 150 = 890 and stay side
    // by side, while 20 need 1630 and are turned upright.
    if ((widest + kPadding) * n + kAround <= available) {
        m_groupAxis->setLabelsAngle(0);
        chartView->setMinimumWidth(0);
    } else {
        m_groupAxis->setLabelsAngle(-90);
        // An upright label takes only the height of the font in width. At a height of 16, 40
        // groups need 30 * 40 + 150 = 1350 and the page scrolls; 20 need 750, so the chart keeps
        // the 960 available.
        chartView->setMinimumWidth(qMax(available, (fm.height() + kPadding) * n + kAround));
    }
}

bool ThyqktjForm::saveChartPicture(const QString& path)
{
    // The chart view is grabbed and not the scroll area around it, so the picture also holds the
    // groups scrolled out of sight.
    if (!chartView->grab().save(path, "PNG")) {
        qv::ui::showError(QStringLiteral("无法写入文件“%1”！").arg(path));
        return false;
    }
    return true;
}

void ThyqktjForm::savePictureClicked()
{
    const QString path = qv::ui::askSavePath(this, QStringLiteral("导出图片"), QStringLiteral("savePictureDialog"),
                                             QStringLiteral("PNG图片 (*.png)"), QStringLiteral("png"), chart()->title());
    if (path.isEmpty()) return;
    if (saveChartPicture(path)) qv::ui::showSuccess(QStringLiteral("已导出图片：") + QDir::toNativeSeparators(path));
}
