/*
 * Drives the cashier page through deleting a member's newest bill and checks what the page, the
 * data module and the database then show. The fixture seeds one member with two bills, logs in and
 * opens the card; the test first declines the confirmation, then accepts it.
 */
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "support/ui_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

class BillDeletionWindow : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        Database& db = data->db();
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],[剩余次数]) "
                "values('1001','张三','普通会员','不优惠',50,'可用',200,300,0)");
        db.exec("insert into [会员消费] ([消费编号],[会员卡号],[消费日期],[消费金额],[所得积分],[消费次数]) values"
                "('20260501001','1001','2026-05-01 09:00:00',30,3,0),('20260502001','1001','2026-05-02 09:00:00',100,10,0)");
        db.exec("insert into [消费商品] ([消费编号],[会员卡号],[商品名称],[单价],[数量],[折扣率],[折后金额]) values"
                "('20260501001','1001','洗发',30,1,1,30),('20260502001','1001','烫发',100,1,1,100)");
        login();
        cashierFront->cardEdit->setText("1001");
        QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    }
};

TEST_F(BillDeletionWindow, DeletingTheNewestBillShowsTheNextBillsGoodsAndTheGivenBackBalance)
{
    ASSERT_EQ(OstrelDMForm->ADOQ_xfxx.text("消费编号"), "20260502001");
    // The answer is queued before the click because the confirmation is asked while click() is
    // still running.
    answers = {false};
    cashierFront->deleteBillButton->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 2);

    answers = {true};
    cashierFront->deleteBillButton->click();
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 1);
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.text("消费编号"), "20260501001");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfspxx.text("商品名称"), "洗发");
    // The deleted bill was for 100 and had earned 10 points: 200 + 100 = 300 on the card, 50 - 10
    // = 40 points, and 300 - 100 = 200 consumed.
    EXPECT_EQ(currentMember().balanceText(), "300元");
    EXPECT_EQ(currentMember().pointsText(), "40分");
    EXPECT_EQ(data->db().scalar("select [累计消费] from [会员信息] where [会员卡号]='1001'").toDouble(), 200);
}
