/*
 * Drives the redemption windows through the cashier front's own buttons. The dialogs are answered
 * by functions put into scripts under the dialog's name before the click that opens it, and the
 * delete question by the answers list. The longest test compares the stored points with what
 * currentMember() holds after each booking, so a member left stale on the front shows up as well
 * as a wrong booking.
 */
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "points/TdhslForm.h"
#include "points/TxzdhspForm.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using qv::ui::MessageIcon;

// Adds a member with 100 points and two gifts on top of UiFixture, whose SetUp has to run first
// because the inserts already use its database.
class RedemptionWindows : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        setFixedNow(QDateTime(QDate(2026, 5, 4), QTime(15, 20)));
        data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额]) "
                        "values('1001','张三','普通会员','不优惠',100,'可用',0)");
        data->db().exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values('L1','毛巾',5,30),('L2','雨伞',0,40)");
        login();
    }
    void TearDown() override
    {
        UiFixture::TearDown();
        setFixedNow(QDateTime());
    }
    void lookUp()
    {
        cashierFront->cardEdit->setText("1001");
        QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    }
    int storedPoints() { return data->db().scalar("select [会员积分] from [会员信息] where [会员卡号]='1001'").toInt(); }
};

TEST_F(RedemptionWindows, NoMemberIsRefusedBeforeTheDialogOpens)
{
    cashierFront->addRedeemedButton->click();
    EXPECT_EQ(lastMessage(), "请首先选择会员！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);
    EXPECT_FALSE(dialogsShown.contains("xzdhspForm"));
}

TEST_F(RedemptionWindows, RedeemCorrectAndCancelFromTheFront)
{
    lookUp();
    // The bill list's context entry selects the redemption tab.
    cashierFront->redeemAction->trigger();
    EXPECT_EQ(cashierFront->detailsTab->currentWidget()->objectName(), "TabSheet13");

    // Registered before the click because the dialog runs inside it. The key has to belong to the
    // form type cast to below, as static_cast checks nothing at run time.
    scripts["xzdhspForm"] = [&](QDialog* d) {
        auto* f = static_cast<TxzdhspForm*>(d);
        EXPECT_EQ(f->unitsEdit->text(), "1");
        // The add button takes the gift on which this list's cursor stands, so locate picks the
        // gift.
        OstrelDMForm->ADODS_dhspqd.locate("商品名称", "毛巾");
        f->unitsEdit->setText("2");
        f->addButton->click();
        f->addButton->click();  // the same gift again
        EXPECT_EQ(lastMessage(), "该商品已存在已选商品列表中！");
        OstrelDMForm->ADODS_dhspqd.locate("商品名称", "雨伞");
        f->unitsEdit->setText("1");
        f->addButton->click();
        // Two towels and one umbrella make 2 × 30 + 40 = 100; the refused second towel entry is
        // not in the sum.
        EXPECT_EQ(f->totalLabel->text(), "会员积分：100分    已选积分：100分");
        f->saveButton->click();
        EXPECT_EQ(messages.last().text, "确定要兑换商品吗？");
        return f->result();
    };
    cashierFront->addRedeemedButton->click();
    EXPECT_EQ(storedPoints(), 0);
    EXPECT_EQ(currentMember().points(), 0);
    EXPECT_EQ(OstrelDMForm->ADOQ_jfhsp.recordCount(), 2);

    // Correct the towels from 2 units to 1: 30 points come back.
    OstrelDMForm->ADOQ_jfhsp.first();
    scripts["dhslForm"] = [&](QDialog* d) {
        auto* f = static_cast<TdhslForm*>(d);
        EXPECT_EQ(f->unitsEdit->text(), "2");
        f->unitsEdit->setText("1");
        f->okButton->click();
        return f->result();
    };
    cashierFront->modifyRedeemedButton->click();
    EXPECT_EQ(storedPoints(), 30);
    EXPECT_EQ(currentMember().points(), 30);
    // The list still stands on the corrected row and already shows its new 1 × 30 points.
    EXPECT_EQ(OstrelDMForm->ADOQ_jfhsp.toInt("兑换分数"), 30);

    // Cancel the umbrella: its 40 points come back.
    OstrelDMForm->ADOQ_jfhsp.locate("商品名称", "雨伞");
    // Queues the yes for the delete question ahead of the click, which runs the whole cancellation
    // before it returns.
    answers = {true};
    cashierFront->deleteRedeemedButton->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(storedPoints(), 70);
    EXPECT_EQ(currentMember().points(), 70);
    EXPECT_EQ(OstrelDMForm->ADOQ_jfhsp.recordCount(), 1);
}

TEST_F(RedemptionWindows, NotEnoughPointsKeepsTheDialogOpenAndWritesNothing)
{
    lookUp();
    bool stayedOpen = false;
    scripts["xzdhspForm"] = [&](QDialog* d) {
        auto* f = static_cast<TxzdhspForm*>(d);
        OstrelDMForm->ADODS_dhspqd.locate("商品名称", "毛巾");
        // 4 × 30 = 120 points are more than the member's 100, yet the gift can be added; the
        // balance is tested on saving.
        f->unitsEdit->setText("4");
        f->addButton->click();
        f->saveButton->click();
        EXPECT_EQ(lastMessage(), "会员积分不够，无法兑换！");
        // Taken before the cancel button closes the dialog. The flag starts as false, so the check
        // after the click also fails if the script was never run.
        stayedOpen = f->result() != QDialog::Accepted;
        f->cancelButton->click();
        return f->result();
    };
    cashierFront->addRedeemedButton->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(storedPoints(), 100);
    EXPECT_EQ(data->db().scalar("select count(*) from [兑换商品记录]").toInt(), 0);
}
