/*
 * Drives the bill window and the windows around it as a cashier would, by filling edits and
 * clicking buttons, then compares the screen with the database. Modal dialogs are handled by
 * scripts keyed by name: a script runs while its dialog is open and returns the dialog's result,
 * so it must be registered before the click that opens the dialog. Messages are recorded,
 * questions take the next entry of answers or count as yes when none is queued, and the preview
 * script collects receipts. A new bill is made for the member loaded in the cashier front.
 */
#include "app/TmainForm.h"
#include "app/session.h"
#include "checkout/TgzdForm.h"
#include "checkout/TlhjzForm.h"
#include "checkout/TxjjzForm.h"
#include "checkout/TxzxfspForm.h"
#include "checkout/TygtcForm.h"
#include "checkout/TzdydjForm.h"
#include "checkout/TzjhyxfForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "members/ThymmForm.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace qv;
using qv::ui::MessageIcon;

namespace {

class Till : public test::UiFixture {
protected:
    void SetUp() override
    {
        // data is used right below, so the base fixture has to run first.
        UiFixture::SetUp();
        login();
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        Database& db = data->db();
        db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                "values('02','银卡',0.9,0.8,0,99999)");
        // The empty password lets the bill window open without the password dialog; one test sets
        // a password to see it asked.
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],"
                "[剩余次数],[自动升级],[联系电话],[联系地址]) values('M1','张三','银卡','','不优惠',0,'可用',200,0,0,0,'139','南街')");
        db.exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
        db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                "('P1','咖啡',9.99,5,0.85,0,'饮料',0),('S1','按摩',50,0,0,0,'服务类',0),('P2','茶叶',30,10,0,0,'饮料',0)");
        // The receipt preview comes after the commit: it lists the bills stored by then.
        scripts["VarnPreview"] = [this](QDialog*) {
            EXPECT_FALSE(data->db().inTransaction());
            // Bill numbers are a date and a counter of fixed width, so the highest text is the
            // newest bill.
            receipts << data->db().scalar("select max([消费编号]) from [会员消费]").toString();
            return int(QDialog::Accepted);
        };
        // startNewBill works on the member shown in the front, so one must be loaded.
        ASSERT_TRUE(cashierFront->loadMember("M1", true));
    }
    TzjhyxfForm* w() { return zjhyxfForm; }
    // Adds a line through the search panel.
    void search(const QString& text, const QString& quantity)
    {
        // The text may be an item's code or its name, as S1 and 咖啡 show below.
        w()->goodsEdit->setText(text);
        w()->findButton->click();
        ASSERT_TRUE(w()->searchPanel->isVisible());
        w()->quantityEdit->setText(quantity);
        // After a refused quantity the panel stays open, and the test has to close it itself.
        w()->searchOkButton->click();
    }
    // The bill window runs `body` while it is open; returns the window's result.
    int withBill(std::function<void()> body)
    {
        // −1 stands for a window that never opened or was still open when body ended, so it cannot
        // be mistaken for Accepted or Rejected.
        int result = -1;
        scripts["zjhyxfForm"] = [this, body, &result](QDialog* d) {
            body();
            // The result is read only once the window has hidden itself; a visible window has not
            // decided yet.
            result = d->isVisible() ? -1 : d->result();
            return d->result();
        };
        // Returns only after the script has run, which is why result can be captured by reference.
        w()->startNewBill();
        return result;
    }
    int count(const QString& table) { return data->db().scalar(QString("select count(*) from [%1]").arg(table)).toInt(); }
    QVariant value(const QString& sql) { return data->db().scalar(sql); }
    QStringList receipts;
};

} // namespace

TEST_F(Till, ANewBillBySearchPaidInCashWithChange)
{
    const int r = withBill([this] {
        EXPECT_EQ(w()->cardLabel->text(), "M1");
        // The discount shown is the product rate of 银卡, 0.8, not the service rate 0.9.
        EXPECT_EQ(w()->discountLabel->text(), "0.8折");
        EXPECT_EQ(w()->balanceLabel->text(), "200元");
        EXPECT_EQ(w()->totalLabel->text(), "0.00元");
        EXPECT_EQ(w()->pointsBaseEdit->text(), "10");
        EXPECT_TRUE(w()->cardRadio->isChecked());
        EXPECT_TRUE(w()->linesGrid->isColumnHidden(0));
        search("咖啡", "3");
        EXPECT_FALSE(w()->searchPanel->isVisible());
        // 咖啡 is charged at its minimum rate: 29.97 × 0.85 = 25.47. The amount edit follows the
        // total when a line is added.
        EXPECT_EQ(w()->totalLabel->text(), "25.47元");
        EXPECT_EQ(w()->amountEdit->text(), "25.47");
        search("S1", "");  // an empty quantity is 1
        EXPECT_EQ(w()->totalLabel->text(), "70.47元");
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 2);
        // From here the amount to pay no longer matches the lines' 70.47, and payment must go by
        // what is typed.
        w()->amountEdit->setText("156.5");  // the cashier overwrites the amount
        w()->cashRadio->click();
        scripts["xjjzForm"] = [](QDialog*) {
            EXPECT_EQ(xjjzForm->dueEdit->text(), "156.5");
            EXPECT_EQ(xjjzForm->paidEdit->text(), "156.5");
            xjjzForm->paidEdit->setText("200");
            EXPECT_EQ(xjjzForm->changeEdit->text(), "43.5");
            xjjzForm->okButton->click();
            return xjjzForm->result();
        };
        w()->okButton->click();
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(receipts, QStringList{"20240506001"});
    EXPECT_DOUBLE_EQ(value("select [现金] from [会员消费]").toDouble(), 156.5);
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "现金");
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 200);
    EXPECT_EQ(count("消费商品"), 2);
    // The front shows the new bill with its goods.
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 1);
    EXPECT_EQ(OstrelDMForm->ADOQ_xfspxx.recordCount(), 2);
}

TEST_F(Till, PaidFromTheCardTheFrontShowsTheNewBalance)
{
    withBill([this] {
        // 2 × 30 × 0.8 = 48 from the 200 on the card, which is the preset way of paying.
        search("P2", "2");
        w()->okButton->click();
    });
    EXPECT_EQ(cashierFront->balanceLabel->text(), "152元");
    // The current member shared with the front must show the new balance too, not just the label.
    EXPECT_EQ(currentMember().balanceText(), "152元");
    EXPECT_DOUBLE_EQ(value("select [储值卡] from [会员消费]").toDouble(), 48);
}

TEST_F(Till, RefusalsKeepTheBillOpen)
{
    data->db().exec("update [积分设置] set [启用积分]=1,[积分规则]=1");
    const int r = withBill([this] {
        // A lone minus is no number, so no line is added and the panel waits for another try.
        search("P1", "-");
        EXPECT_EQ(lastMessage(), "消费数量必须是数字！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_TRUE(w()->searchPanel->isVisible());
        w()->searchExitButton->click();
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 0);

        w()->amountEdit->setText("300");
        w()->okButton->click();
        EXPECT_EQ(lastMessage(), "会员卡内余额不足，请选择其它消费方式！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Notice);

        // The amount is still 300, more than the card holds, yet the base is reported: it is
        // checked before the balance.
        w()->pointsBaseEdit->setText("0");
        w()->okButton->click();
        EXPECT_EQ(lastMessage(), "积分基数不能是零！");
        // Focus moves to the field that caused the refusal.
        EXPECT_EQ(w()->focusWidget(), w()->pointsBaseEdit);

        // A cash window closed without confirming writes nothing.
        w()->pointsBaseEdit->setText("10");
        w()->cashRadio->click();
        scripts["xjjzForm"] = [](QDialog*) {
            // One cent under the due 300, so OK leaves the cash window open.
            xjjzForm->paidEdit->setText("299.99");
            xjjzForm->okButton->click();
            EXPECT_TRUE(xjjzForm->isVisible());
            // The script gives up on the cash window, which must take the cashier back to the open
            // bill.
            return int(QDialog::Rejected);
        };
        w()->okButton->click();
        EXPECT_EQ(lastMessage(), "付款金额小于应付金额，请重新输入！");
        EXPECT_TRUE(w()->isVisible());
    });
    EXPECT_EQ(r, -1);  // still open when the script ended
    EXPECT_EQ(count("会员消费"), 0);
}

TEST_F(Till, StartingNeedsAMemberAndItsPassword)
{
    cashierFront->clearButton->click();
    w()->startNewBill();
    EXPECT_EQ(lastMessage(), "不能增加消费，请选择会员！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);

    data->db().exec("update [会员信息] set [会员密码]='1234' where [会员卡号]='M1'");
    // The password is written straight to the table, so the member is loaded again to bring it
    // into the front.
    ASSERT_TRUE(cashierFront->loadMember("M1", true));
    scripts["hymmForm"] = [](QDialog*) {
        hymmForm->passwordEdit->setText("9999");
        hymmForm->okButton->click();
        return int(QDialog::Rejected);
    };
    w()->startNewBill();
    EXPECT_EQ(lastMessage(), "密码错误，请重新输入！");
    // A wrong password stops the start before the bill window is shown.
    EXPECT_FALSE(dialogsShown.contains("zjhyxfForm"));
}

TEST_F(Till, DeletingALineAsksAndLowersTheTotal)
{
    withBill([this] {
        search("P1", "3");
        search("P2", "1");
        // Deletion works on the current row, here P1.
        OstrelDMForm->ADODS_tmpxfsp.first();
        // Answers the first question with no; the second click finds no queued answer and counts
        // as yes.
        answers << false;
        w()->deleteButton->click();
        EXPECT_EQ(messages.last().title, "删除");
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 2);
        w()->deleteButton->click();
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 1);
        // What stays is P2 at 30 × 0.8. The label shows a plain 24 while the edit keeps two
        // decimals.
        EXPECT_EQ(w()->totalLabel->text(), "24元");
        EXPECT_EQ(w()->amountEdit->text(), "24.00");
        w()->closeButton->click();
    });
    EXPECT_EQ(count("会员消费"), 0);
}

TEST_F(Till, JointPaymentFillsTheTickedBoxesAndAsks)
{
    withBill([this] {
        w()->amountEdit->setText("100");
        w()->jointRadio->click();
        scripts["lhjzForm"] = [](QDialog*) {
            EXPECT_FALSE(lhjzForm->cardEdit->isEnabled());
            // Ticking a box proposes what is still due: the full 100 first, then 0 for cash.
            lhjzForm->cardCheck->click();
            EXPECT_EQ(lhjzForm->cardEdit->text(), "100");
            lhjzForm->cashCheck->click();
            EXPECT_EQ(lhjzForm->cashEdit->text(), "0");
            // 60 + 39 is one short and refused; 60 + 40 matches and leads to the question.
            lhjzForm->cardEdit->setText("60");
            lhjzForm->cashEdit->setText("39");
            lhjzForm->okButton->click();
            lhjzForm->cashEdit->setText("40");
            lhjzForm->okButton->click();
            return lhjzForm->result();
        };
        w()->okButton->click();
    });
    EXPECT_TRUE(messages.size() >= 2);
    // The refusal comes right before the question, so the messages are read from the end.
    EXPECT_EQ(messages[messages.size() - 2].text, "付款金额不等于结算金额，请重新输入！");
    EXPECT_EQ(messages.last().text, "确定要结帐吗？");
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "联合");
    EXPECT_DOUBLE_EQ(value("select [储值卡] from [会员消费]").toDouble(), 60);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 140);
}

TEST_F(Till, JointPaymentProposesAtMostTheCardBalanceAndShowsWhatIsLeft)
{
    withBill([this] {
        w()->amountEdit->setText("300");  // the card holds 200
        w()->jointRadio->click();
        scripts["lhjzForm"] = [](QDialog*) {
            EXPECT_EQ(lhjzForm->remainingLabel->text(), "还需支付：300元");
            lhjzForm->cardCheck->click();
            // The proposal is the smaller of the sum due and the balance, min(300, 200); cash then
            // gets the 100 left.
            EXPECT_EQ(lhjzForm->cardEdit->text(), "200");
            EXPECT_EQ(lhjzForm->remainingLabel->text(), "还需支付：100元");
            lhjzForm->cashCheck->click();
            EXPECT_EQ(lhjzForm->cashEdit->text(), "100");
            EXPECT_EQ(lhjzForm->remainingLabel->text(), "还需支付：0元");
            lhjzForm->cashEdit->setText("120");  // as typed
            // 200 + 120 exceeds 300 by 20, and the label changes its wording.
            EXPECT_EQ(lhjzForm->remainingLabel->text(), "超出结算金额：20元");
            lhjzForm->cashEdit->setText("100");
            lhjzForm->okButton->click();
            return lhjzForm->result();
        };
        w()->okButton->click();
    });
    EXPECT_DOUBLE_EQ(value("select [储值卡] from [会员消费]").toDouble(), 200);
    EXPECT_DOUBLE_EQ(value("select [现金] from [会员消费]").toDouble(), 100);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 0);
}

TEST_F(Till, GoodsBroughtBackArePaidBackInCash)
{
    withBill([this] {
        search("P2", "-1");
        // −1 × 30 × 0.8. With a negative amount the payment means money handed back.
        EXPECT_EQ(w()->amountEdit->text(), "-24.00");
        w()->cashRadio->click();
        scripts["xjjzForm"] = [](QDialog*) {
            // The customer tenders nothing and is handed the money.
            EXPECT_EQ(xjjzForm->dueEdit->text(), "-24");
            // Tendered minus due gives the change: 0 − (−24) = 24.
            EXPECT_EQ(xjjzForm->paidEdit->text(), "0");
            EXPECT_EQ(xjjzForm->changeEdit->text(), "24");
            xjjzForm->okButton->click();
            return xjjzForm->result();
        };
        w()->okButton->click();
    });
    EXPECT_TRUE(messages.isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "现金");
    EXPECT_DOUBLE_EQ(value("select [现金] from [会员消费]").toDouble(), -24);
    EXPECT_DOUBLE_EQ(value("select [消费金额] from [会员消费]").toDouble(), -24);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 200);
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P2'").toDouble(), 11);
}

TEST_F(Till, GoodsBroughtBackArePaidBackJointly)
{
    withBill([this] {
        search("P2", "-1");
        w()->jointRadio->click();
        scripts["lhjzForm"] = [](QDialog*) {
            EXPECT_EQ(lhjzForm->remainingLabel->text(), "还需退还：24元");
            lhjzForm->cardCheck->click();
            EXPECT_EQ(lhjzForm->cardEdit->text(), "-24");  // back onto the card, whatever it holds
            lhjzForm->cardEdit->setText("-10");
            // 24 − 10 = 14 is still to be given back.
            EXPECT_EQ(lhjzForm->remainingLabel->text(), "还需退还：14元");
            lhjzForm->cashCheck->click();
            EXPECT_EQ(lhjzForm->cashEdit->text(), "-14");
            // A positive part would mean the customer pays while money is owed to them, so it is
            // refused even though the figure 14 is right.
            lhjzForm->cashEdit->setText("14");
            lhjzForm->okButton->click();
            EXPECT_TRUE(lhjzForm->isVisible());
            lhjzForm->cashEdit->setText("-14");
            lhjzForm->okButton->click();
            return lhjzForm->result();
        };
        w()->okButton->click();
    });
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[messages.size() - 2].text, "结算金额是负数，用现金支付不能是正数！");
    EXPECT_EQ(lastMessage(), "确定要结帐吗？");
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "联合");
    EXPECT_DOUBLE_EQ(value("select [储值卡] from [会员消费]").toDouble(), -10);
    EXPECT_DOUBLE_EQ(value("select [现金] from [会员消费]").toDouble(), -14);
    // 200 − (−10): paying −10 from the card adds to it.
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 210);
}

TEST_F(Till, ADatabaseFailureShowsItsTextAndKeepsTheLines)
{
    // The trigger makes the insert of the bill row fail, so the settlement throws and is rolled
    // back.
    data->db().execScript("create trigger fail_bill before insert on [会员消费] begin select raise(ABORT, '磁盘已满'); end;");
    const int r = withBill([this] {
        search("P1", "3");
        w()->okButton->click();
        EXPECT_TRUE(lastMessage().contains("磁盘已满"));
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_TRUE(w()->isVisible());
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 1);
    });
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(receipts.isEmpty());
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P1'").toDouble(), 5);
}

TEST_F(Till, AHangBillIsTakenBackAndPaidByCard)
{
    ASSERT_TRUE(cashierFront->loadMember("0000", true));
    withBill([this] {
        search("P2", "1");
        // The note typed on the bill is passed on to the hang window, trimmed.
        w()->noteEdit->setText(" 晚上取 ");
        w()->hangRadio->click();
        scripts["gzdForm"] = [](QDialog*) {
            EXPECT_EQ(gzdForm->cardEdit->text(), "0000");
            EXPECT_EQ(gzdForm->nameEdit->text(), "散客");
            EXPECT_EQ(gzdForm->noteEdit->text(), "晚上取");
            gzdForm->nameEdit->setText("王先生");
            gzdForm->phoneEdit->setText("13800000000");
            gzdForm->okButton->click();
            return gzdForm->result();
        };
        w()->okButton->click();
    });
    EXPECT_EQ(receipts, QStringList{"20240506001"});
    // The name typed in the hang window must reach all three tables, not the 散客 of the card.
    for (const char* table : {"挂帐单", "会员消费", "消费商品"})
        EXPECT_EQ(value(QString("select [会员姓名] from [%1]").arg(table)).toString(), "王先生") << table;
    DataSet& hang = OstrelDMForm->ADOQ_gzd;
    ASSERT_EQ(hang.recordCount(), 1);

    // The walk-in card gets 100, and loading it again brings the new balance into the front; 100 −
    // 30 leaves the 70 seen below.
    data->db().exec("update [会员信息] set [卡内余额]=100 where [会员卡号]='0000'");
    ASSERT_TRUE(cashierFront->loadMember("0000", true));
    scripts["zjhyxfForm"] = [this](QDialog* d) {
        // A hung bill is already booked with its stock and amount, so its amount and lines are
        // locked and it cannot be hung again.
        EXPECT_FALSE(w()->amountEdit->isEnabled());
        EXPECT_FALSE(w()->findButton->isEnabled());
        EXPECT_FALSE(w()->hangRadio->isEnabled());
        EXPECT_EQ(w()->amountEdit->text(), "30.00");
        EXPECT_EQ(w()->totalLabel->text(), "30元");
        EXPECT_EQ(w()->noteEdit->text(), "晚上取");
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 1);
        w()->okButton->click();
        return d->result();
    };
    w()->openHangBill(hang.text("挂帐单号"));
    EXPECT_EQ(receipts.size(), 1);  // no receipt for the payment of a hang bill
    EXPECT_EQ(cashierFront->balanceLabel->text(), "70元");
    EXPECT_EQ(OstrelDMForm->ADOQ_gzd.recordCount(), 0);
    EXPECT_EQ(value("select [结帐状态] from [会员消费]").toString(), "已结帐");
    // 10 − 1: stock moved when the bill was hung and not a second time.
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P2'").toDouble(), 9);
}

TEST_F(Till, AStoredBillChangesOnlyItsNote)
{
    withBill([this] {
        search("P2", "1");
        w()->okButton->click();
    });
    scripts["zjhyxfForm"] = [this](QDialog* d) {
        EXPECT_TRUE(w()->hangRadio->isEnabled());
        EXPECT_FALSE(w()->deleteButton->isEnabled());
        EXPECT_EQ(w()->amountEdit->text(), "24.00");
        // The field takes the text, but saving a stored bill ignores it, as it does the changed
        // way of paying.
        w()->amountEdit->setText("1");
        w()->noteEdit->setText(" 改过 ");
        w()->cashRadio->click();
        w()->okButton->click();
        return d->result();
    };
    w()->openStoredBill("20240506001");
    EXPECT_EQ(value("select [消费备注] from [会员消费]").toString(), "改过");
    EXPECT_DOUBLE_EQ(value("select [消费金额] from [会员消费]").toDouble(), 24);
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "储值卡");
    // OK with cash chosen would open the cash window on a new bill; here it saves the note only.
    EXPECT_FALSE(dialogsShown.contains("xjjzForm"));
}

TEST_F(Till, TheBrowserAddsLinesAndKeepsTheBillInStep)
{
    withBill([this] {
        search("P2", "1");
        scripts["xzxfspForm"] = [this](QDialog* d) {
            TxzxfspForm* b = xzxfspForm;
            // The browser's totals cover the bill's existing work lines, so the one added by the
            // search is counted.
            EXPECT_EQ(b->amountTotalEdit->text(), "24.00");
            EXPECT_EQ(b->quantityTotalEdit->text(), "1.00");
            EXPECT_EQ(b->quantityEdit->text(), "1.00");
            b->addButton->click();  // nothing chosen yet
            EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 1);

            DataSet& goods = OstrelDMForm->ADODS_xzxfsp;
            b->filterEdit->setText("咖");
            EXPECT_EQ(goods.recordCount(), 1);
            b->rowPressed(Qt::LeftButton);
            EXPECT_DOUBLE_EQ(b->choice().rate, 0.85);
            // 0.0 is not an empty text; it is refused because its value is zero.
            b->quantityEdit->setText("0.0");
            b->addButton->click();
            EXPECT_EQ(lastMessage(), "消费数目不能为空或零！");
            b->quantityEdit->setText("3");
            b->addButton->click();
            // 24 + 25.47; the bill window behind must show the sum at once, before the browser
            // closes.
            EXPECT_EQ(b->amountTotalEdit->text(), "49.47");
            EXPECT_EQ(w()->amountEdit->text(), "49.47");
            EXPECT_EQ(w()->totalLabel->text(), "49.47元");

            // The tree: a category chooses nothing; an item node is chosen by its label.
            QTreeWidgetItem* root = b->goodsTree->topLevelItem(0);
            EXPECT_EQ(root->text(0), "全部商品");
            EXPECT_TRUE(root->isExpanded());
            // Pressing a category drops the earlier choice of 咖啡, so there is nothing left to add.
            b->nodePressed(root->child(0), Qt::LeftButton);
            EXPECT_FALSE(b->choice().chosen());
            QTreeWidgetItem* tea = nullptr;
            for (int i = 0; i < root->childCount(); ++i)
                for (int j = 0; j < root->child(i)->childCount(); ++j)
                    if (root->child(i)->child(j)->text(0).startsWith("P2:")) tea = root->child(i)->child(j);
            // ASSERT macros return void and cannot be used in a lambda that returns int, so the
            // failure is added by hand and the dialog ends with 0.
            if (!tea) {
                ADD_FAILURE() << "no tree node for P2";
                return 0;
            }
            EXPECT_EQ(tea->text(0), "P2:茶叶 ￥30.00");

            // A right click opens the custom price with its typed rate.
            scripts["zdydjForm"] = [this](QDialog*) {
                EXPECT_EQ(zdydjForm->priceLabel->text(), "30.00元");
                EXPECT_EQ(zdydjForm->rateEdit->text(), "0.80");
                // Unlike the search panel, where an empty quantity means 1, this window insists on
                // one.
                zdydjForm->quantityEdit->setText("");
                zdydjForm->okButton->click();
                EXPECT_EQ(lastMessage(), "消费数量不能为空或零！");
                // 2 × 30 × 0.5 = 30, added to 49.47 makes 79.47; the quantities are 1 + 3 + 2 = 6.
                zdydjForm->rateEdit->setText("0.5");
                zdydjForm->quantityEdit->setText("2");
                zdydjForm->okButton->click();
                return zdydjForm->result();
            };
            b->nodePressed(tea, Qt::RightButton);
            EXPECT_EQ(b->choice().code, "P2");
            EXPECT_EQ(b->amountTotalEdit->text(), "79.47");
            EXPECT_EQ(b->quantityTotalEdit->text(), "6.00");
            b->returnButton->click();
            return d->result();
        };
        w()->browseButton->click();
        EXPECT_EQ(w()->amountEdit->text(), "79.47");
        w()->cashRadio->click();
        scripts["xjjzForm"] = [](QDialog*) {
            // The paid field already holds the due amount, so OK alone confirms.
            xjjzForm->okButton->click();
            return xjjzForm->result();
        };
        w()->okButton->click();
    });
    EXPECT_EQ(count("消费商品"), 3);
    EXPECT_DOUBLE_EQ(value("select [折后金额] from [消费商品] where [折扣率]=0.5").toDouble(), 30);
    EXPECT_DOUBLE_EQ(value("select [数量] from [消费商品] where [折扣率]=0.5").toDouble(), 2);
}

TEST_F(Till, TheBrowserShowsTheCentItCharges)
{
    // Half a unit of 2.25 never discounted: 1.125, an exact half cent.
    data->db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
                    "values('H1','散装糖',2.25,10,1,0,'饮料',0)");
    withBill([this] {
        scripts["xzxfspForm"] = [](QDialog* d) {
            TxzxfspForm* b = xzxfspForm;
            b->filterEdit->setText("H1");
            // The item's minimum rate of 1 lifts the product rate 0.8 to full price.
            b->rowPressed(Qt::LeftButton);
            b->quantityEdit->setText("0.5");
            b->addButton->click();
            // 1.125 is shown as 1.12, not 1.13. The browser, the bill and the card have to agree
            // on that cent, or shown and charged sums would differ.
            EXPECT_EQ(b->amountTotalEdit->text(), "1.12");
            b->returnButton->click();
            return d->result();
        };
        w()->browseButton->click();
        EXPECT_EQ(w()->amountEdit->text(), "1.12");
        EXPECT_EQ(w()->totalLabel->text(), "1.12元");
        w()->okButton->click();
    });
    EXPECT_DOUBLE_EQ(value("select [消费金额] from [会员消费]").toDouble(), 1.12);
    EXPECT_DOUBLE_EQ(value("select [折后金额] from [消费商品]").toDouble(), 1.12);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 198.88);
}

TEST_F(Till, TheCashierFrontOpensTheTill)
{
    scripts["zjhyxfForm"] = [this](QDialog* d) {
        search("P2", "1");
        w()->hangRadio->click();
        scripts["gzdForm"] = [](QDialog*) {
            // The hang window is already filled from the member, so OK alone is enough.
            gzdForm->okButton->click();
            return gzdForm->result();
        };
        w()->okButton->click();
        return d->result();
    };
    cashierFront->addBillButton->click();
    ASSERT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 1);
    ASSERT_EQ(OstrelDMForm->ADOQ_gzd.recordCount(), 1);

    // 打印单据 reprints the selected bill.
    receipts.clear();
    // The list was cleared first, so this entry can only come from the reprint.
    cashierFront->printAction->trigger();
    EXPECT_EQ(receipts, QStringList{"20240506001"});

    // A double-click opens the stored bill; 取单 opens the hang bill.
    QList<TzjhyxfForm::Mode> modes;
    scripts["zjhyxfForm"] = [this, &modes](QDialog*) {
        modes << w()->mode();
        // Rejected leaves the bill as it is; only the mode in which the window opened matters.
        return int(QDialog::Rejected);
    };
    // The signal is emitted directly in place of a mouse double-click on the first row.
    Q_EMIT cashierFront->billsGrid->rowDoubleClicked(0);
    cashierFront->takeHangBillButton->click();
    EXPECT_EQ(modes, (QList<TzjhyxfForm::Mode>{TzjhyxfForm::Mode::Stored, TzjhyxfForm::Mode::HangTaken}));

    // Only the super user deletes a hang bill; the bill stays in the member's list.
    setCurrentOperator("小李");
    // For an ordinary operator the refusal comes in place of the question.
    cashierFront->deleteHangBillButton->click();
    EXPECT_EQ(lastMessage(), "只有超级用户可以进行此项操作！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);
    setCurrentOperator("超级用户");
    answers << false;
    // This click uses up the queued no; the next one is answered yes.
    cashierFront->deleteHangBillButton->click();
    EXPECT_EQ(lastMessage(), "删除该单据将无法恢复，确定删除吗？");
    EXPECT_EQ(OstrelDMForm->ADOQ_gzd.recordCount(), 1);
    cashierFront->deleteHangBillButton->click();
    EXPECT_EQ(OstrelDMForm->ADOQ_gzd.recordCount(), 0);
    // The bill's own row outlives its hang entry and keeps the state 挂单.
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 1);
    EXPECT_EQ(value("select [结帐状态] from [会员消费]").toString(), "挂单");

    // With the hang-bill list empty 取单 does nothing.
    modes.clear();
    cashierFront->takeHangBillButton->click();
    EXPECT_TRUE(modes.isEmpty());
}
