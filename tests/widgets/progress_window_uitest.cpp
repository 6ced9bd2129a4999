// The progress window of a long step: above the dialog in front, modal, gone afterwards; a step
// on a worker passes its failure on; 取消 reaches a step on this thread.
#include "widgets/dialog_base.h"
#include "widgets/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {
ProgressWindow* shownProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ProgressWindow*>(w); p && p->isVisible()) return p;
    return nullptr;
}

struct Front : QvDialog {
    Front() : QvDialog(QStringLiteral("统计"))
    {
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("统计"), this));
        finishSetup(false);
    }
};
} // namespace

TEST(ProgressWindow, ABlockingStepExpectedLongShowsTheWindowAboveTheDialogInFront)
{
    Front front;
    front.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &front);
    for (const bool expectLong : {true, false}) {
        ProgressWindow* seen = nullptr;
        QWidget* over = nullptr;
        ProgressWindow::runBlocking("查询", "正在查询，请稍候......", expectLong, [&] {
            seen = shownProgressWindow();
            over = seen ? seen->parentWidget() : nullptr;
        });
        if (expectLong) {
            ASSERT_NE(seen, nullptr);
            EXPECT_EQ(over, &front);
            EXPECT_TRUE(seen->isModal());
        } else {
            EXPECT_EQ(seen, nullptr);
        }
        EXPECT_EQ(shownProgressWindow(), nullptr);
    }
}

TEST(ProgressWindow, AWorkersFailureIsPassedOnAndTheCancelReachesAStepOnThisThread)
{
    ProgressWindow p;
    p.begin("导出Excel文件", "正在写入......", true, 0);
    EXPECT_TRUE(p.cancelButton->isVisible());
    EXPECT_THROW(p.runOnWorker([](qv::ui::Progress&) { throw std::runtime_error("disk full"); }, false), std::runtime_error);
    EXPECT_TRUE(p.tick(1, 10));
    p.cancelButton->click();
    EXPECT_FALSE(p.tick(2, 10));
    EXPECT_TRUE(p.cancelled());
    p.end();
    EXPECT_FALSE(p.isVisible());
    // A step that cannot stop has no 取消, and Esc does nothing.
    p.begin("压缩数据", "正在压缩，请稍候......", false, 0);
    EXPECT_FALSE(p.cancelButton->isVisible());
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.cancelled());
    EXPECT_TRUE(p.isVisible());
    p.end();
}
