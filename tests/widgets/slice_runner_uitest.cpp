// Readings done a slice at a time between the window's events: a head start takes only a share of
// the turns while another reading goes on, every run is finished or dropped as asked, and a key
// press is answered before the next slice.
#include "widgets/slice_runner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {
void spinUntil(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}
} // namespace

void busyFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

TEST(SliceRunner, AHeadStartTakesOnlyAShareWhileAnotherReadingGoesOnAndEveryRunEndsAsAsked)
{
    SliceRunner reading, headStart, dropped;
    headStart.setBackground(true);
    // Steps of a millisecond: each run needs many turns of the shared budget.
    int readSteps = 0, headSteps = 0, droppedSteps = 0, headStepsWhenReadingEnded = -1, droppedStepsWhenReadingEnded = -1;
    bool readingFinished = false, headFinished = false, droppedFinished = false;
    headStart.start([&] { busyFor(1); return ++headSteps == 300; }, [&] { headFinished = true; });
    reading.start([&] { busyFor(1); return ++readSteps == 80; },
                  [&] {
                      readingFinished = true;
                      headStepsWhenReadingEnded = headSteps;
                      droppedStepsWhenReadingEnded = droppedSteps;
                  });
    dropped.start([&] { busyFor(1); ++droppedSteps; return false; }, [&] { droppedFinished = true; });
    spinUntil([&] { return readingFinished; }, 10000);
    ASSERT_TRUE(readingFinished);
    EXPECT_EQ(readSteps, 80);
    // The head start went on meanwhile, but with fewer turns than the two readings asked for
    // (one in three at the most, against the two in three they had to themselves).
    EXPECT_GT(headStepsWhenReadingEnded, 0);
    EXPECT_LT(headStepsWhenReadingEnded, readSteps + droppedStepsWhenReadingEnded);
    EXPECT_TRUE(dropped.running());
    dropped.cancel();
    const int droppedAtCancel = droppedSteps;
    spinUntil([&] { return headFinished; }, 10000);
    EXPECT_TRUE(headFinished);
    EXPECT_EQ(headSteps, 300);
    EXPECT_EQ(droppedSteps, droppedAtCancel);
    EXPECT_FALSE(droppedFinished);

    // finishNow does the rest at once and finishes the run once.
    int steps = 0, finished = 0;
    reading.start([&] { return ++steps == 1000; }, [&] { ++finished; });
    reading.finishNow();
    EXPECT_EQ(steps, 1000);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(reading.running());
}

TEST(SliceRunner, AKeyPressIsAnsweredBeforeTheNextSlice)
{
    QLineEdit box;
    SliceRunner reading;
    int steps = 0;
    bool finished = false;
    reading.start([&] { return ++steps == 5; }, [&] { finished = true; });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QElapsedTimer t;
    t.start();
    QApplication::sendEvent(&box, &press);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // Only meaningful when the machine let these few calls run within the pause after the press.
    if (t.elapsed() < 20) EXPECT_EQ(steps, 0);
    EXPECT_EQ(box.text(), QStringLiteral("a"));
    spinUntil([&] { return finished; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(steps, 5);
}

TEST(SliceRunner, HeadStartsGoOneAfterAnotherInTheOrderTheyStarted)
{
    SliceRunner first, second;
    first.setBackground(true);
    second.setBackground(true);
    int firstSteps = 0, secondSteps = 0, secondStepsWhenFirstEnded = -1;
    bool secondFinished = false;
    first.start([&] { busyFor(1); return ++firstSteps == 40; }, [&] { secondStepsWhenFirstEnded = secondSteps; });
    second.start([&] { busyFor(1); return ++secondSteps == 10; }, [&] { secondFinished = true; });
    spinUntil([&] { return secondFinished; }, 10000);
    EXPECT_EQ(firstSteps, 40);
    EXPECT_EQ(secondStepsWhenFirstEnded, 0);
    EXPECT_EQ(secondSteps, 10);
}

TEST(SliceRunner, AStepSizeFollowsHowLongTheStepsTake)
{
    StepSize size(1000, 250, 4000);
    EXPECT_EQ(size.rows(), 1000);
    // (time the step took in ms, rows of the next step)
    const std::pair<double, int> cases[] = {
        {0.5, 2000}, {0.5, 4000}, {0.5, 4000},  // quick steps grow to the most
        {3.0, 4000},                           // about right: kept
        {9.0, 2000}, {9.0, 1000}, {9.0, 500}, {9.0, 250}, {9.0, 250},  // slow ones shrink to the least
    };
    for (const auto& [ms, rows] : cases) {
        size.took(qint64(ms * 1e6));
        EXPECT_EQ(size.rows(), rows) << "after a step of " << ms << " ms";
    }
}
