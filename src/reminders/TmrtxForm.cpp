/*
 * Generates the day's reminders and shows them in a window with two lists and a blinking bell. A
 * DailyReminderRun does the work, either in one go (runAfterLogin) or in steps driven by the
 * SliceRunner (startAfterLogin). On the stepped path m_run holds the run while it reads, then
 * m_written holds the result until presentWritten takes it on a later turn of the event loop.
 * present opens the lists and decides whether the window appears at all; database errors in
 * generating or presenting go to fail.
 */
#include "reminders/TmrtxForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "reminders/due_dates.h"
#include "reminders/reminder_settings.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"
#include "widgets/slice_runner.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

TmrtxForm* mrtxForm = nullptr;

namespace {
// A small alarm bell for the blinking picture.
QPixmap bellPicture()
{
    QPixmap pm(96, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 90, 0), 3));
    p.setBrush(QColor(255, 200, 40));
    QPainterPath bell;
    bell.moveTo(20, 70);
    bell.cubicTo(28, 62, 26, 20, 48, 18);
    bell.cubicTo(70, 20, 68, 62, 76, 70);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(48, 77), 7, 7);
    p.drawEllipse(QPointF(48, 14), 4, 4);
    p.setPen(QPen(QColor(220, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. This
    // arc runs from 110 to 190 degrees, left of the bell; the next runs from -10 to 70, on its
    // right.
    p.drawArc(QRectF(4, 14, 24, 40), 110 * 16, 80 * 16);
    p.drawArc(QRectF(68, 14, 24, 40), -10 * 16, 80 * 16);
    return pm;
}
} // namespace

TmrtxForm::TmrtxForm(QWidget* parent) : QvDialog(QStringLiteral("每日提醒"), parent)
{
    setObjectName(QStringLiteral("mrtxForm"));
    auto* row = new QHBoxLayout(this);
    picture = new QLabel(this);
    picture->setPixmap(bellPicture());
    picture->setFixedSize(110, 110);
    picture->setAlignment(Qt::AlignCenter);
    picture->setAccessibleName(QStringLiteral("提醒"));
    auto* side = new QVBoxLayout;
    side->addWidget(picture);
    side->addStretch();
    row->addLayout(side);

    auto* col = new QVBoxLayout;
    pages = new QTabWidget(this);
    pages->setDocumentMode(true);
    // Tabs drawn as buttons.
    pages->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid rgb(120,120,120); border-radius: 3px; padding: 4px 14px; margin-right: 4px;"
        " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 rgb(250,250,250), stop:1 rgb(215,215,215)); }"
        "QTabBar::tab:selected { background: rgb(190,210,240); border-color: rgb(60,90,160); }"));
    dueGrid = new DataGrid(QStringLiteral("到期提醒"), &OstrelDMForm->ADOQ_mrdqtx, {}, pages);
    eventGrid = new DataGrid(QStringLiteral("事件提醒"), &OstrelDMForm->ADODS_mrtx, {}, pages);
    for (DataGrid* g : {dueGrid, eventGrid}) {
        g->horizontalHeader()->setStretchLastSection(true);
        // Columns fitted to the first page of rows: the day's list of a large shop has 100 000s.
        g->horizontalHeader()->setResizeContentsPrecision(64);
        g->setMinimumSize(520, 260);
    }
    pages->addTab(dueGrid, QStringLiteral("到期提醒"));
    pages->addTab(eventGrid, QStringLiteral("事件提醒"));
    col->addWidget(pages, 1);
    skippedLabel = new QLabel(this);
    skippedLabel->setWordWrap(true);
    skippedLabel->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    skippedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    skippedLabel->hide();
    col->addWidget(skippedLabel);
    auto* bottom = new QHBoxLayout;
    showAgainCheck = new QCheckBox(QStringLiteral("每次软件启动显示本窗口"), this);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setAutoDefault(false);
    bottom->addWidget(showAgainCheck);
    bottom->addStretch();
    bottom->addWidget(closeButton);
    col->addLayout(bottom);
    row->addLayout(col, 1);

    blinkTimer = new QTimer(this);
    blinkTimer->setInterval(600);
    connect(blinkTimer, &QTimer::timeout, this, [this] { picture->setVisible(!picture->isVisible()); });
    connect(closeButton, &QPushButton::clicked, this, &TmrtxForm::closeClicked);
    runner = new SliceRunner(this);
    finishSetup(false);
}

qv::DailyReminders TmrtxForm::runAfterLogin()
{
    // Ends a stepped reading first and drops its result, so that an earlier startAfterLogin cannot
    // bring up a second window afterwards.
    runner->cancel();
    m_run.reset();
    m_written.reset();
    try {
        qv::DailyReminderRun run(mainDb(), qv::today());
        // Inside the try block because present opens data sets too: a failure there is also shown
        // by fail and gives an empty result.
        return present(run.write());
    } catch (const qv::DbError& e) {
        fail(e);
        return {};
    }
}

void TmrtxForm::startAfterLogin()
{
    runner->cancel();
    m_run.reset();
    m_written.reset();
    try {
        m_run = std::make_unique<qv::DailyReminderRun>(mainDb(), qv::today());
    } catch (const qv::DbError& e) {
        fail(e);
        return;
    }
    // Steps of a few milliseconds whatever a row costs here (a server's rows cost more). No more
    // rows than 2 048: a step that ends a short stretch early is quick whatever its size, and must
    // not make the next, in a long stretch, that much longer.
    auto size = std::make_shared<StepSize>(2048, 128, 2048);
    // The step lambda shares ownership of size, so the object outlives this method and the same
    // one serves every step.
    runner->start(
        [this, size] {
            try {
                return size->run([this](int rows) { return m_run->step(rows); });
            } catch (const qv::DbError& e) {
                // fail has already cancelled the runner; the true returned next reports that there
                // is nothing more to read.
                fail(e);
                return true;
            }
        },
        [this] {
            // Moved into a local so that the run is released when this lambda returns, whether
            // write succeeds or throws, and m_run is empty from here on.
            const std::unique_ptr<qv::DailyReminderRun> run = std::move(m_run);
            qv::DailyReminders r;
            try {
                r = run->write();
            } catch (const qv::DbError& e) {
                fail(e);
                return;
            }
            // The window's lists are opened on the next turn: two shorter waits instead of one.
            m_written = r;
            // If cancelReading or finishNow empties m_written before this fires, presentWritten
            // finds nothing and returns.
            QTimer::singleShot(0, this, &TmrtxForm::presentWritten);
        });
}

// Calls presentWritten directly instead of waiting for the queued call, which then finds m_written
// empty and does nothing.
void TmrtxForm::finishNow()
{
    runner->finishNow();
    presentWritten();
}

void TmrtxForm::cancelReading()
{
    // The runner stops before m_run is freed, because its step lambda uses m_run.
    runner->cancel();
    m_written.reset();
    m_run.reset();  // its temporary table goes with it (or went with the closed connection)
}

// Between the last step and the window the runner may be idle while a result still waits in
// m_written, so both are checked.
bool TmrtxForm::busy() const { return runner->running() || m_written.has_value(); }

void TmrtxForm::presentWritten()
{
    if (!m_written) return;
    // Copied and cleared before present shows the window. A second call made while the window is
    // open then returns at once instead of presenting the same result again.
    const qv::DailyReminders r = *m_written;
    m_written.reset();
    try {
        present(r);
    } catch (const qv::DbError& e) {
        fail(e);
    }
}

void TmrtxForm::fail(const qv::DbError& e)
{
    runner->cancel();
    closeLists();
    // The program is closing (the database is closed): nothing to tell.
    if (mainDb().isOpen()) qv::ui::showError(e.text());
}

qv::DailyReminders TmrtxForm::present(const qv::DailyReminders& r)
{
    if (!r.generated) return r;
    TOstrelDMForm* dm = OstrelDMForm;
    // Closed and opened again so that the list shows the rows just written.
    dm->ADODS_mrtx.close();
    dm->ADODS_mrtx.open();
    qv::openTodayDueDates(dm->ADOQ_mrdqtx, qv::today());
    for (const QString& s : r.skipped) qWarning("每日提醒: %s", qPrintable(s));
    // One entry of any sort is enough: with both lists empty and a single skipped reminder, the
    // window still opens to show the red text.
    if (dm->ADODS_mrtx.isEmpty() && dm->ADOQ_mrdqtx.isEmpty() && r.skipped.isEmpty()) {
        // done normally closes the lists, but it does not run when the window is never shown.
        closeLists();
        return r;
    }
    skippedLabel->setText(r.skipped.isEmpty() ? QString()
                                              : QStringLiteral("以下事件提醒的格式不正确，未能提醒，请在事件提醒中改正：\n") + r.skipped.join(QLatin1Char('\n')));
    skippedLabel->setVisible(!r.skipped.isEmpty());
    for (DataGrid* g : {dueGrid, eventGrid}) {
        g->setTitlesCentred(true);
        g->resizeColumnsToContents();
    }
    showAgainCheck->setChecked(true);
    // Starts on the due dates if there are some, otherwise on the events, even when those are
    // empty too and only skipped reminders are reported.
    pages->setCurrentWidget(dm->ADOQ_mrdqtx.isEmpty() ? static_cast<QWidget*>(eventGrid) : dueGrid);
    showModal();
    return r;
}

// The check box is stored only here; closing the window another way goes straight to done and
// leaves the setting alone. If storing fails, the error is shown and the window closes all the
// same.
void TmrtxForm::closeClicked()
{
    try {
        qv::storeDailyReminders(mainDb(), showAgainCheck->isChecked());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    accept();
}

void TmrtxForm::showEvent(QShowEvent* e)
{
    QvDialog::showEvent(e);
    picture->show();
    blinkTimer->start();
}

void TmrtxForm::done(int r)
{
    blinkTimer->stop();
    // The timer may have stopped while the bell was hidden.
    picture->show();
    closeLists();
    QvDialog::done(r);
}

void TmrtxForm::closeLists()
{
    OstrelDMForm->ADODS_mrtx.close();
    OstrelDMForm->ADOQ_mrdqtx.close();
}
