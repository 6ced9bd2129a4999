#pragma once
// The progress window of a long step. It is put above the window that started the step (the open
// modal dialog, else the active window) as that window's child and modal itself, so that a window
// manager stacks it on top; it shows after a short delay, so a quick step does not flash it. A
// step runs either on a worker thread while the window paints, or on this thread reporting now
// and then through tick(), which lets the window paint and its 取消 answer.
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::ui {
// What a step on a worker thread reports; read by the window on its own thread.
class Progress {
public:
    void set(qint64 done, qint64 total)
    {
        m_total = total;
        m_done = done;
    }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    // The operator pressed 取消: the step stops at its next safe point.
    bool cancelRequested() const { return m_cancel; }
    void requestCancel() { m_cancel = true; }
    void reset()
    {
        m_done = m_total = 0;
        m_cancel = false;
    }

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancel{false};
};
} // namespace qv::ui

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // Sets the texts and puts the window above the window in front; it shows after delayMs (at
    // once with 0). With cancellable the window has a 取消 button (and Esc) that asks the step to stop.
    void begin(const QString& caption, const QString& text, bool cancellable, int delayMs = -1);
    // The delay of begin() when none is given (300 ms; tests set 0 to see the window every time).
    static void setDefaultDelay(int ms);
    // Hides the window and gives it back to no owner.
    void end();
    void setText(const QString& text);

    // Runs the step on a worker thread and returns when it is over; meanwhile the window paints.
    // With usesConnection the other windows wait unpainted, since their lists read from the
    // connection the step uses. The step's exception is passed on here.
    void runOnWorker(const std::function<void(qv::ui::Progress&)>& step, bool usesConnection = true);
    // For a step on this thread: records how far it is and, every few tens of milliseconds, lets
    // the window paint and answer. Returns false once the operator asked to stop.
    bool tick(qint64 done, qint64 total);
    bool cancelled() const { return m_progress.cancelRequested(); }

    // For a step that holds this thread and cannot report (a list read by the window's own data
    // set): when the step is expected to be long, the window shows at once and stays painted,
    // without moving, until the step is over. The step's exception is passed on.
    static void runBlocking(const QString& caption, const QString& text, bool expectLong, const std::function<void()>& step);
    // Run at 取消 and again now and then until the step is over (a database statement is asked
    // to stop this way); emptied by begin().
    void setCancelAction(const std::function<void()>& action) { m_cancelAction = action; }

    QLabel* captionLabel;
    QLabel* textLabel;
    QProgressBar* bar;
    QPushButton* cancelButton;

protected:
    void reject() override;  // Esc: the same as 取消 where the step may stop, else nothing
    void closeEvent(QCloseEvent* e) override;

private:
    void showNow();
    void refresh();
    void placeAboveOwner();

    qv::ui::Progress m_progress;
    QTimer m_showTimer;
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceEvents;
    std::function<void()> m_cancelAction;
    bool m_cancellable = false;
    bool m_running = false;
};
