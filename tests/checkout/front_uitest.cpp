/*
 * Tests the cashier front page: looking a member up by card or through the selection list, the
 * member panel, the bill and goods lists, and the two reminder sub-pages. The fixture fixes the
 * clock at 2024-03-10 and seeds members, bills and due dates around that day. Tests type into the
 * card box or click the page's buttons, then compare three places that have to agree: the labels
 * of the page, currentMember() and the data sets of OstrelDMForm behind the grids. Messages and
 * opened dialogs are recorded, and queued answers and scripts respond to questions and windows.
 */
#include "app/TmainForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "members/pick_list_ui.h"
#include "reminders/TdqtxszForm.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

using namespace qv;
using qv::ui::MessageIcon;

// Fixture for the front. It starts without a loaded member, so a test that needs one calls enter()
// first.
class Front : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // 2024-03-10 is a Sunday. The weekly, monthly and due-date reminders in the tests are all
        // chosen against this day.
        setFixedNow(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
        // The card numbers and names are picked for the lookups: 1001 is a prefix of 10011, one
        // name holds a quote and an asterisk, and 3003 is not usable.
        addMember("1001", "张三", "可用", 120, 133.45, 8);
        addMember("10011", "李四", "可用", 0, 0, 0);
        addMember("2002", "王'五*", "可用", 0, 0, 0);
        addMember("3003", "赵六", "不可用", 0, 0, 0);
        Database& db = data->db();
        // The second bill is the newer one, so it is expected first in the list and its goods are
        // the ones shown after a lookup.
        db.exec("insert into [会员消费] ([消费编号],[会员卡号],[消费日期],[消费金额],[消费次数],[所得积分]) values"
                "('20240301001','1001','2024-03-01 09:00:00',30,0,3),('20240305002','1001','2024-03-05 09:00:00',45,0,4)");
        // One line for the older bill and two for the newer, so the number of goods rows tells
        // which bill is selected.
        db.exec("insert into [消费商品] ([消费编号],[会员卡号],[商品名称],[单价],[数量],[折扣率],[折后金额]) values"
                "('20240301001','1001','洗发',30,1,1,30),('20240305002','1001','烫发',50,1,0.9,45),"
                "('20240305002','1001','护理',10,1,1,10)");
        // Due on the fixed day, so it is listed; the next row is due a day later and must be left
        // out.
        db.exec("insert into [到期提醒] ([会员卡号],[事件名称],[到期时间],[备注]) values('1001','续卡','2024-03-10 00:00:00','年卡')");
        db.exec("insert into [到期提醒] ([会员卡号],[事件名称],[到期时间],[备注]) values('1001','续卡','2024-03-11 00:00:00','')");
        mainForm->resize(1100, 760);
    }
    // Gives the clock an invalid time after the base class has finished, so the fixed day does not
    // carry over into later tests of the same program.
    void TearDown() override
    {
        UiFixture::TearDown();
        setFixedNow(QDateTime());
    }
    // Values are bound by name, which lets a name such as 王'五* be stored without escaping. Phone,
    // address, grade and note are the same for every member added here.
    void addMember(const QString& card, const QString& name, const QString& state, int points, double balance, int uses)
    {
        data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[剩余次数],"
                        "[联系电话],[联系地址],[其它信息],[备注信息]) values(:k,:n,'普通会员','不优惠',:p,:s,:b,:u,'13800001111','北京路8号','老顾客','喜欢周末来')",
                        {{"k", card}, {"n", name}, {"p", points}, {"s", state}, {"b", balance}, {"u", uses}});
    }
    // Works like a scan or typed card: it replaces the text and sends Return straight to the box,
    // so it does not depend on which widget has the focus.
    void enter(const QString& text)
    {
        front()->cardEdit->setText(text);
        QTest::keyClick(front()->cardEdit, Qt::Key_Return);
    }
    CashierFrontPage* front() { return cashierFront; }
    // Collects the card numbers, column 0 of the selection list, in the order of the list, so
    // comparisons check the order as well as the content.
    QStringList listed()
    {
        QStringList cards;
        DataSet& ds = OstrelDMForm->ADODS_xfhy;
        for (int i = 0; i < ds.recordCount(); ++i) cards << ds.row(i).value(0).toString();
        return cards;
    }
};

// Without a member the lists are open with no rows, not closed; the grids therefore already have
// their columns.
TEST_F(Front, StartsClearedWithEmptyListsAndDueDatesChosen)
{
    EXPECT_EQ(mainForm->page(0), front());
    EXPECT_TRUE(currentMember().isEmpty());
    EXPECT_TRUE(front()->cardLabel->text().isEmpty());
    EXPECT_TRUE(front()->dueRadio->isChecked());
    // isHidden looks at the widget's own state. isVisible would also be false whenever the main
    // window is not on screen and would prove nothing about the list.
    EXPECT_TRUE(front()->selectionList->isHidden());
    EXPECT_TRUE(OstrelDMForm->ADOQ_xfxx.isOpen());
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 0);
    EXPECT_EQ(OstrelDMForm->ADOQ_xfspxx.columns(), (QStringList{"商品名称", "单价", "数量", "合计金额"}));
    EXPECT_TRUE(OstrelDMForm->ADOQ_xfdqtx.isOpen());
    EXPECT_TRUE(OstrelDMForm->ADOQ_gzd.isOpen());
    EXPECT_EQ(front()->cardEdit->accessibleName(), "请输入会员卡号或姓名：");
    EXPECT_EQ(front()->billsMenu->actions().size(), 6);
}

TEST_F(Front, EnterLoadsTheMemberWithTheNewestBillsGoods)
{
    // The surrounding blanks are ignored for the lookup, but the box keeps the text as it was
    // typed.
    enter("  1001 ");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(front()->cardEdit->text(), "  1001 ");
    EXPECT_EQ(front()->cardLabel->text(), "1001");
    EXPECT_EQ(front()->nameLabel->text(), "张三");
    EXPECT_EQ(front()->pointsLabel->text(), "120分");
    EXPECT_EQ(front()->balanceLabel->text(), "133.45元");
    EXPECT_EQ(front()->remainingLabel->text(), "8次");
    EXPECT_EQ(front()->stateLabel->text(), "可用");
    EXPECT_EQ(front()->addressLabel->text(), "北京路8号");
    EXPECT_EQ(front()->noteEdit->toPlainText(), "喜欢周末来");
    EXPECT_EQ(currentMember().card(), "1001");
    EXPECT_EQ(currentMember().balanceText(), "133.45元");

    DataSet& bills = OstrelDMForm->ADOQ_xfxx;
    // Fatal, since the following lines read the current bill.
    ASSERT_EQ(bills.recordCount(), 2);
    EXPECT_EQ(bills.text("消费编号"), "20240305002");
    EXPECT_TRUE(front()->billsGrid->isColumnHidden(0));
    DataSet& goods = OstrelDMForm->ADOQ_xfspxx;
    ASSERT_EQ(goods.recordCount(), 2);  // the newest bill, without a click
    // The seeded list price is 50 with a rate of 0.9; the column shows the discounted 45.
    EXPECT_DOUBLE_EQ(goods.toDouble("单价"), 45);

    // A click on the older bill shows its goods.
    const QRect cell = front()->billsGrid->visualRect(front()->billsGrid->model()->index(1, 1));
    // The cell is in row 1, the older bill, and in column 1 because column 0 is hidden and has no
    // area to click.
    QTest::mouseClick(front()->billsGrid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(goods.recordCount(), 1);
    EXPECT_EQ(goods.text("商品名称"), "洗发");

    // Only today's due date of the member.
    EXPECT_EQ(OstrelDMForm->ADOQ_xfdqtx.recordCount(), 1);
    EXPECT_EQ(OstrelDMForm->ADOQ_xfdqtx.text("提醒备注"), "年卡");

    // The panel follows what other windows write back.
    currentMember().setBalance(100.5);
    // Both setters are called on currentMember(), not on the page; the labels change without
    // another lookup.
    currentMember().setPoints(130);
    EXPECT_EQ(front()->balanceLabel->text(), "100.5元");
    EXPECT_EQ(front()->pointsLabel->text(), "130分");
}

// A refused lookup has to leave the panel, the bills and the chosen member as they were. Otherwise
// a mistyped card would silently change who is being served.
TEST_F(Front, RefusalsKeepThePreviousMember)
{
    enter("1001");
    // Must be refused although both 1001 and 10011 begin with it: Enter needs the full number,
    // while 查询 accepts a part.
    enter("100");  // a prefix is not a card number
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "会员卡号不存在！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Notice);
    enter("3003");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].text, "该会员卡状态为不可用，不能消费！");
    EXPECT_EQ(messages[1].icon, MessageIcon::Notice);
    EXPECT_EQ(front()->cardLabel->text(), "1001");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 2);
    // Blanks alone count as no input, so there is no third message.
    enter("   ");
    EXPECT_EQ(messages.size(), 2);
}

// Characters with a meaning in SQL or in filters have to be matched as plain text. If % or _ acted
// as a wildcard, their cases would list members instead of none.
TEST_F(Front, SearchMatchesTypedTextLiterallyAndTheListLoadsTheMember)
{
    struct Case {
        QString text;
        QStringList cards;
    };
    // The empty text lists every member, including 0000, which this fixture does not add. The
    // quote and the asterisk both lead to 2002 because its name contains them; 李 finds a member by
    // name.
    const Case cases[] = {
        {"", {"0000", "1001", "10011", "2002", "3003"}},
        {"100", {"1001", "10011"}},
        {"李", {"10011"}},
        {"'", {"2002"}},
        {"*", {"2002"}},
        {"%", {}},
        {"_", {}},
    };
    for (const Case& c : cases) {
        front()->cardEdit->setText(c.text);
        front()->searchButton->click();
        EXPECT_FALSE(front()->selectionList->isHidden());
        EXPECT_EQ(listed(), c.cards) << c.text.toStdString();
    }
    front()->cardEdit->setText("李");
    front()->browseButton->click();  // 浏览 ignores the box
    // All five members are listed although the box still holds 李.
    EXPECT_EQ(listed().size(), 5);

    // A lost card keeps the list open; a usable one closes it.
    ASSERT_TRUE(OstrelDMForm->ADODS_xfhy.locate("会员卡号", "3003"));
    // The unusable card is refused with the same message as on Enter, and the list stays open for
    // another choice.
    front()->selectionList->okButton->click();
    EXPECT_EQ(lastMessage(), "该会员卡状态为不可用，不能消费！");
    EXPECT_FALSE(front()->selectionList->isHidden());
    ASSERT_TRUE(OstrelDMForm->ADODS_xfhy.locate("会员卡号", "2002"));
    front()->selectionList->okButton->click();
    EXPECT_TRUE(front()->selectionList->isHidden());
    EXPECT_FALSE(OstrelDMForm->ADODS_xfhy.isOpen());
    EXPECT_EQ(front()->nameLabel->text(), "王'五*");
    // Picking from the list loads the member without overwriting the search text.
    EXPECT_EQ(front()->cardEdit->text(), "李");

    front()->searchButton->click();
    // Cancelling also drops the filter, so the next use of the list does not start from the old
    // search.
    front()->selectionList->cancelButton->click();
    EXPECT_TRUE(front()->selectionList->isHidden());
    EXPECT_FALSE(OstrelDMForm->ADODS_xfhy.isFiltered());
}

// Covers saving a note with and without a member, and then 清空 with the reminder buttons on an
// empty page.
TEST_F(Front, NoteNeedsAMemberAndClearEmptiesEverything)
{
    front()->saveNoteButton->click();
    EXPECT_EQ(lastMessage(), "请首先选择会员！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
    EXPECT_EQ(messages.last().title, "提示信息");
    enter("1001");
    front()->noteEdit->setPlainText("  下周来烫发  ");
    front()->saveNoteButton->click();
    EXPECT_EQ(lastMessage(), "信息保存成功！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Success);
    // The note is stored without its surrounding blanks.
    EXPECT_EQ(data->db().scalar("select [备注信息] from [会员信息] where [会员卡号]='1001'").toString(), "下周来烫发");
    front()->noteEdit->setPlainText("  \n  ");  // a blank note is stored empty
    front()->saveNoteButton->click();
    EXPECT_EQ(lastMessage(), "信息保存成功！");
    EXPECT_EQ(data->db().scalar("select [备注信息] from [会员信息] where [会员卡号]='1001'").toString(), "");

    // The event sub-page is chosen before clearing, to show that clearing empties the lists but
    // keeps the chosen sub-page.
    front()->eventRadio->click();
    front()->clearButton->click();
    EXPECT_TRUE(front()->cardEdit->text().isEmpty());
    EXPECT_TRUE(front()->cardLabel->text().isEmpty());
    EXPECT_TRUE(front()->balanceLabel->text().isEmpty());
    EXPECT_TRUE(currentMember().isEmpty());
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 0);
    EXPECT_EQ(OstrelDMForm->ADOQ_xfspxx.recordCount(), 0);
    // The grid is still bound to the event list, not to the due dates that are chosen at the
    // start.
    EXPECT_EQ(front()->remindersGrid->dataSet(), &OstrelDMForm->ADODS_tmpgrtx);
    EXPECT_EQ(OstrelDMForm->ADODS_tmpgrtx.recordCount(), 0);
    front()->addReminderButton->click();
    EXPECT_EQ(lastMessage(), "请首先选择会员！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
    // Modifying and deleting with the empty list do nothing.
    const int before = messages.size();
    dialogsShown.clear();
    // Both buttons are tried on the event list and, after the switch, on the due-date list.
    // Neither may ask, complain or open a window without a row.
    front()->modifyReminderButton->click();
    front()->deleteReminderButton->click();
    front()->dueRadio->click();
    front()->modifyReminderButton->click();
    front()->deleteReminderButton->click();
    EXPECT_EQ(messages.size(), before);
    EXPECT_TRUE(dialogsShown.isEmpty());
}

// Deletes an event reminder after a confirmed question, then adds a due date through its window
// and checks that the list follows.
TEST_F(Front, EventRemindersDueTodayAndDueDatesThroughTheirWindow)
{
    // The seventh place of 0000001 stands for Sunday, as its text 每周日 says, so this reminder is
    // due on the fixed day. The monthly one is for the 11th and is not.
    data->db().exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容]) values"
                    "('1001','张三','1:未联系','2:每周','0000001','每周日','回访'),('1001','张三','1:未联系','3:每月','11','每月11日','x')");
    enter("1001");
    front()->eventRadio->click();
    DataSet& events = OstrelDMForm->ADODS_tmpgrtx;
    ASSERT_EQ(events.recordCount(), 1);
    EXPECT_EQ(events.text("提醒内容"), "回访");
    EXPECT_TRUE(front()->remindersGrid->isColumnHidden(events.columnIndex("编号")));
    EXPECT_TRUE(front()->remindersGrid->isColumnHidden(events.columnIndex("提醒格式")));
    // The answer is queued first, because the question is asked during the click below.
    answers << true;
    front()->deleteReminderButton->click();
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(events.recordCount(), 0);
    EXPECT_EQ(data->db().scalar("select count(*) from [事件提醒] where [提醒方式]='2:每周'").toInt(), 0);

    front()->dueRadio->click();
    // Stored before the window is opened, so that findText below can find 生日 in its list.
    data->db().exec("insert into [事件名称] ([事件名称]) values('生日')");
    scripts["dqtxszForm"] = [](QDialog* d) {
        auto* f = static_cast<TdqtxszForm*>(d);
        EXPECT_EQ(f->CardNo, "1001");
        EXPECT_EQ(f->Caller, DueDateCaller::CashierFront);
        f->eventCombo->setCurrentIndex(f->eventCombo->findText("生日"));
        f->saveButton->click();
        return f->result();
    };
    front()->addReminderButton->click();
    // The seeded due date plus the new one. The script sets no date, so the new row is due on the
    // fixed day by default.
    EXPECT_EQ(OstrelDMForm->ADOQ_xfdqtx.recordCount(), 2);
    EXPECT_EQ(front()->remindersGrid->dataSet(), &OstrelDMForm->ADOQ_xfdqtx);
}

TEST_F(Front, ScreenshotWithALoadedMember)
{
    enter("1001");
    mainForm->showPage(0);
    mainForm->show();
    // Lets the pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("QUORVIA_SHOTS");
    const QImage shot = mainForm->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // A picture is written when QUORVIA_SHOTS names a folder; without it the test still checks
    // that the grab is not empty.
    if (!dir.isEmpty()) shot.save(dir + "/cashier_front.png");
}

// The key goes to the list's grid, and the list has to close together with its data set, as it
// does after a successful choice.
TEST_F(Front, EscapeClosesTheSelectionList)
{
    mainForm->showPage(0);
    mainForm->show();
    front()->browseButton->click();
    ASSERT_FALSE(front()->selectionList->isHidden());
    QTest::keyClick(front()->selectionList->grid, Qt::Key_Escape);
    EXPECT_TRUE(front()->selectionList->isHidden());
    EXPECT_FALSE(OstrelDMForm->ADODS_xfhy.isOpen());
}

// A member's malformed event reminder is left out of the front's list without a message; the
// member's other reminders due today are listed.
TEST_F(Front, AMalformedEventReminderIsLeftOutAndTheOthersListed)
{
    // The middle row has 十号 where a day number is expected. The other two are due on the fixed
    // day: every Sunday, and on the 10th of the month.
    data->db().exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容]) values"
                    "('1001','张三','1:未联系','2:每周','0000001','每周日','回访'),('1001','张三','1:未联系','3:每月','十号','','坏'),"
                    "('1001','张三','1:未联系','3:每月','10','10号','续卡')");
    // The sub-page is chosen before the member is loaded, so it is the lookup itself that fills
    // the event list.
    front()->eventRadio->click();
    enter("1001");
    EXPECT_TRUE(messages.isEmpty());
    DataSet& events = OstrelDMForm->ADODS_tmpgrtx;
    ASSERT_EQ(events.recordCount(), 2);
    // The two good rows keep the order in which they were stored.
    EXPECT_EQ(events.row(0).value(events.columnIndex("提醒内容")).toString(), "回访");
    EXPECT_EQ(events.row(1).value(events.columnIndex("提醒内容")).toString(), "续卡");
}

// A reminder list that fails to open shows its error, but the member's other lists are still
// opened: the previous member's hang bills and redemptions must not stay on show.
TEST_F(Front, AFailingReminderListDoesNotLeaveThePreviousMembersLists)
{
    Database& db = data->db();
    db.exec("insert into [挂帐单] ([挂帐单号],[挂帐时间],[挂帐金额],[会员卡号],[会员姓名]) values('G1','2024-03-09 10:00:00',20,'1001','张三')");
    db.exec("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[消费日期],[消费金额],[结帐状态]) "
            "values('G1','1001','张三','2024-03-09 10:00:00',20,'挂单')");
    db.exec("insert into [兑换商品记录] ([会员卡号],[会员姓名],[兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分]) "
            "values('1001','张三','2024-03-09 00:00:00','D1','毛巾',1,50,70)");
    // All seven days are set, so this reminder is due whatever weekday the fixed day is.
    db.exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容]) values"
            "('1001','张三','1:未联系','2:每周','1111111','每天','回访')");
    enter("1001");
    front()->eventRadio->click();
    // These lists must hold rows for 1001 first; the zeros expected after the switch to 2002 would
    // otherwise prove nothing.
    ASSERT_EQ(OstrelDMForm->ADODS_tmpgrtx.recordCount(), 1);
    ASSERT_EQ(OstrelDMForm->ADOQ_gzd.recordCount(), 1);
    ASSERT_EQ(OstrelDMForm->ADOQ_jfhsp.recordCount(), 1);

    db.exec("alter table [提醒项目] rename to [提醒项目_旧]");  // the birthday settings cannot be read
    // The member changes although the reminders fail, so all lists have to be renewed for 2002.
    enter("2002");
    // The table gets its name back before the checks, so a fatal check does not leave it renamed.
    db.exec("alter table [提醒项目_旧] rename to [提醒项目]");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(messages[0].text.contains("提醒项目"));
    EXPECT_EQ(front()->cardLabel->text(), "2002");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 0);
    EXPECT_EQ(OstrelDMForm->ADOQ_gzd.recordCount(), 0);
    EXPECT_EQ(OstrelDMForm->ADOQ_jfhsp.recordCount(), 0);
    // Open and without rows: the failure empties the list and does not leave it closed or with the
    // rows of 1001.
    EXPECT_TRUE(OstrelDMForm->ADODS_tmpgrtx.isOpen());
    EXPECT_EQ(OstrelDMForm->ADODS_tmpgrtx.recordCount(), 0);  // not 张三's reminder
}

// 确定 in the selection list does nothing when the list is closed or empty, or when the highlighted
// member was deleted meanwhile: no message, the shown member stays.
TEST_F(Front, SelectionOkDoesNothingWhenClosedEmptyOrTheMemberIsGone)
{
    enter("1001");
    // Called directly because the list and its 确定 button are hidden at this point.
    front()->BitBtn4Click();  // list closed
    front()->cardEdit->setText("没有这个人");
    front()->searchButton->click();
    ASSERT_EQ(OstrelDMForm->ADODS_xfhy.recordCount(), 0);
    front()->selectionList->okButton->click();  // empty list
    EXPECT_FALSE(front()->selectionList->isHidden());
    // Fills the list again after the search without a hit, so that a row can be highlighted.
    front()->browseButton->click();
    ASSERT_TRUE(OstrelDMForm->ADODS_xfhy.locate("会员卡号", "2002"));
    // The row is removed from the table while the open list still shows it; the choice then points
    // to a member that no longer exists.
    data->db().exec("delete from [会员信息] where [会员卡号]='2002'");
    front()->selectionList->okButton->click();  // gone meanwhile
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(front()->cardLabel->text(), "1001");
    EXPECT_EQ(currentMember().card(), "1001");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 2);
}

// The goods follow the selected bill. With no bill to select, the goods list has to be emptied
// explicitly or it would keep the two rows of 1001.
TEST_F(Front, AMemberWithoutBillsShowsNoGoodsAfterOneWithBills)
{
    enter("1001");
    ASSERT_EQ(OstrelDMForm->ADOQ_xfspxx.recordCount(), 2);
    enter("10011");
    EXPECT_EQ(front()->cardLabel->text(), "10011");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 0);
    EXPECT_TRUE(OstrelDMForm->ADOQ_xfspxx.isOpen());
    EXPECT_EQ(OstrelDMForm->ADOQ_xfspxx.recordCount(), 0);
    // The columns stay the same as at the start, so the grid keeps its layout without rows.
    EXPECT_EQ(OstrelDMForm->ADOQ_xfspxx.columns(), (QStringList{"商品名称", "单价", "数量", "合计金额"}));
    EXPECT_EQ(OstrelDMForm->ADOQ_xfdqtx.recordCount(), 0);  // 1001's due date is not 10011's
}

// The due-date list of the sub-page: a double-click opens the row in the due-date window, 增加提醒
// opens it empty for today, 删除提醒 asks first and Cancel keeps the row.
TEST_F(Front, DueDateSubPageModifiesAddsAndDeletesItsRows)
{
    Database& db = data->db();
    db.exec("insert into [事件名称] ([事件名称]) values('续卡'),('生日')");
    enter("1001");
    DataSet& due = OstrelDMForm->ADOQ_xfdqtx;
    ASSERT_EQ(due.recordCount(), 1);
    // Kept before the edit, because the row leaves the list once its date changes and the stored
    // record is checked by this number.
    const int id = due.toInt("编号");
    EXPECT_TRUE(front()->remindersGrid->isColumnHidden(due.columnIndex("编号")));

    scripts["dqtxszForm"] = [&](QDialog* d) {
        auto* f = static_cast<TdqtxszForm*>(d);
        EXPECT_FALSE(f->AddFlag);
        EXPECT_EQ(f->RowNo, id);
        EXPECT_EQ(f->CardNo, "1001");
        EXPECT_EQ(f->Caller, DueDateCaller::CashierFront);
        EXPECT_EQ(f->eventCombo->currentText(), "续卡");
        EXPECT_EQ(f->dueEdit->date(), QDate(2024, 3, 10));
        EXPECT_EQ(f->noteEdit->toPlainText(), "年卡");
        EXPECT_TRUE(f->eventsPanel->isHidden());
        f->dueEdit->setDate(QDate(2024, 3, 12));
        f->noteEdit->setPlainText("半年卡");
        f->saveButton->click();
        return f->result();
    };
    // Emits the grid's signal itself, which tests the page's reaction without simulating a
    // double-click.
    Q_EMIT front()->remindersGrid->rowDoubleClicked(0);
    EXPECT_EQ(dialogsShown.count("dqtxszForm"), 1);
    const Params key{{"id", id}};
    EXPECT_EQ(db.scalar("select [到期时间] from [到期提醒] where [编号]=:id", key).toString(), "2024-03-12 00:00:00");
    EXPECT_EQ(db.scalar("select [备注] from [到期提醒] where [编号]=:id", key).toString(), "半年卡");
    // The record still exists, but its new date is the 12th and the list shows the rows due on the
    // 10th.
    EXPECT_EQ(due.recordCount(), 0);  // no longer due today
    EXPECT_EQ(front()->remindersGrid->dataSet(), &due);

    // Replaces the script for modifying; the same window is now expected in its adding state, with
    // no event chosen and today's date.
    scripts["dqtxszForm"] = [&](QDialog* d) {
        auto* f = static_cast<TdqtxszForm*>(d);
        EXPECT_TRUE(f->AddFlag);
        EXPECT_EQ(f->eventCombo->currentIndex(), -1);
        EXPECT_EQ(f->dueEdit->date(), QDate(2024, 3, 10));
        EXPECT_TRUE(f->noteEdit->toPlainText().isEmpty());
        f->eventCombo->setCurrentIndex(f->eventCombo->findText("生日"));
        f->saveButton->click();
        return f->result();
    };
    front()->addReminderButton->click();
    ASSERT_EQ(due.recordCount(), 1);
    EXPECT_EQ(due.text("提醒名称"), "生日");

    // Queries again at every call, so it can be used before and after the deletion. It counts all
    // due dates of 1001, not just the ones listed today.
    const auto rows = [&] { return db.scalar("select count(*) from [到期提醒] where [会员卡号]='1001'").toInt(); };
    answers << false;
    front()->deleteReminderButton->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    EXPECT_EQ(due.recordCount(), 1);
    // The two seeded rows, due on the 12th and the 11th by now, and the new 生日.
    EXPECT_EQ(rows(), 3);
    answers << true;
    front()->deleteReminderButton->click();
    EXPECT_EQ(due.recordCount(), 0);
    EXPECT_EQ(rows(), 2);
    // The deleted row is the one that was listed, 生日; the two rows due on other days remain.
    EXPECT_EQ(db.scalar("select count(*) from [到期提醒] where [事件名称]='生日'").toInt(), 0);
}
