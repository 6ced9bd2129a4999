/*
 * Drives the card service windows through their real widgets and checks the messages, the focus
 * and the stored rows. A test registers a script under a dialog's name; when the program shows
 * that dialog, the script fills in fields, clicks buttons and returns the dialog's result. Scripts
 * can nest, because a click in one window may open another whose script then runs before the click
 * returns. The fixture gathers messages and the names of shown dialogs, and questions are answered
 * from a queue that has to be filled beforehand.
 */
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "members/ThyhkForm.h"
#include "members/ThyjcczForm.h"
#include "members/ThykzzForm.h"
#include "members/ThymmForm.h"
#include "members/ThyxfForm.h"
#include "members/card_services_ui.h"
#include "members/pick_list_ui.h"
#include "support/ui_support.h"
#include "widgets/edits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace qv;
using qv::ui::MessageIcon;

class CardWindows : public test::UiFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the inserts below need its data module.
        UiFixture::SetUp();
        // S1 has money and a password, S2 has no password, and S3 is marked as lost. The tests
        // choose a card by these differences.
        add("S1", 123.45, "可用", "9");
        add("S2", 10, "可用", "");
        add("S3", 5, "不可用", "");
        // This mode credits 1.1 times the payment. S2 is switched to it afterwards because add()
        // gives every member the mode without a discount.
        data->db().exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                        "values('2','存十送一','存款优惠',1.1,0,0,'实际款=所付存款*1.1',1)");
        data->db().exec("update [会员信息] set [优惠方式]='存十送一' where [会员卡号]='S2'");
    }
    void add(const QString& card, double balance, const QString& state, const QString& password)
    {
        data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[当前状态],[卡内余额],[累计消费]) "
                        "values(:k,:n,'普通会员',:p,'不优惠',:s,:b,0)",
                        {{"k", card}, {"n", "会员" + card}, {"p", password}, {"s", state}, {"b", balance}});
    }
    double balance(const QString& card)
    {
        return data->db().scalar("select [卡内余额] from [会员信息] where [会员卡号]=:k", {{"k", card}}).toDouble();
    }
};

TEST_F(CardWindows, TransferSearchesCardNumbersOnlyAndAsksThePassword)
{
    // Both scripts share this variable by reference. The outer one changes it between two clicks,
    // so the password window types a wrong password first and the right one next.
    QString passwordTyped = "8";
    scripts["hymmForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThymmForm*>(d);
        EXPECT_EQ(f->windowTitle(), "验证密码");
        EXPECT_EQ(f->cardEdit->text(), "S1");
        f->passwordEdit->setText(passwordTyped);
        f->okButton->click();
        // A wrong password leaves the window open, so the script has to cancel it to hand control
        // back to the transfer window.
        if (f->result() != QDialog::Accepted) f->cancelButton->click();
        return f->result();
    };
    scripts["hykzzForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThykzzForm*>(d);
        EXPECT_EQ(f->balanceEdit->text(), "123.45元");
        EXPECT_TRUE(f->wholeAmountRadio->isChecked());
        EXPECT_FALSE(f->amountEdit->isEnabled());
        // No target has been chosen yet, so this click has to end in a message and not in the
        // password window.
        f->okButton->click();
        EXPECT_EQ(messages.last().text, "请选择转入的会员卡号！");
        // Every member's name here begins with this text, so a search by name would have found
        // rows.
        f->targetSearchEdit->setText("会员");  // a name fragment finds nothing
        f->searchButton->click();
        EXPECT_EQ(OstrelDMForm->ADODS_zrhy.recordCount(), 0);
        f->targetSearchEdit->setText("S2");
        f->searchButton->click();
        EXPECT_EQ(OstrelDMForm->ADODS_zrhy.recordCount(), 1);
        // Confirming the list copies the found member into the target boxes and clears the search
        // box.
        f->targetList->okButton->click();
        EXPECT_EQ(f->targetCardEdit->text(), "S2");
        EXPECT_EQ(f->targetBalanceEdit->text(), "10.00元");
        EXPECT_TRUE(f->targetSearchEdit->text().isEmpty());
        // This one click yields two messages: an error from the password window, then a notice
        // from the transfer window that the transfer cannot go on.
        f->okButton->click();  // wrong password
        EXPECT_EQ(messages.last().text, "会员密码不正确，无法正常转帐！");
        passwordTyped = "9";
        f->okButton->click();
        return f->result();
    };
    ui::openTransfer("S1");
    QStringList texts;
    for (const auto& m : messages) texts << m.text;
    // The complete list in its order shows that no message is repeated and that success is
    // reported once.
    EXPECT_EQ(texts, (QStringList{"请选择转入的会员卡号！", "会员密码不正确！", "会员密码不正确，无法正常转帐！", "会员转帐成功！"}));
    EXPECT_EQ(messages[1].icon, MessageIcon::Error);
    EXPECT_EQ(messages[2].icon, MessageIcon::Notice);
    EXPECT_EQ(messages[2].title, "提示信息");
    EXPECT_DOUBLE_EQ(balance("S1"), 0);
    // The whole amount was left selected: 10 + 123.45 = 133.45.
    EXPECT_DOUBLE_EQ(balance("S2"), 133.45);

    ui::openTransfer("S3");
    EXPECT_EQ(lastMessage(), "该会员卡状态为不可用，不能转帐！");
}

TEST_F(CardWindows, LossThroughThePasswordWindow)
{
    scripts["hymmForm"] = [](QDialog* d) {
        auto* f = static_cast<ThymmForm*>(d);
        EXPECT_EQ(f->windowTitle(), "会员卡挂失");
        f->okButton->click();  // no password: an empty box passes
        return f->result();
    };
    ui::reportLoss("S2");
    EXPECT_EQ(lastMessage(), "会员卡挂失成功！");
    ui::reportLoss("S2");
    EXPECT_EQ(lastMessage(), "该会员卡已挂失！");
    EXPECT_EQ(data->db().scalar("select [当前状态] from [会员信息] where [会员卡号]='S2'").toString(), "不可用");
    // Had a window opened, the script above would have failed on its title, which is different
    // when a password is only verified.
    EXPECT_TRUE(ui::verifyMemberPassword("S2", "会员S2"));  // no password: no window
}

TEST_F(CardWindows, RechargeProposesTheCreditAndTheCashierMayOverwriteIt)
{
    scripts["hyxfForm"] = [](QDialog* d) {
        auto* f = static_cast<ThyxfForm*>(d);
        EXPECT_EQ(f->modeEdit->text(), "实际款=所付存款*1.1");
        EXPECT_EQ(f->balanceEdit->text(), "10.00元");
        f->paidEdit->setText("100");
        // Typing the payment fills in the credit at once: 100 * 1.1 = 110.
        EXPECT_EQ(f->creditedEdit->text(), "110");
        // The cashier's own figure stands only until the payment is edited again. After "abc" is
        // refused, entering 100 brings back 110 and the 120 has to be typed once more.
        f->creditedEdit->setText("120");
        f->paidEdit->setText("abc");
        f->okButton->click();
        f->paidEdit->setText("100");
        EXPECT_EQ(f->creditedEdit->text(), "110");
        f->creditedEdit->setText("120");
        f->okButton->click();
        return f->result();
    };
    EXPECT_TRUE(hyxfForm->openFor("S2"));
    // The refused "abc" is the only message; a successful recharge closes without one.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "续费金额必须是数字！");
    // The credit is added, not the payment: 10 + 120 = 130. The 20 beyond the 100 paid is recorded
    // as the discount.
    EXPECT_DOUBLE_EQ(balance("S2"), 130);
    EXPECT_DOUBLE_EQ(data->db().scalar("select [优惠金额] from [会员充值] where [会员卡号]='S2'").toDouble(), 20);
    ui::openRecharge("S3");
    EXPECT_EQ(lastMessage(), "该会员卡的状态是不可用，不能续费！");
}

TEST_F(CardWindows, ReplacingTheCardShownOnTheFrontShowsItUnderTheNewNumber)
{
    login();
    // The card has to be the current member at the front before it is replaced, or there would be
    // nothing to carry over to the new number.
    ASSERT_TRUE(cashierFront->loadMember("S2", true));
    scripts["hyhkForm"] = [](QDialog* d) {
        auto* f = static_cast<ThyhkForm*>(d);
        // S2 has no password, so the old password box can stay empty. The blanks around the number
        // are trimmed.
        f->newCardEdit->setText(" S9 ");
        f->okButton->click();
        return f->result();
    };
    ui::openReplacement("S2");
    EXPECT_EQ(lastMessage(), "会员换卡成功！");
    // The front has to follow the new number by itself, as the test does not load the member
    // again.
    EXPECT_EQ(currentMember().card(), "S9");
}

// A wrong password keeps the password window open with the focus on the password; the lost card
// is then refused by the cashier front, and cancelling the loss of a usable card is refused.
TEST_F(CardWindows, AWrongPasswordKeepsThePasswordWindowOpenAndALostCardIsRefusedAtTheFront)
{
    int attempts = 0;
    scripts["hymmForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThymmForm*>(d);
        f->passwordEdit->setText("8");
        f->okButton->click();
        ++attempts;
        EXPECT_EQ(lastMessage(), "会员密码不正确！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        // The window is still open, so the script can correct the entry in place instead of being
        // called again.
        EXPECT_NE(f->result(), QDialog::Accepted);
        EXPECT_EQ(f->focusWidget(), f->passwordEdit);
        // Read while the window is still open: the failed attempt has not marked the card as lost.
        EXPECT_EQ(data->db().scalar("select [当前状态] from [会员信息] where [会员卡号]='S1'").toString(), "可用");
        f->passwordEdit->setText(" 9 ");
        f->okButton->click();
        return f->result();
    };
    ui::reportLoss("S1");
    // The script ran once, so both passwords were typed into the same window.
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(lastMessage(), "会员卡挂失成功！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Success);
    EXPECT_EQ(data->db().scalar("select [当前状态] from [会员信息] where [会员卡号]='S1'").toString(), "不可用");

    // Loading the lost card fails and leaves the front without a current member.
    EXPECT_FALSE(cashierFront->loadMember("S1", true));
    EXPECT_EQ(lastMessage(), "该会员卡状态为不可用，不能消费！");
    EXPECT_TRUE(currentMember().isEmpty());

    // Cleared so that the emptiness check below covers only the attempt to cancel.
    dialogsShown.clear();
    ui::cancelLoss("S2");
    EXPECT_EQ(lastMessage(), "该会员卡未被挂失！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
    // The refusal comes before a password is asked for.
    EXPECT_TRUE(dialogsShown.isEmpty());
}

TEST_F(CardWindows, TransferRefusalsFocusTheirFieldAndMoveNothing)
{
    // A member with nothing to transfer; the window does open for it, and the refusal comes on OK.
    add("S0", 0, "可用", "");
    scripts["hykzzForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThykzzForm*>(d);
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "没有多余的金额可以转帐！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
        return f->result();
    };
    ui::openTransfer("S0");

    QStringList seen;
    scripts["hykzzForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThykzzForm*>(d);
        // Clicks OK, notes the message and checks its icon and the focus. It also checks that the
        // window was not accepted, so each refusal leaves it ready for the next entry. A null
        // focus skips the focus check.
        auto press = [&](QWidget* focus, MessageIcon icon) {
            f->okButton->click();
            seen << lastMessage();
            EXPECT_EQ(messages.last().icon, icon) << lastMessage().toStdString();
            if (focus) {
                EXPECT_EQ(f->focusWidget(), focus) << lastMessage().toStdString();
            }
            EXPECT_NE(f->result(), QDialog::Accepted);
        };
        f->givenAmountRadio->click();
        EXPECT_TRUE(f->amountEdit->isEnabled());
        f->amountEdit->setText("0");
        press(f->amountEdit, MessageIcon::Error);
        // One cent more than the 123.45 on the card.
        f->amountEdit->setText("123.46");
        press(f->amountEdit, MessageIcon::Notice);
        f->amountEdit->setText("123.45");  // all of it is allowed: the next check speaks
        press(f->searchButton, MessageIcon::Notice);
        // The search does offer the source card itself; it is turned down only on OK, with no
        // field to go back to.
        f->targetSearchEdit->setText("S1");  // the source itself as target
        f->searchButton->click();
        f->targetList->okButton->click();
        press(nullptr, MessageIcon::Notice);
        f->cancelButton->click();
        return f->result();
    };
    ui::openTransfer("S1");
    EXPECT_EQ(seen, (QStringList{"转帐金额不能是零！", "指定转入的金额超出卡内余额，不能转帐！", "请选择转入的会员卡号！", "同一卡号不能相互转帐！"}));
    EXPECT_FALSE(dialogsShown.contains("hymmForm"));  // no password asked before the checks pass
    EXPECT_DOUBLE_EQ(balance("S1"), 123.45);
    EXPECT_DOUBLE_EQ(balance("S2"), 10);
}

TEST_F(CardWindows, ReplacementRefusalsFocusTheirBoxAndKeepTheCard)
{
    QStringList seen;
    scripts["hyhkForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyhkForm*>(d);
        // As in the transfer test, each refused click has to leave the window open, but here every
        // refusal also has a box of its own that takes the focus.
        auto press = [&](QWidget* focus, MessageIcon icon) {
            f->okButton->click();
            seen << lastMessage();
            EXPECT_EQ(messages.last().icon, icon) << lastMessage().toStdString();
            EXPECT_EQ(f->focusWidget(), focus) << lastMessage().toStdString();
            EXPECT_NE(f->result(), QDialog::Accepted);
        };
        f->newCardEdit->setText("  ");
        press(f->newCardEdit, MessageIcon::Error);
        f->newCardEdit->setText("S2");
        press(f->newCardEdit, MessageIcon::Error);
        // S8 is a free number, so the checks move on to the passwords. Each step mends the fault
        // just reported and leaves the next one.
        f->newCardEdit->setText("S8");
        f->oldPasswordEdit->setText("8");
        press(f->oldPasswordEdit, MessageIcon::Notice);
        f->oldPasswordEdit->setText("9");
        f->newPasswordEdit->setText("1");
        f->confirmEdit->setText("2");
        press(f->newPasswordEdit, MessageIcon::Notice);
        f->cancelButton->click();
        return f->result();
    };
    ui::openReplacement("S1");
    EXPECT_EQ(seen, (QStringList{"会员卡号不能为空！", "会员卡号已存在！", "输入的旧密码不正确，请重新输入！", "两次输入的会员密码不相同，请重新输入！"}));
    EXPECT_DOUBLE_EQ(balance("S1"), 123.45);
    // No member may have been stored under the number that was tried.
    EXPECT_EQ(data->db().scalar("select count(*) from [会员信息] where [会员卡号]='S8'").toInt(), 0);

    dialogsShown.clear();
    ui::openReplacement("0000");
    EXPECT_EQ(lastMessage(), "卡号：0000是默认为会员，不能更换卡号！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
    ui::openReplacement("S3");
    EXPECT_EQ(lastMessage(), "该会员卡状态为不可用，不能换卡！");
    // Both cards are turned away before the replacement window is shown.
    EXPECT_TRUE(dialogsShown.isEmpty());
}

TEST_F(CardWindows, ARechargeOfZeroStaysOpenAndAMissingModeOpensNothing)
{
    scripts["hyxfForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxfForm*>(d);
        EXPECT_EQ(f->paidEdit->text(), "0");
        EXPECT_EQ(f->creditedEdit->text(), "0");
        // A credit alone is not enough: with nothing paid the recharge is refused and the focus
        // goes to the payment.
        f->creditedEdit->setText("5");
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "交费金额不能是零！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_EQ(f->focusWidget(), f->paidEdit);
        EXPECT_NE(f->result(), QDialog::Accepted);
        f->cancelButton->click();
        return f->result();
    };
    // A cancelled window returns false, and the balance and the recharge table stay as they were.
    EXPECT_FALSE(hyxfForm->openFor("S2"));
    EXPECT_DOUBLE_EQ(balance("S2"), 10);
    EXPECT_EQ(data->db().scalar("select count(*) from [会员充值]").toInt(), 0);

    // S1 now names a recharge mode that has no row, so there is no rule to work out a credit from.
    data->db().exec("update [会员信息] set [优惠方式]='已删除的方式' where [会员卡号]='S1'");
    dialogsShown.clear();
    // The count is taken first because earlier messages stay in the list; an equal count means the
    // call ended without a word.
    const int before = messages.size();
    ui::openRecharge("S1");
    EXPECT_TRUE(dialogsShown.isEmpty());
    EXPECT_EQ(messages.size(), before);
}

// 保存 asks first; Cancel writes nothing and keeps the window; OK applies the items, even to a lost
// card. Items left in the work table from before are gone when the window opens.
TEST_F(CardWindows, CountRechargeAsksBeforeSavingAndStartsFromAnEmptyWorkTable)
{
    Database& db = data->db();
    db.exec("insert into [临时计次充值] ([服务编号],[服务名称],[交费金额],[可用次数]) values('F09','旧的',1,1)");
    scripts["hyjcczForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyjcczForm*>(d);
        EXPECT_EQ(f->pagesTab->currentIndex(), 0);
        EXPECT_EQ(f->cardEdit->text(), "S3");
        // Opening the window has emptied the work table, so F09 from above is gone.
        EXPECT_EQ(OstrelDMForm->ADODS_tmpjccz.recordCount(), 0);
        // The item goes straight into the work table, so the open list has to be requeried before
        // the window can see it.
        db.exec("insert into [临时计次充值] ([服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) "
                "values('F01','洗发',300,10,'2024-05-06 09:00:00')");
        OstrelDMForm->ADODS_tmpjccz.requery();
        // The answer has to be queued before the click, because the question is asked during it.
        answers << false;
        f->saveButton->click();
        EXPECT_EQ(lastMessage(), "确定保存新添加的计次项目？");
        EXPECT_EQ(messages.last().title, "提示信息");
        EXPECT_EQ(messages.last().icon, MessageIcon::Question);
        EXPECT_NE(f->result(), QDialog::Accepted);
        EXPECT_EQ(db.scalar("select count(*) from [会员计次充值]").toInt(), 0);
        EXPECT_EQ(db.scalar("select count(*) from [会员充值]").toInt(), 0);
        answers << true;
        f->saveButton->click();
        return f->result();
    };
    EXPECT_TRUE(hyjcczForm->openFor("S3"));  // a lost card
    // The ten uses are added to the member's remaining count and also stored under the service
    // F01.
    EXPECT_EQ(db.scalar("select [剩余次数] from [会员信息] where [会员卡号]='S3'").toInt(), 10);
    EXPECT_EQ(db.scalar("select [可用次数] from [会员计次充值] where [会员卡号]='S3' and [服务编号]='F01'").toInt(), 10);
    EXPECT_EQ(db.scalar("select count(*) from [会员计次充值] where [服务编号]='F09'").toInt(), 0);
    EXPECT_DOUBLE_EQ(balance("S3"), 5);  // stored value untouched
    // The work list is closed again once the window is done.
    EXPECT_FALSE(OstrelDMForm->ADODS_tmpjccz.isOpen());

    // Nothing entered: 保存 still closes the window and writes nothing.
    scripts["hyjcczForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyjcczForm*>(d);
        answers << true;
        f->saveButton->click();
        return f->result();
    };
    // The window reports success although nothing was entered, so the result does not tell a
    // caller whether anything was written.
    EXPECT_TRUE(hyjcczForm->openFor("S2"));
    EXPECT_EQ(db.scalar("select count(*) from [会员充值] where [会员卡号]='S2'").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from [会员计次充值] where [会员卡号]='S2'").toInt(), 0);
}
