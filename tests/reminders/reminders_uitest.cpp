/*
 * Drives the reminder windows, pages, login and cashier front through their own widgets and checks
 * the data sets, messages and stored rows that result. The shared fixture pins the clock to
 * 2024-03-10 and adds three members, so a test knows beforehand which rows fall due. A test seeds
 * rows by SQL, puts a function into scripts under a dialog's name, then triggers the dialog; the
 * function acts while the dialog is up and returns its result. What appeared is read from
 * dialogsShown and messages, and a reply to a question is queued in answers first.
 */
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/other_settings_page.h"
#include "checkout/cashier_front_page.h"
#include "data/OstrelDM.h"
#include "maintenance/clearing_block_ui.h"
#include "data/clock.h"
#include "members/pick_list_ui.h"
#include "reminders/TdqtxForm.h"
#include "reminders/TdqtxreportForm.h"
#include "reports/TVarnPreview.h"
#include "support/pdf_tools.h"
#include "reminders/TmrtxForm.h"
#include "reminders/TtxnrForm.h"
#include "reminders/TtxnrglForm.h"
#include "reminders/event_reminders_page.h"
#include "reminders/reminder_settings.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/shape_button.h"
#include "widgets/slice_runner.h"

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace qv;
using qv::ui::MessageIcon;

// The expected values below depend on this fixture's date, balances and row numbers, so changing
// any of them means going through the tests again.
class Reminders : public test::UiFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the members go into the database it provides.
        UiFixture::SetUp();
        setFixedNow(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));  // a Sunday
        addMember("1001", "张三", 120);
        // The one balance below zero. With the balance limit at 0 this member alone gets a balance
        // reminder, while 120 and 0.5 stay above it.
        addMember("1002", "李四", -3);
        addMember("2001", "王五", 0.5);
    }
    void TearDown() override
    {
        UiFixture::TearDown();
        // A null date-time drops the pinned Sunday, so tests that run later in the same process
        // don't inherit it.
        setFixedNow(QDateTime());
    }
    Database& db() { return data->db(); }
    // State, phone and address are the same for each member; the print test compares the phone and
    // address literally, so they can't be changed here alone.
    void addMember(const QString& card, const QString& name, double balance)
    {
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[卡内余额],[当前状态],[联系电话],[联系地址]) values(:k,:n,:b,'可用','13900000000','东街1号')",
                  {{"k", card}, {"n", name}, {"b", balance}});
    }
    // Stores the row as given, with no check of the format, so a test can also plant a malformed
    // one. The name is 张三 whatever the card, and status and result are fixed at "2:已联系" and "已回电",
    // which the change window test expects to read back.
    int addEvent(const QString& card, const QString& method, const QString& format, const QString& time, const QString& content)
    {
        db().exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) "
                  "values(:k,'张三','2:已联系',:m,:f,:t,:c,'已回电')",
                  {{"k", card}, {"m", method}, {"f", format}, {"t", time}, {"c", content}});
        // Has to follow the insert directly, since another insert in between would change the id.
        // Callers use it to find the row again through 编号.
        return int(db().lastInsertId());
    }
    // The card need not belong to a member; the viewer test uses this to plant a due date for
    // 9999, which has no member row.
    void addDue(const QString& card, const QDate& day, const QString& name)
    {
        db().exec("insert into [到期提醒] ([会员卡号],[事件名称],[到期时间],[备注]) values(:k,:n,:d,'备注')", {{"k", card}, {"n", name}, {"d", day}});
    }
    // The columns go into the SQL text as they are, so they may be an expression such as two
    // fields joined with ||. A single value comes back, hence tests join fields instead of listing
    // them.
    QString row(const QString& columns, int id)
    {
        return db().scalar("select " + columns + " from [事件提醒] where [编号]=:b", {{"b", id}}).toString();
    }
};

// ---- the daily reminder window

TEST_F(Reminders, DailyWindowShowsDueDatesFirstBlinksAndItsBoxSwitchesDailyRemindersOff)
{
    // Limit 0 lets the balance of -3 produce a reminder, which is one of the three rows counted
    // below.
    db().exec("update [提醒项目] set [每日提醒]=1,[余额提醒]=1,[余额提醒金额]=0");
    addDue("1001", today(), "续卡");
    // The weekly format holds seven flags from Monday to Sunday. "0000001" sets the last one,
    // which matches the pinned day.
    addEvent("1001", "2:每周", "0000001", "七", "周日回访");
    // Set inside the script and checked after the window has closed, so it stays false if the
    // script never runs.
    bool blinked = false;
    scripts["mrtxForm"] = [&](QDialog*) {
        // A due date for today puts its grid in front; the next test has none and expects the
        // event grid instead.
        EXPECT_EQ(mrtxForm->pages->currentWidget(), mrtxForm->dueGrid);
        EXPECT_EQ(OstrelDMForm->ADOQ_mrdqtx.recordCount(), 1);
        EXPECT_EQ(OstrelDMForm->ADOQ_mrdqtx.text("提醒事件"), "续卡");
        EXPECT_EQ(OstrelDMForm->ADODS_mrtx.columns(), (QStringList{"会员卡号", "会员姓名", "提醒方式", "提醒内容"}));
        EXPECT_EQ(OstrelDMForm->ADODS_mrtx.recordCount(), 3);  // the weekly row, "0000" and 李四
        EXPECT_TRUE(mrtxForm->showAgainCheck->isChecked());
        EXPECT_TRUE(mrtxForm->skippedLabel->isHidden());
        EXPECT_EQ(mrtxForm->blinkTimer->interval(), 600);
        EXPECT_TRUE(mrtxForm->blinkTimer->isActive());
        const bool shown = mrtxForm->picture->isVisible();
        // Waits for the picture to change from the state just noted, whichever that was. The timer
        // fires every 600 ms, so 3000 ms leaves room for several ticks on a slow machine.
        blinked = QTest::qWaitFor([&] { return mrtxForm->picture->isVisible() != shown; }, 3000);
        // The box has to be cleared before the close button is clicked, as it is that way of
        // closing that stores the choice.
        mrtxForm->showAgainCheck->setChecked(false);
        mrtxForm->closeButton->click();
        return mrtxForm->result();
    };
    mrtxForm->runAfterLogin();
    EXPECT_TRUE(dialogsShown.contains("mrtxForm"));
    EXPECT_TRUE(blinked);
    // Closing must also release what the window held: the timer stops and both data sets are
    // closed.
    EXPECT_FALSE(mrtxForm->blinkTimer->isActive());
    EXPECT_FALSE(loadReminderSettings(db()).daily);
    EXPECT_FALSE(OstrelDMForm->ADODS_mrtx.isOpen());
    EXPECT_FALSE(OstrelDMForm->ADOQ_mrdqtx.isOpen());
}

// Counterpart of the close button case: rejecting the dialog leaves daily reminders on even though
// the box was cleared. It also covers a stored row whose format can't be read.
TEST_F(Reminders, DailyWindowClosedByItsCloseBoxKeepsTheSetting)
{
    db().exec("update [提醒项目] set [每日提醒]=1");
    // The day "10" equals the pinned day of the month, so there is something to show and the
    // window opens.
    addEvent("1001", "3:每月", "10", "10号", "十号回访");
    // A yearly format is month and day in four digits, such as 1225. "12" has two, so the row is
    // left out and reported; as the second row inserted it carries number 2 in that report.
    addEvent("1002", "4:每年", "12", "", "坏行");
    scripts["mrtxForm"] = [&](QDialog* d) {
        EXPECT_EQ(mrtxForm->pages->currentWidget(), mrtxForm->eventGrid);  // no due dates today
        EXPECT_FALSE(mrtxForm->skippedLabel->isHidden());
        EXPECT_TRUE(mrtxForm->skippedLabel->text().contains("编号2（会员卡号1002）：提醒方式“4:每年”的提醒格式“12”不正确！"));
        mrtxForm->showAgainCheck->setChecked(false);
        d->reject();
        return d->result();
    };
    mrtxForm->runAfterLogin();
    EXPECT_TRUE(dialogsShown.contains("mrtxForm"));
    // The setting is read from the database again, since the cleared check box alone would not
    // show whether anything was stored.
    EXPECT_TRUE(loadReminderSettings(db()).daily);
}

TEST_F(Reminders, NoDailyWindowWhenOffOrNothingIsDue)
{
    // A leftover from an earlier reading. Its fate tells the two cases apart: with reminders off
    // the table isn't touched, with them on it is emptied even when nothing is due.
    db().exec("insert into [每日提醒] ([会员卡号],[提醒内容]) values('1001','上次')");
    db().exec("update [提醒项目] set [每日提醒]=0");
    // Something is due here, so it is the switched-off setting that keeps the window away.
    addDue("1001", today(), "续卡");
    mrtxForm->runAfterLogin();
    EXPECT_TRUE(dialogsShown.isEmpty());
    EXPECT_EQ(db().scalar("select count(*) from [每日提醒]").toInt(), 1);

    db().exec("delete from [到期提醒]");
    // Balance reminders have to be off, or the member with -3 would be due and bring up the
    // window.
    db().exec("update [提醒项目] set [每日提醒]=1,[余额提醒]=0");
    // One day ahead: 2024-03-11 is not yet due on the 10th.
    addDue("1001", today().addDays(1), "明天");
    mrtxForm->runAfterLogin();
    EXPECT_TRUE(dialogsShown.isEmpty());
    EXPECT_EQ(db().scalar("select count(*) from [每日提醒]").toInt(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

// ---- the reminder window

TEST_F(Reminders, AddingNeedsAMemberFoundBySearch)
{
    // Nothing has been chosen yet, so the checks that follow cover the defaults. The date, day and
    // month fields start from the pinned date, giving 2024-03-10, "10" and "03".
    txnrForm->prepareAdd(EventListMode::Today);
    EXPECT_EQ(txnrForm->kindCombo->currentText(), "1:一次性");
    EXPECT_EQ(txnrForm->statusCombo->currentText(), "1:未联系");
    EXPECT_EQ(txnrForm->dateEdit->text(), "2024-03-10");
    EXPECT_EQ(txnrForm->monthDayCombo->currentText(), "10");
    EXPECT_EQ(txnrForm->monthCombo->currentText(), "03");
    EXPECT_EQ(txnrForm->momentGroup->title(), "一次性提醒");
    EXPECT_TRUE(txnrForm->searchEdit->isEnabled());
    txnrForm->saveButton->click();
    // Asserted rather than expected, because the next lines index into the list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "请先选择会员，再添加提醒内容！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Notice);

    // A child widget counts as visible only while its window is shown, so the checks on the member
    // list need this.
    txnrForm->show();
    // Part of a name is enough: 李 matches one of the three members.
    txnrForm->searchEdit->setText("李");
    txnrForm->searchButton->click();
    ASSERT_TRUE(txnrForm->memberList->isVisible());
    EXPECT_EQ(OstrelDMForm->ADODS_txhy.recordCount(), 1);
    txnrForm->memberList->okButton->click();
    EXPECT_EQ(txnrForm->cardValue->text(), "1002");
    EXPECT_EQ(txnrForm->nameValue->text(), "李四");
    EXPECT_FALSE(txnrForm->memberList->isVisible());
    // Choosing a member also lifts the search filter, so the shared member data set isn't left
    // narrowed for its next user.
    EXPECT_FALSE(OstrelDMForm->ADODS_txhy.isFiltered());

    txnrForm->dateEdit->setText("2024-04-01");
    // The spaces around the text are there to be trimmed; the stored content is compared as "复诊".
    txnrForm->contentEdit->setText("  复诊  ");
    txnrForm->saveButton->click();
    // Still the one message from the refused save, so the successful save adds none.
    EXPECT_EQ(messages.size(), 1);
    // For a one-off reminder the format and the time hold the same date, which is why it appears
    // twice.
    EXPECT_EQ(db().scalar("select [会员卡号]||'|'||[会员姓名]||'|'||[提醒方式]||'|'||[提醒格式]||'|'||[提醒时间]||'|'||[提醒内容]||'|'||[提醒状态] "
                          "from [事件提醒]").toString(),
              "1002|李四|1:一次性|2024-04-01|2024-04-01|复诊|1:未联系");
    txnrForm->hide();
}

TEST_F(Reminders, ChoosingTheBirthdayKindFallsBackToYearly)
{
    txnrForm->prepareAdd(EventListMode::Today);
    txnrForm->kindCombo->setCurrentIndex(1);
    // In Qt, setting the index from code doesn't emit activated as a user's choice does, so the
    // handler is called by hand after each change of index.
    txnrForm->kindChosen(1);
    EXPECT_EQ(txnrForm->momentGroup->title(), "每周提醒");
    EXPECT_EQ(txnrForm->momentPages->currentIndex(), 1);
    // Index 4 is the birthday kind. It is refused with a notice and the window moves to index 3,
    // yearly, with the combo, group title and page all in step.
    txnrForm->kindCombo->setCurrentIndex(4);
    txnrForm->kindChosen(4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "生日提醒由系统通过会员信息自动生成，无需用户建立！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Notice);
    EXPECT_EQ(txnrForm->kindCombo->currentText(), "4:每年");
    EXPECT_EQ(txnrForm->momentGroup->title(), "每年提醒");
    EXPECT_EQ(txnrForm->momentPages->currentIndex(), 3);
}

// Each kind's stored form is read back into the change window and saved back unchanged.
TEST_F(Reminders, TheChangeWindowReadsEveryKindBack)
{
    // One stored reminder, the group title expected for it, and a check of the widgets specific to
    // its kind.
    struct Case {
        QString method, format, time, title;
        std::function<void()> check;
    };
    // The format column changes meaning with the kind: a full date, seven weekday flags, a
    // two-digit day, or month and day together. The time column is the readable text for it, so
    // 1010100 goes with 一三五.
    const Case cases[] = {
        {"1:一次性", "2024-05-06", "2024-05-06", "一次性提醒", [] { EXPECT_EQ(txnrForm->dateEdit->text(), "2024-05-06"); }},
        {"2:每周", "1010100", "一三五", "每周提醒",
         [] {
             QString ticks;
             // Reads the boxes in array order, Monday first, so ticks on Monday, Wednesday and
             // Friday give "1010100".
             for (QCheckBox* c : txnrForm->weekdayChecks) ticks += c->isChecked() ? "1" : "0";
             EXPECT_EQ(ticks, "1010100");
         }},
        {"3:每月", "05", "05号", "每月提醒", [] { EXPECT_EQ(txnrForm->monthDayCombo->currentText(), "05"); }},
        {"4:每年", "1225", "12月25号", "每年提醒",
         [] {
             EXPECT_EQ(txnrForm->monthCombo->currentText(), "12");
             EXPECT_EQ(txnrForm->yearDayCombo->currentText(), "25");
         }},
        {"5:生日提醒", "0229", "生日前3天", "生日提醒",
         [] {
             // The stored 0229 has no year. It is shown in 2024, the pinned year and a leap year,
             // so the 29th of February is a valid date; most other years would break this case.
             EXPECT_EQ(txnrForm->dateEdit->text(), "2024-02-29");
             // The date and kind of a birthday reminder are locked here, while its status, content
             // and result can still be loaded and saved.
             EXPECT_FALSE(txnrForm->dateEdit->isEnabled());
             EXPECT_FALSE(txnrForm->kindCombo->isEnabled());
         }},
    };
    // The rows pile up from one round to the next on purpose, for the count after the loop.
    for (const Case& c : cases) {
        // Adds the kind to a failure message, since the same checks run for each case.
        SCOPED_TRACE(c.method.toStdString());
        const int id = addEvent("1001", c.method, c.format, c.time, "回访");
        ASSERT_TRUE(txnrForm->prepareChange(id, ReminderCaller::EventPage));
        EXPECT_FALSE(txnrForm->adding());
        EXPECT_EQ(txnrForm->kindCombo->currentText(), c.method);
        EXPECT_EQ(txnrForm->statusCombo->currentText(), "2:已联系");
        EXPECT_EQ(txnrForm->contentEdit->text(), "回访");
        EXPECT_EQ(txnrForm->resultEdit->text(), "已回电");
        EXPECT_EQ(txnrForm->cardValue->text(), "1001");
        EXPECT_EQ(txnrForm->momentGroup->title(), c.title);
        if (c.method != "5:生日提醒") {
            EXPECT_TRUE(txnrForm->kindCombo->isEnabled());
        }
        c.check();
        txnrForm->saveButton->click();
        EXPECT_TRUE(messages.isEmpty());
        // Saving without a change must give back the same stored text. For the birthday row this
        // includes 生日前3天, which is kept as it was read.
        EXPECT_EQ(row("[提醒方式]||'|'||[提醒格式]||'|'||[提醒时间]||'|'||[提醒状态]", id), c.method + "|" + c.format + "|" + c.time + "|2:已联系");
    }
    // Five cases gave five rows, so each save updated its row instead of inserting another.
    EXPECT_EQ(db().scalar("select count(*) from [事件提醒]").toInt(), 5);
}

TEST_F(Reminders, TheCashierFrontsMemberIsFixed)
{
    // The member is handed over by the caller, so the search is hidden and disabled and no member
    // has to be picked before saving.
    txnrForm->prepareAddFor("2001", "王五");
    txnrForm->show();
    EXPECT_FALSE(txnrForm->searchEdit->isVisible());
    EXPECT_FALSE(txnrForm->searchButton->isEnabled());
    EXPECT_EQ(txnrForm->nameValue->text(), "王五");
    txnrForm->kindCombo->setCurrentIndex(2);
    txnrForm->kindChosen(2);
    // Index 30 is day 31, as the list starts at day 1. It is stored as "31" with the time text
    // "31号".
    txnrForm->monthDayCombo->setCurrentIndex(30);
    txnrForm->saveButton->click();
    EXPECT_TRUE(messages.isEmpty());
    // A successful save closes the window as well; a refused one would have left a message.
    EXPECT_FALSE(txnrForm->isVisible());
    EXPECT_EQ(db().scalar("select [会员卡号]||'|'||[提醒格式]||'|'||[提醒时间] from [事件提醒]").toString(), "2001|31|31号");
}

TEST_F(Reminders, FilterRefusesAStartAfterTheEnd)
{
    txnrglForm->prepare();
    EXPECT_EQ(txnrglForm->fromEdit->text(), "2024-03-10");
    EXPECT_EQ(txnrglForm->toEdit->text(), "2024-03-10");
    EXPECT_EQ(txnrglForm->statusCombo->currentText(), "全部");
    EXPECT_EQ(txnrglForm->kindCombo->currentText(), "全部");
    // One day past the end date, which stays at 2024-03-10. Equal dates are what the window starts
    // with.
    txnrglForm->fromEdit->setText("2024-03-11");
    txnrglForm->okButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "起始日期不能大于截止日期！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Notice);
    // The refused filter must not count as accepted, or the caller would go on with a reversed
    // period.
    EXPECT_NE(txnrglForm->result(), QDialog::Accepted);
}

// ---- the due-date viewer

TEST_F(Reminders, ViewerListsTodayThenTheChosenDaysAndSearches)
{
    // The rows surround the limits: one day past, today, three and four days ahead. The last one
    // is for today but belongs to no member, and it must not be listed.
    addDue("1001", today().addDays(-1), "昨天");
    addDue("1001", today(), "今天");
    addDue("1002", today().addDays(3), "三天后");
    addDue("1002", today().addDays(4), "四天后");
    addDue("9999", today(), "已删会员");
    // Walks the data set to its end, so the current row has moved after each call.
    auto names = [] {
        QStringList out;
        DataSet& ds = OstrelDMForm->ADOQ_dqtx;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.text("提醒名称");
        return out;
    };
    dqtxForm->prepare();
    EXPECT_TRUE(dqtxForm->todayRadio->isChecked());
    EXPECT_EQ(dqtxForm->daysEdit->text(), "0");
    EXPECT_FALSE(dqtxForm->daysEdit->isEnabled());
    EXPECT_EQ(OstrelDMForm->ADOQ_dqtx.columns(), (QStringList{"会员卡号", "会员姓名", "提醒名称", "提醒时间", "联系电话", "联系地址", "提醒备注"}));
    EXPECT_EQ(names(), QStringList{"今天"});

    dqtxForm->queryRadio->click();
    EXPECT_TRUE(dqtxForm->daysEdit->isEnabled());
    // The period runs from today and includes its last day: 10 + 3 gives the 13th, so the row
    // three days ahead is listed and the one on the 14th is not.
    dqtxForm->daysEdit->setText("3");
    dqtxForm->viewClicked();
    EXPECT_EQ(names(), (QStringList{"今天", "三天后"}));
    // The search narrows the chosen period rather than replacing it: 四天后 belongs to the same
    // member but stays out.
    dqtxForm->searchEdit->setText("李");
    dqtxForm->viewClicked();
    EXPECT_EQ(names(), QStringList{"三天后"});
    // An empty number of days is taken as 0 and written back into the field, which leaves today's
    // row alone.
    dqtxForm->daysEdit->clear();
    dqtxForm->searchEdit->clear();
    dqtxForm->viewClicked();
    EXPECT_EQ(dqtxForm->daysEdit->text(), "0");
    EXPECT_EQ(names(), QStringList{"今天"});
    dqtxForm->todayRadio->click();
    EXPECT_EQ(dqtxForm->daysEdit->text(), "0");
    EXPECT_FALSE(dqtxForm->daysEdit->isEnabled());

    // A filter is left on before closing, to show that closing removes it and closes the data set
    // too.
    dqtxForm->searchEdit->setText("张");
    dqtxForm->viewClicked();
    dqtxForm->reject();
    EXPECT_FALSE(OstrelDMForm->ADOQ_dqtx.isFiltered());
    EXPECT_FALSE(OstrelDMForm->ADOQ_dqtx.isOpen());
}

// 打印 prints the rows the viewer shows, as filtered, in the print preview; saved as PDF.
TEST_F(Reminders, ViewerPrintsItsListToPdf)
{
    // All three fall within two days of the pinned date, so any row missing from the print was
    // removed by the search.
    addDue("1001", today(), "续卡");
    addDue("1002", today().addDays(2), "疗程到期");
    addDue("2001", today().addDays(2), "回访客户");
    QTemporaryDir dir;
    const QString target = dir.filePath("due.pdf");
    qv::report::Report printed;
    int pages = 0;
    scripts["VarnPreview"] = [&](QDialog* d) {
        auto* w = static_cast<TVarnPreview*>(d);
        // The report is copied out while the preview exists, since the checks run after the window
        // has closed.
        printed = w->report();
        pages = w->pagesPreview->pageCount();
        // Opens the file dialog from inside this script, so the second script runs before the
        // close button is clicked.
        w->savePdfAction->trigger();
        w->closeButton->click();
        return d->result();
    };
    scripts["savePdfDialog"] = [&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        f->selectFile(target);
        d->accept();
        return f->result();
    };
    // The fixture's 9:00 is replaced by a time with seconds and a one-digit value, which shows the
    // zero-padded form 14:05:09 in the printed line.
    setFixedNow(QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9)));
    dqtxForm->prepare();
    dqtxForm->queryRadio->click();
    dqtxForm->daysEdit->setText("2");
    dqtxForm->searchEdit->setText("李");
    dqtxForm->viewClicked();
    dqtxForm->printButton->click();

    EXPECT_EQ(dialogsShown, QStringList({"VarnPreview", "savePdfDialog"}));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(printed.title, "到期提醒统计");
    EXPECT_EQ(QVector<double>({printed.marginTopMm, printed.marginBottomMm, printed.marginLeftMm, printed.marginRightMm}),
              QVector<double>({10, 10, 9, 9}));
    QStringList captions;
    for (const auto& c : printed.columns) captions << c.caption;
    EXPECT_EQ(captions, (QStringList{"会员卡号", "会员姓名", "提醒名称", "提醒时间", "联系电话", "联系地址", "提醒备注"}));
    EXPECT_TRUE(printed.ruledCells);
    ASSERT_EQ(printed.titleLines.size(), 1);
    EXPECT_EQ(printed.titleLines[0].left, "打印时间：2024-03-10 14:05:09");
    // A single row is left: 2024-03-12 is two days after the pinned date, and phone and address
    // are the ones addMember stores.
    EXPECT_EQ(printed.rows, (QVector<QStringList>{{"1002", "李四", "疗程到期", "2024-03-12", "13900000000", "东街1号", "备注"}}));
    EXPECT_EQ(test::pdfPages(target), 1);
    const QSizeF page = test::pdfPageSizeMm(target);
    // 210 by 297 mm is A4 upright.
    EXPECT_NEAR(page.width(), 210, 0.5);
    EXPECT_NEAR(page.height(), 297, 0.5);
    const QString text = test::pdfText(target);
    for (const char* s : {"到期提醒统计", "打印时间：2024-03-10 14:05:09", "会员卡号", "提醒备注", "疗程到期", "2024-03-12"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // This row lies within the period but not within the search, so its absence from the file
    // shows that the filter reaches the print.
    EXPECT_FALSE(text.contains("回访客户"));
}

// An empty list still prints: its title and column titles.
TEST_F(Reminders, EmptyDueDateListStillPrints)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("empty.pdf");
    // No due date was added, so this opens the list with no rows. The report is then written
    // directly, without the preview.
    dqtxForm->prepare();
    QString error;
    ASSERT_TRUE(TdqtxreportForm(OstrelDMForm->ADOQ_dqtx, now()).writePdf(target, &error)) << error.toStdString();
    EXPECT_EQ(test::pdfPages(target), 1);
    const QString text = test::pdfText(target);
    EXPECT_TRUE(text.contains("到期提醒统计"));
    EXPECT_TRUE(text.contains("联系地址"));
}

// ---- the main window: login, page 6, page 3, the viewer's shaped button, the cashier front

TEST_F(Reminders, LoginShowsTheDailyWindowWhenSomethingIsDue)
{
    db().exec("update [提醒项目] set [每日提醒]=1,[余额提醒]=1,[余额提醒金额]=0");
    scripts["mrtxForm"] = [](QDialog* d) {
        EXPECT_TRUE(mainForm->isVisible());  // the main window is up first
        EXPECT_EQ(OstrelDMForm->ADODS_mrtx.recordCount(), 2);  // "0000" and 李四
        d->reject();
        return d->result();
    };
    LoginForm->passwordEdit->setText("9627");
    LoginForm->loginButton->click();
    // The main window answers before the day's reminders are read; their window follows.
    EXPECT_TRUE(mainForm->isVisible());
    // The login click only schedules the reading, so nothing may have opened before events are
    // processed.
    EXPECT_TRUE(dialogsShown.isEmpty());
    // Limited to 1000 turns, so a window that never comes fails the next check instead of hanging
    // the run.
    for (int turns = 0; turns < 1000 && dialogsShown.isEmpty(); ++turns) QApplication::processEvents();
    EXPECT_EQ(dialogsShown, QStringList{"mrtxForm"});
}

// A restore or compaction opens the database again while the day's reminders may still be read:
// that reading is dropped quietly, with nothing written and no window.
TEST_F(Reminders, ReopeningTheDatabaseDropsTheDaysReading)
{
    db().exec("update [提醒项目] set [每日提醒]=1,[余额提醒]=1,[余额提醒金额]=0");
    // A marker from an earlier day. A completed reading would replace it, so finding it alone at
    // the end proves that nothing was written.
    db().exec("insert into [每日提醒] ([会员卡号],[提醒内容]) values('旧','上次')");
    mrtxForm->startAfterLogin();
    EXPECT_TRUE(mrtxForm->busy());
    // Opens the lists again while the reading is still pending, which is the moment this test is
    // about.
    mainForm->openMainLists();
    // There is nothing to wait for when no window is expected, so a fixed number of turns gives a
    // late one the chance to show up.
    for (int turns = 0; turns < 50; ++turns) QApplication::processEvents();
    EXPECT_FALSE(mrtxForm->busy());
    EXPECT_TRUE(dialogsShown.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(db().scalar("select group_concat([会员卡号]) from [每日提醒]").toString(), "旧");
}

TEST_F(Reminders, OtherSettingsPageSavesTheReminderSettings)
{
    // The cast isn't checked, so index 6 has to remain the settings page.
    auto* page = static_cast<OtherSettingsPage*>(mainForm->page(6));
    ASSERT_NE(page->findChild<ClearingBlock*>(), nullptr);
    // A fresh database: daily and birthday reminders on, 0 days, balance reminders off.
    EXPECT_TRUE(page->dailyCheck->isChecked());
    EXPECT_TRUE(page->birthdayCheck->isChecked());
    EXPECT_EQ(page->daysEdit->text(), "0");
    EXPECT_FALSE(page->balanceCheck->isChecked());
    EXPECT_EQ(page->amountEdit->text(), "0.00");

    // Stored with a lead of 0 days, so that a later change of the setting can be seen in this row.
    const int id = addEvent("1001", "5:生日提醒", "0312", "生日前0天", "生日");
    // A cleared field is saved as 0 days and shows "0" again afterwards.
    page->daysEdit->clear();
    page->balanceCheck->setChecked(true);
    page->amountEdit->setText("20");
    page->dailyCheck->setChecked(false);
    page->okButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "信息保存成功！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Success);
    EXPECT_EQ(page->daysEdit->text(), "0");
    ReminderSettings s = loadReminderSettings(db());
    EXPECT_FALSE(s.daily);
    EXPECT_TRUE(s.balance);
    EXPECT_DOUBLE_EQ(s.balanceAmount, 20);

    page->daysEdit->setText("3");
    page->okButton->click();
    EXPECT_EQ(loadReminderSettings(db()).birthdayDays, 3);
    // Saving the lead also rewrites birthday reminders already stored: 生日前0天 becomes 生日前3天.
    EXPECT_EQ(row("[提醒时间]", id), "生日前3天");

    page->daysEdit->setText("1.5");  // pasted past the key filter
    page->okButton->click();
    // The two successful saves left one message each, so the refusal is the third.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[2].text, "生日提前天数必须是整数！");
    EXPECT_EQ(messages[2].icon, MessageIcon::Error);
    // The refused text leaves the stored 3 in place.
    EXPECT_EQ(loadReminderSettings(db()).birthdayDays, 3);
}

TEST_F(Reminders, EventPageListsTodayAllAndAPeriod)
{
    // With a lead of 2 days the birthday on 03-12 falls due on 03-10, the pinned day. Together
    // with the Sunday row that makes two for today; the monthly row for the 11th is due tomorrow.
    db().exec("update [提醒项目] set [生日提醒]=1,[生日提醒天数]=2");
    addEvent("1001", "2:每周", "0000001", "七", "周日回访");
    addEvent("1002", "3:每月", "11", "11号", "明天回访");
    addEvent("2001", "5:生日提醒", "0312", "生日前2天", "生日");
    auto* page = static_cast<EventRemindersPage*>(mainForm->page(3));
    DataSet& list = OstrelDMForm->ADODS_tmpsjtx;
    auto contents = [&] {
        QStringList out;
        for (list.first(); !list.eof(); list.next()) out << list.text("提醒内容");
        return out;
    };
    login();
    ASSERT_TRUE(mainForm->switchMode(3));
    EXPECT_EQ(mainForm->currentPage(), 3);
    page->searchClicked();
    EXPECT_EQ(contents(), (QStringList{"生日", "周日回访"}));  // newest first
    // Number and format are columns of the data set but hidden in the grid, so they must still be
    // found by name here.
    EXPECT_TRUE(page->remindersGrid->isColumnHidden(list.columnIndex("编号")));
    EXPECT_TRUE(page->remindersGrid->isColumnHidden(list.columnIndex("提醒格式")));
    page->searchEdit->setText("2001");
    page->searchClicked();
    EXPECT_EQ(contents(), QStringList{"生日"});
    // The full list isn't limited by the card searched for just before, nor by what is due today.
    page->allClicked();
    EXPECT_EQ(page->listMode(), EventListMode::All);
    EXPECT_EQ(contents(), (QStringList{"生日", "明天回访", "周日回访"}));

    scripts["txnrglForm"] = [](QDialog* d) {
        txnrglForm->toEdit->setText("2024-03-11");
        // This list starts with 全部, so each kind sits one place later than in the reminder window,
        // where monthly is index 2.
        txnrglForm->kindCombo->setCurrentIndex(3);  // 每月
        txnrglForm->okButton->click();
        return d->result();
    };
    page->filterClicked();
    // The period is 03-10 to 03-11. The weekly row is due within it as well, so it is the kind
    // that leaves just the monthly one.
    EXPECT_EQ(contents(), QStringList{"明天回访"});
    EXPECT_EQ(page->listMode(), EventListMode::All);  // the filter keeps the mode

    // Adding rebuilds the list in its mode.
    scripts["txnrForm"] = [](QDialog* d) {
        EXPECT_TRUE(txnrForm->adding());
        txnrForm->searchEdit->setText("1001");
        txnrForm->searchButton->click();
        txnrForm->memberList->okButton->click();
        txnrForm->contentEdit->setText("新加");
        txnrForm->saveButton->click();
        return d->result();
    };
    page->addButton->click();
    // The filter's result is gone after adding: the mode is still All, so all four rows return,
    // the new one on top.
    EXPECT_EQ(contents(), (QStringList{"新加", "生日", "明天回访", "周日回访"}));

    // Changing the selected row; then deleting it after the question.
    list.first();
    scripts["txnrForm"] = [](QDialog* d) {
        EXPECT_FALSE(txnrForm->adding());
        EXPECT_EQ(txnrForm->contentEdit->text(), "新加");
        txnrForm->contentEdit->setText("改过");
        txnrForm->saveButton->click();
        return d->result();
    };
    page->changeButton->click();
    EXPECT_EQ(contents().value(0), "改过");
    // Changing rebuilds the list, so the row is selected afresh; delete works on the current row,
    // and reading the contents moves that to the end.
    list.first();
    // Queues a No for the first question, which keeps all four rows. The second delete has no
    // queued reply and goes through.
    answers << false;
    page->deleteButton->click();
    EXPECT_EQ(contents().size(), 4);
    list.first();
    page->deleteButton->click();
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.last().text, "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(contents(), (QStringList{"生日", "明天回访", "周日回访"}));
    // Counts the reminders themselves, as the list on the page is a separate copy.
    EXPECT_EQ(db().scalar("select count(*) from [事件提醒]").toInt(), 3);
}

TEST_F(Reminders, TheShapedButtonOfModeThreeOpensTheViewer)
{
    addDue("1001", today(), "续卡");
    // No possible count, so a script that never ran shows up as -1 rather than as an empty list.
    int rows = -1;
    scripts["dqtxForm"] = [&](QDialog* d) {
        rows = OstrelDMForm->ADOQ_dqtx.recordCount();
        EXPECT_TRUE(dqtxForm->todayRadio->isChecked());
        d->reject();
        return d->result();
    };
    login();
    ASSERT_TRUE(mainForm->switchMode(3));
    mainForm->pageButtons[1]->click();
    EXPECT_EQ(dialogsShown, (QStringList{"mrtxForm", "dqtxForm"}));  // the due date shows at login too
    EXPECT_EQ(rows, 1);
}

// While the password is typed, page 3 reads the day's list between events; showing the page, or
// rebuilding its list another way, completes or replaces that reading, never overwritten later.
TEST_F(Reminders, ThePageReadsTheDaysListBetweenEvents)
{
    // Three rows for Sunday are due today and the monthly one added next is not, so a finished
    // day's list has 3 rows and a full one 4.
    for (int i = 0; i < 3; ++i) addEvent("1001", "2:每周", "0000001", "七", QString("周日%1").arg(i));
    addEvent("1002", "3:每月", "11", "11号", "明天");
    auto* page = static_cast<EventRemindersPage*>(mainForm->page(3));
    DataSet& list = OstrelDMForm->ADODS_tmpsjtx;
    // Counts the temporary table that backs the page, so progress can be seen without the grid.
    const auto count = [&] { return db().scalar("select count(*) from [临时事件提醒]").toInt(); };
    // Lets the slices run between events until the runner stops, at most 1000 turns.
    const auto idle = [&] {
        for (int turns = 0; turns < 1000 && page->runner->running(); ++turns) QApplication::processEvents();
    };

    // Starts from an empty table, so the 3 rows below can only come from the reading that follows.
    db().exec("delete from [临时事件提醒]");
    page->openListsSoon();
    EXPECT_TRUE(page->runner->running());
    idle();
    EXPECT_FALSE(page->runner->running());
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(list.isOpen());

    page->openListsSoon();
    // Added after the reading has begun, yet it has to be in the list once the page is shown: 3 +
    // 1 = 4.
    addEvent("2001", "2:每周", "0000001", "七", "新加");
    mainForm->showPage(3);  // completed at once when the page comes up
    EXPECT_FALSE(page->runner->running());
    EXPECT_EQ(count(), 4);

    page->openListsSoon();
    page->allClicked();
    // Gives the abandoned reading a chance to write late; if it did, the count would fall back to
    // the 4 rows due today.
    idle();
    EXPECT_EQ(count(), 5);  // 全部, not the day's list read before
    EXPECT_EQ(page->listMode(), EventListMode::All);
}

TEST_F(Reminders, CashierFrontAddsAndChangesTheMembersEventReminders)
{
    login();
    CashierFrontPage* front = cashierFront;
    // The reminders belong to the member loaded here, and the card and name passed to the window
    // come from this step.
    ASSERT_TRUE(front->loadMember("1001", true));
    front->eventRadio->click();
    scripts["txnrForm"] = [](QDialog* d) {
        // Asks whether the field would show if its window did, so the check doesn't depend on the
        // window being on screen.
        EXPECT_FALSE(txnrForm->searchEdit->isVisibleTo(txnrForm));
        EXPECT_EQ(txnrForm->cardValue->text(), "1001");
        EXPECT_EQ(txnrForm->nameValue->text(), "张三");
        txnrForm->contentEdit->setText("今天回访");
        txnrForm->saveButton->click();  // one-off, today
        return d->result();
    };
    front->addReminderButton->click();
    DataSet& mine = OstrelDMForm->ADODS_tmpgrtx;
    ASSERT_EQ(mine.recordCount(), 1);
    EXPECT_EQ(mine.text("提醒内容"), "今天回访");
    EXPECT_EQ(mine.text("提醒时间"), "2024-03-10");

    // Replaces the script used for adding, as both actions open the same window under the same
    // name.
    scripts["txnrForm"] = [](QDialog* d) {
        EXPECT_FALSE(txnrForm->adding());
        EXPECT_EQ(txnrForm->dateEdit->text(), "2024-03-10");
        txnrForm->resultEdit->setText("已约");
        // Index 1 is "2:已联系"; the status codes count from 1 and the list from 0.
        txnrForm->statusCombo->setCurrentIndex(1);
        txnrForm->saveButton->click();
        return d->result();
    };
    front->modifyReminderButton->click();
    // Still one row, so the change updated the reminder and the member's list was read again.
    ASSERT_EQ(mine.recordCount(), 1);
    EXPECT_EQ(mine.text("联系结果"), "已约");
    EXPECT_EQ(mine.text("提醒状态"), "2:已联系");
    EXPECT_EQ(dialogsShown, (QStringList{"txnrForm", "txnrForm"}));
}
