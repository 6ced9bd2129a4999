#include "widgets/slice_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QTimer>

#include <algorithm>

namespace {
// Per turn of the event loop, for all runs together: short enough not to be felt while typing.
constexpr qint64 kSliceNs = 8'000'000;
int holds = 0;
// While a reading asked for goes on, head starts share one turn in this many.
constexpr quint64 kBackgroundShare = 3;
// The runs going on, taking turns; the next to start a turn; whether a turn is asked for.
QList<SliceRunner*> g_runs;
int nextRun = 0;
bool turnQueued = false;

// A key or mouse press handled a moment ago: what it changed is painted before the next turn.
constexpr qint64 kAfterInputNs = 30'000'000;
QElapsedTimer sinceInput;

class InputWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            sinceInput.start();
            break;
        default:
            break;
        }
        return false;
    }
};

void watchInput()
{
    static InputWatch* watch = nullptr;
    if (watch || !QCoreApplication::instance()) return;
    watch = new InputWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}
}

void StepSize::took(qint64 ns)
{
    constexpr qint64 kStepNs = 3'000'000;
    if (ns < kStepNs / 2) m_rows = std::min(m_most, m_rows * 2);
    else if (ns > kStepNs * 2) m_rows = std::max(m_least, m_rows / 2);
}

bool StepSize::run(const std::function<bool(int)>& step)
{
    QElapsedTimer t;
    t.start();
    const bool done = step(m_rows);
    took(t.nsecsElapsed());
    return done;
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
    watchInput();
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
    if (sinceInput.isValid() && sinceInput.nsecsElapsed() < kAfterInputNs) {
        queueTurn(int((kAfterInputNs - sinceInput.nsecsElapsed()) / 1'000'000) + 1);
        return;
    }
    QElapsedTimer t;
    t.start();
    // A head start gives way to the reading asked for, but not wholly: one turn in kBackgroundShare
    // is shared with it, so that it is not still far from done when that reading ends. Head starts
    // go one after another, in the order they were started: the first is done as soon as it can
    // be, and the last no later than if they took turns.
    static quint64 turns = 0;
    const bool backgroundsWait = ++turns % kBackgroundShare != 0 &&
                                 std::any_of(g_runs.cbegin(), g_runs.cend(), [](const SliceRunner* o) { return !o->m_background; });
    const auto firstBackground = std::find_if(g_runs.cbegin(), g_runs.cend(), [](const SliceRunner* o) { return o->m_background; });
    const SliceRunner* background = firstBackground != g_runs.cend() ? *firstBackground : nullptr;
    for (int tries = int(g_runs.size()); tries > 0 && !g_runs.isEmpty() && t.nsecsElapsed() < kSliceNs; --tries) {
        nextRun %= int(g_runs.size());
        SliceRunner* r = g_runs.at(nextRun++);
        if (r->m_background && (backgroundsWait || r != background)) continue;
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
