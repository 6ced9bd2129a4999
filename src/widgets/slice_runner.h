#pragma once
// Long reading done a slice at a time between the events of the window, so that it keeps answering:
// the step runs again and again on an idle turn of the event loop until it says it is done; then
// the finishing step runs. All runs share one budget of a few milliseconds per turn.
#include <QObject>

#include <functional>

class QElapsedTimer;

// The number of rows a step reads, kept near a few milliseconds per step as the steps are timed:
// the rows' cost differs between databases and parts of a reading, and a step much longer than
// the budget of a turn is felt.
class StepSize {
public:
    StepSize(int first, int least, int most) : m_rows(first), m_least(least), m_most(most) {}
    int rows() const { return m_rows; }
    // The step of rows() rows took this long.
    void took(qint64 ns);
    // Runs step(rows()), timed; returns what it returns.
    bool run(const std::function<bool(int rows)>& step);

private:
    int m_rows, m_least, m_most;
};

class SliceRunner : public QObject {
    Q_OBJECT
public:
    explicit SliceRunner(QObject* parent = nullptr) : QObject(parent) {}
    ~SliceRunner() override;

    // step returns true once the work is done; finished then runs once. An earlier run is dropped.
    void start(std::function<bool()> step, std::function<void()> finished);
    // Runs what is left at once (when its result is needed now). Nothing when no run is going.
    void finishNow();
    // Drops the run without finishing it.
    void cancel();
    bool running() const { return bool(m_step); }
    // A background run (a head start on something not yet asked for) takes one turn in three
    // while other runs are going, and every turn otherwise; background runs go one at a time, in
    // the order they were started.
    void setBackground(bool on) { m_background = on; }

    // While a long step uses the connection on a worker thread, no run takes a turn (the steps
    // read from that connection); they go on once every hold is released.
    static void holdAll();
    static void releaseAll();

private:
    static void turn();
    static void queueTurn(int ms);
    // Steps until done, or until the budget of this turn is spent (no budget: until done).
    void run(const QElapsedTimer* budget);

    std::function<bool()> m_step;
    std::function<void()> m_finished;
    quint64 m_run = 0;  // one more at each start, finish and cancel
    bool m_background = false;
};
