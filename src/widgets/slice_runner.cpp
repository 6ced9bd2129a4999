#include "widgets/slice_runner.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
constexpr qint64 kSliceNs = 8'000'000;  // per turn: short enough not to be felt while typing
int holds = 0;
}

void SliceRunner::holdAll() { ++holds; }

void SliceRunner::releaseAll()
{
    if (holds > 0) --holds;
}

void SliceRunner::start(std::function<bool()> step, std::function<void()> finished)
{
    ++m_run;
    m_step = std::move(step);
    m_finished = std::move(finished);
    if (!m_queued) {
        m_queued = true;
        QTimer::singleShot(0, this, &SliceRunner::turn);
    }
}

void SliceRunner::turn()
{
    m_queued = false;
    if (!running()) return;
    if (holds > 0) {  // asked again a little later, without reading meanwhile
        m_queued = true;
        QTimer::singleShot(20, this, &SliceRunner::turn);
        return;
    }
    QElapsedTimer t;
    t.start();
    run(&t);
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
        if (budget && budget->nsecsElapsed() >= kSliceNs) {
            if (!m_queued) {
                m_queued = true;
                QTimer::singleShot(0, this, &SliceRunner::turn);
            }
            return;
        }
    }
    const std::function<void()> finished = std::move(m_finished);
    m_step = nullptr;
    m_finished = nullptr;
    ++m_run;
    if (finished) finished();
}

void SliceRunner::cancel()
{
    ++m_run;
    m_step = nullptr;
    m_finished = nullptr;
}
