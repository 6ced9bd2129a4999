#include "widgets/slice_runner.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

namespace {
// Per turn of the event loop, for all runs together: short enough not to be felt while typing.
constexpr qint64 kSliceNs = 8'000'000;
int holds = 0;
// The runs going on, taking turns; the next to start a turn; whether a turn is asked for.
QList<SliceRunner*> g_runs;
int nextRun = 0;
bool turnQueued = false;
}

void SliceRunner::holdAll() { ++holds; }

void SliceRunner::releaseAll()
{
    if (holds > 0) --holds;
}

SliceRunner::~SliceRunner() { g_runs.removeAll(this); }

void SliceRunner::start(std::function<bool()> step, std::function<void()> finished)
{
    ++m_run;
    m_step = std::move(step);
    m_finished = std::move(finished);
    if (!g_runs.contains(this)) g_runs.append(this);
    queueTurn(0);
}

void SliceRunner::queueTurn(int ms)
{
    if (turnQueued) return;
    turnQueued = true;
    QTimer::singleShot(ms, &SliceRunner::turn);
}

// One turn for every run together: the runs take the budget one after another, the first of the
// next turn after the last that had its share, so that none waits behind another for long.
void SliceRunner::turn()
{
    turnQueued = false;
    if (g_runs.isEmpty()) return;
    if (holds > 0) {  // asked again a little later, without reading meanwhile
        queueTurn(20);
        return;
    }
    QElapsedTimer t;
    t.start();
    for (int tries = int(g_runs.size()); tries > 0 && !g_runs.isEmpty() && t.nsecsElapsed() < kSliceNs; --tries) {
        nextRun %= int(g_runs.size());
        SliceRunner* r = g_runs.at(nextRun++);
        r->run(&t);
    }
    if (!g_runs.isEmpty()) queueTurn(0);
}

void SliceRunner::finishNow()
{
    if (running()) run(nullptr);
}

void SliceRunner::run(const QElapsedTimer* budget)
{
    const quint64 run = m_run;
    const std::function<bool()> step = m_step;  // a copy: the step may start or cancel a run
    for (;;) {
        const bool done = step();
        if (run != m_run) return;  // cancelled or replaced from inside the step
        if (done) break;
        if (budget && budget->nsecsElapsed() >= kSliceNs) return;
    }
    const std::function<void()> finished = std::move(m_finished);
    m_step = nullptr;
    m_finished = nullptr;
    ++m_run;
    g_runs.removeAll(this);
    if (finished) finished();
}

void SliceRunner::cancel()
{
    ++m_run;
    m_step = nullptr;
    m_finished = nullptr;
    g_runs.removeAll(this);
}
