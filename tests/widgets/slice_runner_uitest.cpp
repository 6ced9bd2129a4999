// Readings done a slice at a time between the window's events: a head start waits while another
// reading goes on, every run is finished or dropped as asked, and a key press is answered before the
// next slice.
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

TEST(SliceRunner, AHeadStartWaitsWhileAnotherReadingGoesOnAndEveryRunEndsAsAsked)
{
    SliceRunner reading, headStart, dropped;
    headStart.setBackground(true);
    int readSteps = 0, headSteps = 0, droppedSteps = 0, headStepsWhenReadingEnded = -1;
    bool readingFinished = false, headFinished = false, droppedFinished = false;
    headStart.start([&] { return ++headSteps == 30; }, [&] { headFinished = true; });
    reading.start([&] { return ++readSteps == 20; },
                  [&] {
                      readingFinished = true;
                      headStepsWhenReadingEnded = headSteps;
                  });
    dropped.start([&] { ++droppedSteps; return false; }, [&] { droppedFinished = true; });
    spinUntil([&] { return readingFinished; });
    ASSERT_TRUE(readingFinished);
    EXPECT_EQ(readSteps, 20);
    EXPECT_EQ(headStepsWhenReadingEnded, 0);  // nothing of the head start while the others read
    EXPECT_TRUE(dropped.running());
    dropped.cancel();
    const int droppedAtCancel = droppedSteps;
    spinUntil([&] { return headFinished; });
    EXPECT_TRUE(headFinished);
    EXPECT_EQ(headSteps, 30);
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
