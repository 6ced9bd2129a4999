#include "widgets/progress_window.h"

#include "widgets/slice_runner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <thread>

namespace {
int defaultDelay = 300;
}

void ProgressWindow::setDefaultDelay(int ms) { defaultDelay = ms; }

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setStyleSheet(QStringLiteral("ProgressWindow { background: rgb(240,248,255); border: 2px solid rgb(70,110,160); }"));
    captionLabel = new QLabel(this);
    captionLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(40,70,120);"));
    textLabel = new QLabel(this);
    bar = new QProgressBar(this);
    bar->setRange(0, 0);  // moves while the work runs, until the step says how far it is
    bar->setTextVisible(false);
    bar->setFixedHeight(14);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setAutoDefault(false);
    cancelButton->hide();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 12, 18, 16);
    l->addWidget(captionLabel);
    l->addWidget(textLabel);
    l->addWidget(bar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancelButton);
    l->addLayout(row);
    setMinimumWidth(300);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        m_progress.requestCancel();
        if (m_cancelAction) m_cancelAction();
        cancelButton->setEnabled(false);
        textLabel->setText(QStringLiteral("正在取消，请稍候......"));
    });
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &ProgressWindow::showNow);
    m_refreshTimer.setInterval(100);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ProgressWindow::refresh);
}

ProgressWindow::~ProgressWindow() { m_running = false; }

void ProgressWindow::begin(const QString& caption, const QString& text, bool cancellable, int delayMs)
{
    m_progress.reset();
    m_cancelAction = {};
    m_cancellable = cancellable;
    m_running = true;
    setWindowTitle(caption);
    captionLabel->setText(caption);
    textLabel->setText(text);
    bar->setRange(0, 0);
    cancelButton->setVisible(cancellable);
    cancelButton->setEnabled(true);
    placeAboveOwner();
    m_sinceEvents.start();
    m_refreshTimer.start();
    if (delayMs < 0) delayMs = defaultDelay;
    if (delayMs == 0) showNow();
    else m_showTimer.start(delayMs);
}

void ProgressWindow::placeAboveOwner()
{
    // A window manager keeps a modal dialog above windows that are not its own: the progress
    // window is made the child of the window in front and modal, so it comes out on top.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == this) owner = nullptr;
    if (!owner) owner = QApplication::activeWindow();
    if (owner == this) owner = nullptr;
    if (owner != parentWidget()) setParent(owner, windowFlags());
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    QRect area = owner ? owner->frameGeometry() : QRect();
    if (!area.isValid() || area.isEmpty())
        if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    move(area.center() - rect().center());
}

void ProgressWindow::showNow()
{
    if (!m_running || isVisible()) return;
    show();
    raise();
    activateWindow();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::end()
{
    m_running = false;
    m_showTimer.stop();
    m_refreshTimer.stop();
    hide();
    if (parentWidget()) setParent(nullptr, windowFlags());
}

void ProgressWindow::setText(const QString& text)
{
    if (!m_progress.cancelRequested()) textLabel->setText(text);
}

void ProgressWindow::refresh()
{
    // A stop asked between two statements reaches none of them: asked again until the step ends.
    if (m_running && m_progress.cancelRequested() && m_cancelAction) m_cancelAction();
    const qint64 total = m_progress.total();
    if (total <= 0) return;
    // The bar counts in thousandths, so that a count beyond the range of int still fits.
    bar->setRange(0, 1000);
    bar->setValue(int(std::clamp<qint64>(m_progress.done() * 1000 / total, 0, 1000)));
}

bool ProgressWindow::tick(qint64 done, qint64 total)
{
    m_progress.set(done, total);
    if (m_sinceEvents.elapsed() >= 40) {
        refresh();
        // Before the window shows, clicks and keys wait; once it is up (modal) only it takes them.
        QApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        m_sinceEvents.restart();
    }
    return !m_progress.cancelRequested();
}

void ProgressWindow::runOnWorker(const std::function<void(qv::ui::Progress&)>& step, bool usesConnection)
{
    // The lists of the other windows read their rows from the connection as they paint; they
    // stay as they are on screen until the step is over, so that only the step uses the connection.
    QList<QPointer<QWidget>> held;
    if (usesConnection) {
        SliceRunner::holdAll();  // and the reading done a slice at a time waits too
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != this && w->isVisible() && w->updatesEnabled()) {
                w->setUpdatesEnabled(false);
                held << w;
            }
        }
    }
    QEventLoop waiting;
    std::atomic<bool> over{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            step(m_progress);
        } catch (...) {
            failure = std::current_exception();
        }
        over = true;
        QMetaObject::invokeMethod(&waiting, [] {}, Qt::QueuedConnection);  // wakes the loop below
    });
    while (!over)
        waiting.processEvents((isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) |
                              QEventLoop::WaitForMoreEvents);
    worker.join();
    for (const QPointer<QWidget>& w : held)
        if (w) w->setUpdatesEnabled(true);
    if (usesConnection) SliceRunner::releaseAll();
    refresh();
    if (failure) std::rethrow_exception(failure);
}

void ProgressWindow::runBlocking(const QString& caption, const QString& text, bool expectLong, const std::function<void()>& step)
{
    if (!expectLong) {
        step();
        return;
    }
    ProgressWindow progress;
    progress.begin(caption, text, false, 0);
    progress.bar->setRange(0, 1);  // a bar that cannot move would look hung: an empty one instead
    try {
        step();
    } catch (...) {
        progress.end();
        throw;
    }
    progress.end();
}

void ProgressWindow::reject()
{
    if (m_cancellable && cancelButton->isEnabled()) cancelButton->click();
}

void ProgressWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    reject();
}
