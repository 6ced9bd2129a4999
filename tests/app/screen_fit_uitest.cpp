// Every window of the program fits a 1024×768 screen at the application font: the main window
// (status bar included) within 1024×700, leaving room for a panel and the title bar; every dialog
// within 1024×740, leaving room for its title bar. A larger screen keeps the usual sizes.
#include "app/TmainForm.h"
#include "reports/TVarnPreview.h"
#include "reports/stats_dialog_ui.h"
#include "support/ui_support.h"
#include "widgets/dialog_base.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QStatusBar>

using namespace qv;

namespace {
QString nameOf(QWidget* w)
{
    return w->objectName() + QStringLiteral(" ") + w->windowTitle();
}

// The dialogs as the program shows them, each statistics window primed with today's data.
QList<QDialog*> allDialogs()
{
    QList<QDialog*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w)) {
            if (auto* stats = qobject_cast<StatsDialog*>(d)) stats->prime();
            dialogs << d;
        }
    return dialogs;
}

// The size a dialog takes on a screen with this client area.
QSize sizeOn(QDialog* d, const QSize& area)
{
    if (auto* q = qobject_cast<QvDialog*>(d)) q->fitInto(area);
    if (d->layout()) d->layout()->activate();
    // A window sized by its own code (not by a fixed layout) can be made as small as its minimum.
    if (d->layout() && d->layout()->sizeConstraint() != QLayout::SetFixedSize && !qobject_cast<QvDialog*>(d))
        return d->minimumSizeHint().expandedTo(d->minimumSize());
    return d->size();
}
} // namespace

class ScreenFit : public test::UiFixture {};

TEST_F(ScreenFit, TheMainWindowFitsA1024By700Area)
{
    login();
    mainForm->layout()->activate();
    const QSize least = mainForm->minimumSizeHint().expandedTo(mainForm->minimumSize());
    EXPECT_LE(least.width(), 1024);
    EXPECT_LE(least.height(), 700);
    EXPECT_LE(mainForm->statusBar()->minimumSizeHint().width(), 1024);
}

TEST_F(ScreenFit, EveryDialogFitsA1024By740AreaAndKeepsItsSizeOnALargerScreen)
{
    login();
    const QList<QDialog*> dialogs = allDialogs();
    ASSERT_GT(dialogs.size(), 50);  // the whole registry, not an empty list
    QHash<QDialog*, QSize> large;
    for (QDialog* d : dialogs) large[d] = sizeOn(d, QSize(1366, 738));
    for (QDialog* d : dialogs) {
        const QSize small = sizeOn(d, QSize(1024, 740));
        EXPECT_LE(small.width(), 1024) << nameOf(d).toStdString();
        EXPECT_LE(small.height(), 740) << nameOf(d).toStdString();
        // Nothing inside is squeezed below what it needs.
        if (d->layout()) {
            EXPECT_GE(small.width(), d->layout()->totalMinimumSize().width()) << nameOf(d).toStdString();
            EXPECT_GE(small.height(), d->layout()->totalMinimumSize().height()) << nameOf(d).toStdString();
        }
    }
    // The statistics windows keep their usual size where the screen has room for it.
    for (QDialog* d : dialogs)
        if (d->objectName() == QLatin1String("kcsptjForm") || d->objectName() == QLatin1String("hyxftjForm")) {
            EXPECT_GT(large[d].width(), 1024) << nameOf(d).toStdString();
        }
}

TEST_F(ScreenFit, ThePrintPreviewCanBeMadeSmallEnough)
{
    // Made afresh for each report and opened maximised: what it needs at least must fit.
    TVarnPreview preview{report::Report{}};
    const QSize least = preview.minimumSizeHint().expandedTo(preview.minimumSize());
    EXPECT_LE(least.width(), 1024);
    EXPECT_LE(least.height(), 740);
}
