/*
 * Shows the rows of 临时事件提醒 in a grid and starts searching, adding, changing, deleting and
 * filtering by period. Data goes one way: the list is rebuilt in the table first, then showList
 * reopens the shared data set ADODS_tmpsjtx on it. Today's list is built either at once through
 * fill or in steps by the runner, with m_scan and m_written holding the progress between steps.
 * fill stops such a run before it rebuilds, so the two do not write the same table in turns.
 * m_mode remembers which list a refresh must build again.
 */
#include "reminders/event_reminders_page.h"

#include "data/OstrelDM.h"
#include <QHeaderView>
#include "data/clock.h"
#include "data/values.h"
#include "reminders/TtxnrForm.h"
#include "reminders/TtxnrglForm.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/flow_layout.h"
#include "widgets/messages.h"
#include "widgets/slice_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// Null until the constructor sets it.
EventRemindersPage* eventRemindersPage = nullptr;

namespace {
QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setMinimumWidth(90);
    return b;
}
} // namespace

EventRemindersPage::EventRemindersPage(QWidget* parent) : MainPage(QStringLiteral("事件提醒"), parent)
{
    setObjectName(QStringLiteral("eventRemindersPage"));
    eventRemindersPage = this;
    auto* col = new QVBoxLayout(this);
    auto* top = new FlowLayout;
    searchEdit = new QLineEdit(this);
    searchEdit->setMinimumWidth(160);
    qv::ui::registerInputMethodField(searchEdit);
    searchButton = button(QStringLiteral("查询"), this);
    allButton = button(QStringLiteral("全部"), this);
    addButton = button(QStringLiteral("添加提醒内容"), this);
    changeButton = button(QStringLiteral("修改提醒内容"), this);
    deleteButton = button(QStringLiteral("删除提醒内容"), this);
    filterButton = button(QStringLiteral("提醒内容过滤"), this);
    top->addCaptioned(qv::ui::captionFor(searchEdit, QStringLiteral("输入会员卡号或姓名："), this), searchEdit);
    top->addWidget(searchButton);
    top->addWidget(allButton);
    top->addSpacing(20);
    for (QPushButton* b : {addButton, changeButton, deleteButton, filterButton}) top->addWidget(b);
    col->addLayout(top);
    remindersGrid = new DataGrid(QStringLiteral("事件提醒"), &OstrelDMForm->ADODS_tmpsjtx, {QStringLiteral("编号"), QStringLiteral("提醒格式")}, this);
    // Today's list of a large shop has thousands of rows: read a page at a time as they are shown,
    // the columns fitted to the first ones.
    OstrelDMForm->ADODS_tmpsjtx.setWindowed(true);
    // Fitting the columns looks at about 64 rows; measuring every row would make the windowed data
    // set read all its pages.
    remindersGrid->horizontalHeader()->setResizeContentsPrecision(64);
    col->addWidget(remindersGrid, 1);

    connect(searchButton, &QPushButton::clicked, this, &EventRemindersPage::searchClicked);
    connect(allButton, &QPushButton::clicked, this, &EventRemindersPage::allClicked);
    connect(addButton, &QPushButton::clicked, this, &EventRemindersPage::addClicked);
    connect(changeButton, &QPushButton::clicked, this, &EventRemindersPage::changeClicked);
    connect(deleteButton, &QPushButton::clicked, this, &EventRemindersPage::deleteClicked);
    connect(filterButton, &QPushButton::clicked, this, &EventRemindersPage::filterClicked);
    // The clicked row is not passed on: changeClicked takes the data set's current record.
    connect(remindersGrid, &DataGrid::rowDoubleClicked, this, [this] { changeClicked(); });
    runner = new SliceRunner(this);
    runner->setBackground(true);  // completed when the page is shown
}

bool EventRemindersPage::fill(qv::EventListMode mode)
{
    // The runner must stop before the scan goes, because its steps dereference m_scan.
    runner->cancel();
    m_scan.reset();
    try {
        qv::fillEventList(mainDb(), mode, qv::today());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    // Set only after success, so a failed rebuild leaves the mode of the list still in the table.
    m_mode = mode;
    showList();
    return true;
}

void EventRemindersPage::showList()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpsjtx;
    try {
        // Reopening makes the data set read the rebuilt table; clearing the filter keeps an
        // earlier search from hiding new rows.
        ds.close();
        ds.clearFilter();
        ds.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    remindersGrid->resizeColumnsToContents();
}

void EventRemindersPage::openLists()
{
    fill(qv::EventListMode::Today);
    searchEdit->clear();
}

void EventRemindersPage::openListsSoon()
{
    searchEdit->clear();
    try {
        // If the settings cannot be read, the runner is not started and the grid stays as it is.
        m_scan = std::make_unique<qv::DueEventScan>(qv::today(), qv::loadBirthdaySettings(mainDb()));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    const auto failed = [this](const qv::DbError& e) {
        runner->cancel();
        m_scan.reset();
        qv::ui::showError(e.text());
    };
    // writeTodayListPiece takes 0 as the sign to check the settings and empty the list, so each
    // run must start from it.
    m_written = 0;
    // Shared, because the step function holds it and runs after this method has returned.
    auto size = std::make_shared<StepSize>(1024, 128, 2048);  // as the day's reminders' steps
    runner->start(
        [this, failed, size] {
            try {
                // The reading, then the list written a piece at a time.
                if (!m_scan->done()) {
                    // The result of step is not needed: the next call asks done() and then turns
                    // to writing.
                    size->run([this](int rows) { return m_scan->step(mainDb(), rows); });
                    return false;
                }
                return qv::writeTodayListPiece(mainDb(), *m_scan, &m_written, 200);
            } catch (const qv::DbError& e) {
                failed(e);
                // True ends the steps. failed has already dropped m_scan, by which the closing
                // function knows not to show a list.
                return true;
            }
        },
        [this] {
            if (!m_scan) return;  // failed
            m_scan.reset();
            // Set only now, so until the list is whole a refresh still rebuilds the earlier mode.
            m_mode = qv::EventListMode::Today;
            showList();
        });
}

void EventRemindersPage::finishLists() { runner->finishNow(); }

void EventRemindersPage::refreshList() { fill(m_mode); }

void EventRemindersPage::searchClicked()
{
    // Searches today's list even when all reminders were shown. The filter must be set after fill,
    // since showList clears it; an empty search text leaves the whole list.
    if (!fill(qv::EventListMode::Today)) return;
    const QString text = qv::trimmed(searchEdit->text());
    if (!text.isEmpty()) OstrelDMForm->ADODS_tmpsjtx.setFilter(qv::RowFilter::cardOrName(text));
}

void EventRemindersPage::allClicked() { fill(qv::EventListMode::All); }

// Guards changing and deleting, which read 编号 from the current record.
bool EventRemindersPage::hasRows() const
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_tmpsjtx;
    return ds.isOpen() && !ds.isEmpty();
}

void EventRemindersPage::addClicked()
{
    txnrForm->prepareAdd(m_mode);
    txnrForm->showModal();
}

void EventRemindersPage::changeClicked()
{
    if (!hasRows()) return;
    // False from prepareChange keeps the window closed.
    if (!txnrForm->prepareChange(OstrelDMForm->ADODS_tmpsjtx.toInt(QStringLiteral("编号")), qv::ReminderCaller::EventPage, m_mode)) return;
    txnrForm->showModal();
}

void EventRemindersPage::deleteClicked()
{
    if (!hasRows()) return;
    if (!qv::ui::confirmDelete()) return;
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpsjtx;
    try {
        // The row leaves 临时事件提醒 as well, so a requery is enough and the list, possibly one of a
        // period, is not rebuilt.
        qv::deleteEventReminder(mainDb(), ds.toInt(QStringLiteral("编号")));
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

// Uses showList and not fill, which would replace the period's rows with those of m_mode. For the
// same reason a later refreshList brings back today's or the full list, not the period.
void EventRemindersPage::filterClicked()
{
    txnrglForm->prepare();
    // 确定 rebuilds the list for the period; the list mode stays.
    if (txnrglForm->showModal() == QDialog::Accepted) showList();
}
