// What a cashier sees: the splash under the login window, read-only boxes that look read-only,
// one toolbar icon size, grid columns as wide as their titles and contents.
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "data/OstrelDM.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

using namespace qv;

namespace {
// Renders the widget at a fixed size and reads pixel (80, 14), well inside the frame. The boxes
// passed in are empty, so that pixel is background and not text.
QColor middleOf(QWidget* w)
{
    w->resize(160, 28);
    return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
}
} // namespace

TEST(Look, TheSplashIsAnOrdinaryWindowThatTheLoginWindowCanCover)
{
    QWidget* splash = createSplash();
    EXPECT_FALSE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window type is compared as a whole, because Qt::SplashScreen shares bits with other
    // window types and a bit test could match those too.
    EXPECT_NE(splash->windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash->size(), QSize(500, 228));
    destroySplash();
}

TEST(Look, AReadOnlyBoxTakesTheWindowBackgroundAndAnEditableOneStaysWhite)
{
    QWidget w;
    auto* editable = new QLineEdit(&w);
    auto* readOnly = new QLineEdit(&w);
    readOnly->setReadOnly(true);
    EXPECT_EQ(middleOf(readOnly), readOnly->palette().color(QPalette::Window));
    EXPECT_EQ(middleOf(editable), editable->palette().color(QPalette::Base));
    // If the two colours were equal, the checks above could not tell a read-only box from an
    // editable one.
    EXPECT_NE(readOnly->palette().color(QPalette::Window), editable->palette().color(QPalette::Base));
    readOnly->setReadOnly(false);  // the look follows the state
    EXPECT_EQ(middleOf(readOnly), readOnly->palette().color(QPalette::Base));
}

class LookUi : public test::UiFixture {};

TEST_F(LookUi, EveryToolbarButtonShowsItsIconAtTheOneSize)
{
    login();
    QToolBar* bar = mainForm->findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    QList<QToolButton*> buttons;
    // Skips tool buttons without an action, such as the toolbar's own overflow button, as well as
    // separators and actions without an icon.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->defaultAction() && !b->defaultAction()->isSeparator() && !b->defaultAction()->icon().isNull()) buttons << b;
    ASSERT_EQ(buttons.size(), 9);
    for (QToolButton* b : buttons) {
        // actualSize never exceeds the size asked for but can be smaller, so equality shows that
        // the icon really fills the toolbar's size.
        EXPECT_EQ(b->defaultAction()->icon().actualSize(bar->iconSize()), bar->iconSize()) << b->text().toStdString();
        EXPECT_EQ(b->sizeHint().height(), buttons.first()->sizeHint().height()) << b->text().toStdString();
    }
}

TEST_F(LookUi, GridColumnsFitTheirTitlesAndContentsAndOnlyWiden)
{
    DataSet ds(data->db(), "t", "select [会员卡号],[卡内余额] as [卡内余额（元）],[加入日期],[备注] from [会员信息] where [会员卡号]=:k");
    // No card matches "none", so the first widths are worked out without any rows.
    ds.setParam("k", "none");
    ds.open();
    DataGrid grid("会员", &ds, {}, nullptr);
    grid.resize(900, 300);
    const QFontMetrics header(grid.horizontalHeader()->font());
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(grid.columnWidth(c), header.horizontalAdvance(ds.columns().at(c))) << ds.columns().at(c).toStdString();
    // The date column has room for a full date even while the list is empty.
    EXPECT_GE(grid.columnWidth(2), QFontMetrics(grid.font()).horizontalAdvance("2024-12-31"));
    const int before = grid.columnWidth(3);
    data->db().exec("update [会员信息] set [备注]='一位很久以前就来店里的老顾客，喜欢周末下午来' where [会员卡号]='0000'");
    ds.setParam("k", "0000");
    ds.requery();
    // Measured against only the first part of the note, so the column is free to stop short of the
    // whole text.
    EXPECT_GE(grid.columnWidth(3), QFontMetrics(grid.font()).horizontalAdvance("一位很久以前就来店里的老顾客"));
    EXPECT_GT(grid.columnWidth(3), before);
    ds.setParam("k", "none");
    ds.requery();
    EXPECT_GT(grid.columnWidth(3), before);  // emptied again, the column keeps its width
}
