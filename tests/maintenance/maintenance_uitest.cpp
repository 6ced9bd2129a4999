/*
 * Drives the maintenance windows, the clearing block and the maintenance menu as an operator
 * would, and checks messages, data and the cashier front afterwards. Windows run modally, so a
 * test first stores a script under the window's name in scripts; it runs while the window is open,
 * and its return value becomes the window's result. Message boxes are collected in messages, and
 * answers holds replies to questions. The windows are shared global objects, so a test must
 * register its scripts before the click that opens a window. The fixture logs in, fixes the clock
 * at 2024-03-05 09:00 and adds member 1001 beside the existing 0000.
 */
#include "app/TmainForm.h"
#include "app/operators.h"
#include "app/session.h"
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "maintenance/TbackupForm.h"
#include "maintenance/TrestoreForm.h"
#include "maintenance/TselctdirectoryForm.h"
#include "maintenance/TsjqlForm.h"
#include "maintenance/TsjysForm.h"
#include "maintenance/TysgcForm.h"
#include "widgets/progress_window.h"
#include "maintenance/clearing_block_ui.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/shape_button.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using qv::ui::MessageIcon;

namespace {
// Asks mainDb() anew on each call, so after a restore it counts in the database that is connected
// then.
int memberCount() { return mainDb().scalar("select count(*) from [会员信息]").toInt(); }

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Where the window was when it painted: a window manager stacks it above the dialog that
    // started the step only when it is that dialog's child and modal itself.
    QWidget* paintedOver = nullptr;
    // Both values are overwritten at each paint and describe the last one. They must be taken
    // while painting, because the window loses its parent again when the step ends.
    bool paintedModal = false;
    // The cast is valid only because the filter is installed on a widget. Returning false lets the
    // event go on, so the window still paints itself.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            auto* w = static_cast<QWidget*>(o);
            paintedOver = w->parentWidget();
            paintedModal = w->isModal();
        }
        return false;
    }
};
} // namespace

class Maintenance : public test::UiFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below use the data module and its folder.
        UiFixture::SetUp();
        // Date boxes default to this day, and the reminder tests set their due date to it, so
        // changing it means changing those expectations too.
        setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        login();
        addMember("1001", "张三");
        backupFolder = data->dir() + "/backup";
        // The folder has to exist beforehand: a backup into a missing folder ends in an error
        // message.
        QDir().mkpath(backupFolder);
    }
    void TearDown() override
    {
        UiFixture::TearDown();
        // The null date-time withdraws the fixed clock, so that it does not carry over into later
        // tests of the same process.
        setFixedNow(QDateTime());
    }
    // Later checks rely on these values: the balance of 100 must outlive a clearing, while the 50
    // points must become 0 after a points reset.
    void addMember(const QString& card, const QString& name)
    {
        data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],[剩余次数])"
                        " values(:k,:n,'普通会员','不优惠',50,'可用',100,30,0)",
                        {{"k", card}, {"n", name}});
    }
    // The window's button is pressed inside its modal run, as the cashier would press it.
    void pressWhenShown(const QString& window, const std::function<void()>& press)
    {
        // press is captured by value because the script runs after this function has returned. The
        // result is read after the press, so it is Accepted only if the button closed the window
        // that way.
        scripts[window] = [press](QDialog* d) {
            press();
            return d->result();
        };
    }
    // Also works while the window is not open, since click() on a hidden button still runs its
    // handler; some tests use it that way to make a backup quickly.
    void backUp()
    {
        backupForm->folderEdit->setText(QDir::toNativeSeparators(backupFolder));
        backupForm->backupButton->click();
    }
    QString backupFolder;
};

TEST_F(Maintenance, BackupWindowPresetChooserAndMessages)
{
    // Copied out of the script so that it can be compared once the window has closed.
    QString preset;
    scripts["backupForm"] = [&](QDialog* d) {
        preset = backupForm->folderEdit->text();
        // 选择路径: the folder picked in the tree goes into the box.
        scripts["selctdirectoryForm"] = [&](QDialog* chooser) {
            EXPECT_EQ(chooser->windowTitle(), "硬盘备份路径选择");
            selctdirectoryForm->selectFolder(data->dir());
            selctdirectoryForm->okButton->click();
            return chooser->result();
        };
        // click() returns only when the modal chooser has closed, so the chooser's script had to
        // be in place before this line.
        backupForm->chooseFolderButton->click();
        EXPECT_EQ(backupForm->folderEdit->text(), QDir::toNativeSeparators(data->dir()));

        // A missing folder: the report names it, the window stays open.
        backupForm->folderEdit->setText(data->dir() + "/没有的文件夹");
        backupForm->backupButton->click();
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_TRUE(lastMessage().contains(data->dir() + "/没有的文件夹")) << lastMessage().toStdString();
        EXPECT_TRUE(d->isVisible());

        // Replaces the missing folder by the real one in the same open window, which shows that a
        // failed attempt can be repeated.
        backUp();
        return d->result();
    };
    EXPECT_EQ(backupForm->windowTitle(), "数据备份");
    EXPECT_EQ(backupForm->openWindow(), QDialog::Accepted);
    EXPECT_EQ(preset, QDir::toNativeSeparators(data->dir() + "/backup"));
    EXPECT_EQ(lastMessage(), "恭喜，您已经备份数据成功！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Success);
    EXPECT_TRUE(QFile::exists(backupFolder + "/member.zmb"));
}

// Back up, add a member, restore: the member is gone from the list and the cashier front is empty.
TEST_F(Maintenance, RestoreBringsBackTheBackupIntoEveryList)
{
    backUp();
    addMember("1002", "备份后加的");
    // Puts a member on the cashier front who is not in the backup, so a front left uncleared would
    // show somebody the restored data does not know.
    cashierFront->cardEdit->setText("1002");
    QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    ASSERT_EQ(currentMember().card(), "1002");
    mainForm->openMainLists();
    // Cards 0000, 1001 and 1002.
    ASSERT_EQ(OstrelDMForm->ADODS_hyxx.recordCount(), 3);

    scripts["restoreForm"] = [&](QDialog* d) {
        EXPECT_EQ(restoreForm->fileEdit->text(), QDir::toNativeSeparators(backupFolder));
        // 选择文件 cancelled changes nothing; chosen, the file goes into the box.
        restoreForm->chooseFileButton->click();
        EXPECT_EQ(restoreForm->fileEdit->text(), QDir::toNativeSeparators(backupFolder));
        scripts["restoreFileDialog"] = [&](QDialog* fd) {
            auto* files = qobject_cast<QFileDialog*>(fd);
            EXPECT_EQ(files->nameFilters(), QStringList{"*.zmb"});
            // The dialog starts in the folder that the box names.
            EXPECT_EQ(QDir(files->directory()).absolutePath(), QDir(backupFolder).absolutePath());
            files->selectFile(backupFolder + "/member.zmb");
            return int(QDialog::Accepted);
        };
        restoreForm->chooseFileButton->click();
        EXPECT_EQ(restoreForm->fileEdit->text(), QDir::toNativeSeparators(backupFolder + "/member.zmb"));

        // Blanks alone count as an empty name. The focus is first moved to the cancel button, so
        // that finding it in the box afterwards proves that the refusal put it there.
        restoreForm->fileEdit->setText("   ");
        restoreForm->cancelButton->setFocus();
        restoreForm->restoreButton->click();
        EXPECT_EQ(lastMessage(), "还原文件名称不能为空！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_EQ(restoreForm->focusWidget(), restoreForm->fileEdit);

        restoreForm->fileEdit->setText(QDir::toNativeSeparators(backupFolder + "/member.zmb"));
        restoreForm->restoreButton->click();
        return d->result();
    };
    // Without a delay the progress window appears even for a copy this short. The delay is put
    // back before the assertions, so a failing ASSERT cannot leave it at 0 for other tests.
    ProgressWindow::setDefaultDelay(0);
    test::ProgressWatch watch;
    EXPECT_EQ(restoreForm->openWindow(), QDialog::Accepted);
    ProgressWindow::setDefaultDelay(300);
    // The copy's progress window came up above the restore window, where a window manager shows it.
    ASSERT_EQ(watch.captions, QStringList{"数据恢复"});
    EXPECT_EQ(watch.shownOver[0], restoreForm);
    EXPECT_TRUE(watch.shownModal[0]);
    EXPECT_EQ(lastMessage(), "恭喜，您已经恢复数据成功！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Success);
    EXPECT_TRUE(currentMember().isEmpty());
    EXPECT_TRUE(cashierFront->cardEdit->text().isEmpty());
    EXPECT_TRUE(cashierFront->nameLabel->text().isEmpty());
    EXPECT_EQ(memberCount(), 2);
    // The lists were open before the restore, so they have to be open again on the restored data,
    // without card 1002.
    ASSERT_TRUE(OstrelDMForm->ADODS_hyxx.isOpen());
    EXPECT_EQ(OstrelDMForm->ADODS_hyxx.recordCount(), 2);
}

// After a restore the front is cleared and its reminder list keeps the choice it had, shown empty
// although the restored file holds the member's reminders due today.
TEST_F(Maintenance, RestoreKeepsTheFrontsReminderChoiceAndShowsItEmpty)
{
    data->db().exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容]) "
                    "values('1001','张三','1:未联系','2:每周','1111111','每天','回访')");
    // Due on the fixed day. Together with the event reminder, each of the two lists has one row to
    // show for this member.
    data->db().exec("insert into [到期提醒] ([会员卡号],[事件名称],[到期时间],[备注]) values('1001','续卡','2024-03-05 00:00:00','')");
    backUp();
    EXPECT_TRUE(cashierFront->dueRadio->isChecked());  // as the window was made
    // Runs once per choice. The first pass ends by restoring the backup, so the second starts from
    // the same rows.
    for (const bool events : {true, false}) {
        cashierFront->cardEdit->setText("1001");
        QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
        (events ? cashierFront->eventRadio : cashierFront->dueRadio)->click();
        DataSet& shown = events ? OstrelDMForm->ADODS_tmpgrtx : OstrelDMForm->ADOQ_xfdqtx;
        // The list must hold a row before the restore, otherwise the zero afterwards would prove
        // nothing.
        ASSERT_EQ(shown.recordCount(), 1);
        scripts["restoreForm"] = [&](QDialog* d) {
            restoreForm->fileEdit->setText(QDir::toNativeSeparators(backupFolder + "/member.zmb"));
            restoreForm->restoreButton->click();
            return d->result();
        };
        ASSERT_EQ(restoreForm->openWindow(), QDialog::Accepted);
        EXPECT_EQ(lastMessage(), "恭喜，您已经恢复数据成功！");
        EXPECT_TRUE(currentMember().isEmpty());
        EXPECT_EQ(cashierFront->eventRadio->isChecked(), events);
        EXPECT_EQ(cashierFront->dueRadio->isChecked(), !events);
        // The address is compared: the grid must still be attached to the very data set of the
        // chosen list, not just to an empty one.
        EXPECT_EQ(cashierFront->remindersGrid->dataSet(), &shown);
        EXPECT_TRUE(shown.isOpen());
        EXPECT_EQ(shown.recordCount(), 0) << events;
    }
}

TEST_F(Maintenance, RestoreOfThePresetFolderKeepsTheDataAndTheCashierFront)
{
    cashierFront->cardEdit->setText("1001");
    QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    ASSERT_EQ(currentMember().card(), "1001");
    scripts["restoreForm"] = [&](QDialog* d) {
        restoreForm->restoreButton->click();  // the preset folder, not a file
        return d->result();
    };
    // The failed restore does not close the window as accepted, so the result stays Rejected.
    EXPECT_EQ(restoreForm->openWindow(), QDialog::Rejected);
    // Only the beginning and the end of the text are fixed; the part between them is left open.
    EXPECT_TRUE(lastMessage().startsWith("数据恢复失败！")) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().endsWith("当前数据没有改变。"));
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
    EXPECT_EQ(currentMember().card(), "1001");
    EXPECT_EQ(memberCount(), 2);
    // A write after the failure shows that the database is still connected and usable.
    addMember("1003", "还能写");
}

TEST_F(Maintenance, CompactionWithALeftoverCopyShowsProgressAndReopensTheLists)
{
    QV_FILE_ONLY();
    QFile leftover(data->dir() + "/data/member1.zmd");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("earlier failed run");
    leftover.close();
    cashierFront->cardEdit->setText("1001");
    QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    PaintCounter counter;
    // Watches the progress window from outside. The step is over before showModal returns, so its
    // parent and modality could not be checked afterwards.
    ysgcForm->installEventFilter(&counter);

    EXPECT_EQ(sjysForm->windowTitle(), "数据压缩");
    pressWhenShown("sjysForm", [] { sjysForm->startButton->click(); });
    EXPECT_EQ(sjysForm->showModal(), QDialog::Accepted);
    ysgcForm->removeEventFilter(&counter);
    // The number of paints may vary; one is enough to show that the text really appeared during
    // the work.
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(counter.paintedOver, sjysForm);
    EXPECT_TRUE(counter.paintedModal);
    EXPECT_EQ(ysgcForm->parentWidget(), nullptr);  // given back once the step is over
    EXPECT_EQ(ysgcForm->windowTitle(), "压缩数据");
    EXPECT_EQ(ysgcForm->textLabel->text(), "正在压缩，请稍候......");
    EXPECT_TRUE(ysgcForm->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(ysgcForm->isVisible());
    EXPECT_EQ(lastMessage(), "恭喜，您已经压缩数据成功！");
    EXPECT_EQ(messages.last().icon, ui::MessageIcon::Success);  // a finished action: information icon
    EXPECT_EQ(messages.size(), 1);
    // Compacting a file replaces it, so the lists are closed and opened again and the front loses
    // its member. On a server the next test expects the opposite.
    EXPECT_TRUE(currentMember().isEmpty());
    EXPECT_EQ(OstrelDMForm->ADODS_hyxx.recordCount(), 2);
    // The stale member1.zmd was replaced and the new copy took the place of member.zmd, so one
    // visible file remains.
    EXPECT_EQ(QDir(data->dir() + "/data").entryList(QDir::Files), QStringList{"member.zmd"});
}

// On a server the same window vacuums and analyses while the lists stay open: the cashier front
// keeps its member.
TEST_F(Maintenance, CompactionOnAServerKeepsTheListsOpen)
{
    if (!test::onServer()) GTEST_SKIP() << "on a server: runs as Server.…";
    cashierFront->cardEdit->setText("1001");
    QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    ASSERT_EQ(currentMember().card(), "1001");
    pressWhenShown("sjysForm", [] { sjysForm->startButton->click(); });
    EXPECT_EQ(sjysForm->showModal(), QDialog::Accepted);
    EXPECT_EQ(ysgcForm->windowTitle(), "压缩数据");
    EXPECT_EQ(ysgcForm->textLabel->text(), "正在压缩，请稍候......");
    EXPECT_FALSE(ysgcForm->isVisible());
    EXPECT_EQ(lastMessage(), "恭喜，您已经压缩数据成功！");
    EXPECT_EQ(messages.size(), 1);
    // The member is still on the front, which shows that the lists were not closed and opened
    // again behind the window.
    EXPECT_EQ(currentMember().card(), "1001");
    EXPECT_TRUE(OstrelDMForm->ADODS_hyxx.isOpen());
    // PostgreSQL sets last_vacuum only for a VACUUM run by command; the background one is recorded
    // in last_autovacuum and so cannot satisfy this check.
    EXPECT_EQ(mainDb().scalar("select count(*) from pg_stat_user_tables where relname = '会员信息' and last_vacuum is not null").toInt(), 1);
}

TEST_F(Maintenance, DataClearingEmptiesHistoryAndClearsTheCashierFront)
{
    Database& db = data->db();
    // One row in each of three history tables, so that the sum below can tell a clearing from
    // tables that were empty.
    db.exec("insert into [会员消费] ([消费编号],[会员卡号]) values('20240305001','1001')");
    db.exec("insert into [会员充值] ([会员卡号],[交费金额]) values('1001',100)");
    db.exec("insert into [事件提醒] ([会员卡号],[提醒方式]) values('1001','生日提醒')");
    cashierFront->cardEdit->setText("1001");
    QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    ASSERT_EQ(currentMember().card(), "1001");

    EXPECT_EQ(sjqlForm->windowTitle(), "数据清理");
    pressWhenShown("sjqlForm", [] { sjqlForm->startButton->click(); });
    EXPECT_EQ(sjqlForm->showModal(), QDialog::Accepted);
    EXPECT_EQ(lastMessage(), "数据清理完毕！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Success);
    EXPECT_EQ(messages.size(), 1);  // no question before it
    EXPECT_EQ(ysgcForm->windowTitle(), "清理数据");
    EXPECT_TRUE(mainForm->updatesEnabled());  // held only while the clearing ran
    EXPECT_EQ(ysgcForm->textLabel->text(), "正在清理，请稍候......");
    EXPECT_TRUE(currentMember().isEmpty());
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(db.scalar("select count(*) from [会员消费]").toInt() + db.scalar("select count(*) from [会员充值]").toInt() +
                  db.scalar("select count(*) from [事件提醒]").toInt(),
              0);
    EXPECT_DOUBLE_EQ(db.scalar("select [卡内余额] from [会员信息] where [会员卡号]='1001'").toDouble(), 100);
}

TEST_F(Maintenance, ClearingBlockDefaultsRefusalsQuestionAndReset)
{
    // Built on its own, outside the main window, so its state is that of a new block.
    ClearingBlock block;
    EXPECT_EQ(block.title(), "清除数据：");
    for (QCheckBox* c : {block.billsCheck, block.redemptionsCheck, block.pointsCheck}) EXPECT_FALSE(c->isChecked());
    for (DateEdit* d : {block.billsFromEdit, block.billsToEdit, block.redemptionsFromEdit, block.redemptionsToEdit})
        EXPECT_EQ(d->text(), "2024-03-05");
    Database& db = data->db();
    // This line lies inside the range set below, 2024-03-04 00:00 to 2024-03-05 00:00, so it
    // disappears only when a clearing really runs.
    db.exec("insert into [消费商品] ([消费编号],[消费日期]) values('a','2024-03-04 10:30:00')");
    block.billsCheck->setChecked(true);
    block.billsFromEdit->setText("2024-03-04");
    block.pointsCheck->setChecked(true);

    // Another operator: refused before the question, nothing deleted.
    setCurrentOperator("收银员");
    block.okButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(lastMessage(), "只有超级用户可执行此功能！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Notice);

    // Cancel at the question: nothing deleted, nothing more shown.
    setCurrentOperator("超级用户");
    // Queues one reply, for the next question only. The later questions in this test find none
    // queued and go through as confirmed.
    answers = {false};
    block.okButton->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.last().text, "清除后数据将不能恢复，是否确定要清除？");
    EXPECT_EQ(messages.last().title, "清除数据");
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    EXPECT_EQ(db.scalar("select count(*) from [消费商品]").toInt(), 1);

    // A date that is not one: refused with the focus on it.
    block.show();
    block.billsToEdit->setText("2024-13-01");
    // The focus starts on the button, so finding it in the date box shows that the refusal moved
    // it. The 13th month makes the text no date.
    block.okButton->setFocus();
    block.okButton->click();
    EXPECT_EQ(lastMessage(), "清除会员消费记录的结束日期不是正确的日期！");
    EXPECT_EQ(block.focusWidget(), block.billsToEdit);

    block.billsToEdit->setText("2024-03-05");
    block.okButton->click();
    EXPECT_EQ(lastMessage(), "清除数据完成！");
    EXPECT_EQ(db.scalar("select count(*) from [消费商品]").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from [会员信息] where [会员积分]<>0 or [累计消费]<>0").toInt(), 0);
    // The member list was opened again and shows the reset points.
    DataSet& members = OstrelDMForm->ADODS_hyxx;
    // locate moves the list to the member's record and toInt then reads that record, so the search
    // must succeed first.
    ASSERT_TRUE(members.locate("会员卡号", "1001"));
    EXPECT_EQ(members.toInt("会员积分"), 0);

    // No box ticked: the question, then only the message.
    messages.clear();
    // Unticks the boxes again. With the messages emptied first, the two counted below are the
    // question and the completion.
    block.reset();
    block.okButton->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(lastMessage(), "清除数据完成！");
}

TEST_F(Maintenance, MenuChecksEachRightBeforeItsWindow)
{
    // A false result means that the operator was added without a refusal.
    ASSERT_FALSE(addOperator(data->db(), "收银员", "1", "1"));  // every right off
    const struct {
        const char* function;
        const char* window;
    } cases[] = {{"数据备份", "backupForm"}, {"数据恢复", "restoreForm"}, {"数据压缩", "sjysForm"}, {"数据清理", "sjqlForm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // The menu items are found by object name, which is the same text as the function named in
        // the refusal.
        QAction* item = mainForm->findChild<QAction*>(QString::fromUtf8(c.function));
        ASSERT_TRUE(item);
        setCurrentOperator("收银员");
        messages.clear();
        dialogsShown.clear();
        item->trigger();
        EXPECT_EQ(lastMessage(), QStringLiteral("对不起，您无权进行%1操作！").arg(QString::fromUtf8(c.function)));
        EXPECT_TRUE(dialogsShown.isEmpty());
        setCurrentOperator("超级用户");
        item->trigger();
        // dialogsShown was emptied before the refused attempt, so a window opened by either
        // attempt would be in this list; only the permitted one may be.
        EXPECT_EQ(dialogsShown, QStringList{QString::fromUtf8(c.window)});
    }
}

TEST_F(Maintenance, ClearingBlockSitsOnTheOtherSettingsPage)
{
    auto* block = mainForm->page(6)->findChild<ClearingBlock*>();
    ASSERT_TRUE(block);
    // The page is reached through its mode and button as an operator would, because isVisible() is
    // true only when the parents are shown as well.
    ASSERT_TRUE(mainForm->switchMode(4));
    mainForm->pageButtons[2]->click();  // 其它设置
    EXPECT_EQ(mainForm->currentPage(), 6);
    EXPECT_TRUE(block->isVisible());
    // Card 0000 is given 9 and 12, so the sum drops from 21 to 0 only if the block resets this
    // member too.
    data->db().exec("update [会员信息] set [会员积分]=9,[累计消费]=12 where [会员卡号]='0000'");
    block->pointsCheck->setChecked(true);
    block->okButton->click();
    EXPECT_EQ(lastMessage(), "清除数据完成！");
    EXPECT_EQ(data->db().scalar("select [会员积分]+[累计消费] from [会员信息] where [会员卡号]='0000'").toInt(), 0);
}

// 复制到新数据文件: shown in 系统维护 only on a server, behind the backup right; the server's data
// goes into the new file named in the file dialog, and an existing file is never written.
TEST_F(Maintenance, CopyToANewFileFromTheMaintenanceMenu)
{
    QAction* item = mainForm->findChild<QAction*>("复制到新数据文件");
    ASSERT_TRUE(item);
    QMenu* menu = nullptr;
    for (QMenu* m : mainForm->menuBar()->findChildren<QMenu*>())
        if (m->title() == "系统维护") menu = m;
    ASSERT_TRUE(menu);
    // Stands in for opening the menu; the item's visibility is read only after this signal.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(item->isVisible(), test::onServer());
    if (!test::onServer()) return;

    ASSERT_FALSE(addOperator(data->db(), "收银员", "1", "1"));  // every right off
    setCurrentOperator("收银员");
    item->trigger();
    EXPECT_EQ(lastMessage(), "对不起，您无权进行数据备份操作！");
    EXPECT_TRUE(dialogsShown.isEmpty());
    setCurrentOperator("超级用户");

    const QString target = backupFolder + "/带走.zmd";
    // file is captured by value because the script runs after choose has returned. The script
    // stays registered, so the second attempt at the end picks the same name again.
    auto choose = [&](const QString& file) {
        scripts["copyToFileDialog"] = [file](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            EXPECT_EQ(files->nameFilters(), QStringList{"*.zmd"});
            files->selectFile(file);
            return int(QDialog::Accepted);
        };
    };
    // Cancelled: nothing is written, nothing is said.
    messages.clear();
    scripts["copyToFileDialog"] = [](QDialog*) { return int(QDialog::Rejected); };
    item->trigger();
    EXPECT_TRUE(messages.isEmpty());
    // The fixture made this folder empty, so a single stray file from the cancelled dialog would
    // show here.
    EXPECT_TRUE(QDir(backupFolder).isEmpty());

    choose(target);
    ProgressWindow::setDefaultDelay(0);
    test::ProgressWatch watch;
    item->trigger();
    ProgressWindow::setDefaultDelay(300);
    EXPECT_EQ(watch.captions, QStringList{"复制到新数据文件"});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last().icon, MessageIcon::Success);
    EXPECT_TRUE(lastMessage().startsWith("已把服务器上的数据复制到新的数据文件。")) << lastMessage().toStdString();
    // The two rows are cards 0000 and 1001.
    EXPECT_TRUE(lastMessage().contains("  会员信息：2行")) << lastMessage().toStdString();
    {
        Database copy;
        // Opened in a scope of its own, so the copy is closed again before its bytes are read for
        // the comparison below.
        copy.open(target, installSettings().filePassword, false, true);
        EXPECT_EQ(copy.scalar("select [会员姓名] from [会员信息] where [会员卡号]='1001'").toString(), "张三");
    }
    // The program stays on the server.
    EXPECT_TRUE(mainDb().isServer());

    // The same name again: refused, the file as it was.
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Changes the source data, so a copy written a second time would differ from the bytes kept in
    // before.
    addMember("1002", "李四");
    item->trigger();
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
    EXPECT_TRUE(lastMessage().endsWith("原因：这个文件已经存在，复制只写入新文件：请换一个文件名")) << lastMessage().toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
