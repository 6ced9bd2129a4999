// The login window comes up before the main window reads its big lists; they are open by the time
// the operator is in, whether the password took long to type or not.
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/main_page.h"
#include "app/window_registry.h"
#include "reminders/event_reminders_page.h"
#include "widgets/slice_runner.h"
#include "support/ui_support.h"

#include <QApplication>
#include <QTreeView>

using namespace qv;

namespace {

// The program as it is right after start-up: windows made, nothing left to run yet.
class MainLists : public test::UiFixture {
protected:
    void SetUp() override
    {
        test::UiFixture::SetUp();
        ui::destroyAllWindows();
        for (DataSet* ds : OstrelDMForm->sharedObjects()) ds->close();
        ui::createAllWindows();
    }
    static QList<DataSet*> bigLists() { return {&OstrelDMForm->ADODS_hyxx}; }
    // The hierarchy page's lists are read when the page is first shown.
    // The tree reads the file itself, a node at a time; its page's grid is a list.
    static QList<DataSet*> hierarchyLists() { return {&OstrelDMForm->ADODS_hydjxx}; }
};

} // namespace

TEST_F(MainLists, AreReadWhileThePasswordIsTyped)
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    for (DataSet* ds : bigLists()) EXPECT_FALSE(ds->isOpen()) << ds->name().toStdString();  // not before the login window is up
    LoginForm->show();
    for (int i = 0; i < 40; ++i) QApplication::processEvents();  // the operator is typing
    for (DataSet* ds : bigLists()) EXPECT_TRUE(ds->isOpen()) << ds->name().toStdString();
    LoginForm->hide();
    EXPECT_TRUE(OstrelDMForm->ADOQ_xfxx.isOpen());  // the empty cashier front
}

TEST_F(MainLists, AreAllOpenOnceLoggedInEvenWithoutWaiting)
{
    ASSERT_FALSE(OstrelDMForm->ADODS_hyxx.isOpen());
    login();
    for (DataSet* ds : bigLists()) EXPECT_TRUE(ds->isOpen()) << ds->name().toStdString();
    EXPECT_TRUE(OstrelDMForm->ADOQ_xfxx.isOpen());
    // The day's event list may still be read in slices; its page completes it when shown.
    auto* events = static_cast<EventRemindersPage*>(mainForm->page(3));
    EXPECT_TRUE(events->runner->running());
    mainForm->showPage(3);
    EXPECT_FALSE(events->runner->running());
    EXPECT_TRUE(OstrelDMForm->ADODS_tmpsjtx.isOpen());
}

TEST_F(MainLists, TheHierarchyIsReadWhenItsPageIsShownAndAgainAfterTheListsAreReopened)
{
    login();
    for (DataSet* ds : hierarchyLists()) EXPECT_FALSE(ds->isOpen()) << ds->name().toStdString();
    ASSERT_TRUE(mainForm->switchMode(2));
    mainForm->pageButtonClicked(1);  // 会员多级显示
    ASSERT_EQ(mainForm->currentPage(), 2);
    for (DataSet* ds : hierarchyLists()) EXPECT_TRUE(ds->isOpen()) << ds->name().toStdString();
    QTreeView* tree = mainForm->page(2)->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    const QModelIndex root = tree->model()->index(0, 0);
    EXPECT_TRUE(tree->isExpanded(root));

    // The lists opened again (as after a restore) with the page on screen: read again at once.
    mainDb().exec("insert into [会员信息] ([会员卡号],[会员姓名]) values('M001','新会员')");
    mainForm->openMainLists();
    for (DataSet* ds : hierarchyLists()) EXPECT_TRUE(ds->isOpen()) << ds->name().toStdString();
    ASSERT_EQ(tree->model()->rowCount(root), 1);
    EXPECT_EQ(tree->model()->index(0, 0, root).data().toString(), "M001:新会员");
    // With another page shown, they wait for the next visit.
    mainForm->pageButtonClicked(0);
    mainForm->openMainLists();
    for (DataSet* ds : hierarchyLists()) EXPECT_FALSE(ds->isOpen()) << ds->name().toStdString();
}
