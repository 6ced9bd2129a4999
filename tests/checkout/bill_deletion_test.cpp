/*
 * Checks what deleting a bill undoes, using one member, one stocked product and two services with
 * prepaid uses. Each test inserts a bill and its lines straight into the tables, calls
 * bill::deleteBill, then compares the card, stock and uses with worked figures. Inserting a bill
 * charges nothing, so the seeded values act as the state after the sale, and the expected ones are
 * the seed with the bill reversed.
 */
#include "checkout/bill_deletion.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

class BillDeletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员积分],[当前状态],[卡内余额],[累计消费],[剩余次数]) "
                  "values('1001','张三',50,'可用',200,1000,5)");
        db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[所属类别]) values"
                  "('G1','洗发水',50,8,'洗护用品'),('S1','精洗',40,0,'服务类'),('S2','按摩',30,0,'服务类')");
        db().exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数]) values"
                  "('1001','S1','精洗',300,7),('1001','S2','按摩',100,2)");
    }
    Database& db() { return t.db(); }
    // Writes the bill's head only; the goods and services on it need separate calls to line() with
    // the same number.
    void bill(const QString& no, double amount, int points, int uses, const QString& pay = "现金", const QString& state = "已结帐")
    {
        db().exec("insert into [会员消费] ([消费编号],[会员卡号],[消费日期],[消费金额],[所得积分],[收款方式],[结帐状态],[消费次数]) "
                  "values(:no,'1001','2026-05-04 10:00:00',:a,:p,:pay,:st,:u)",
                  {{"no", no}, {"a", amount}, {"p", points}, {"pay", pay}, {"st", state}, {"u", uses}});
    }
    void line(const QString& no, const QString& code, double quantity, double amount)
    {
        db().exec("insert into [消费商品] ([消费编号],[会员卡号],[商品编号],[数量],[折后金额]) values(:no,'1001',:c,:q,:a)",
                  {{"no", no}, {"c", code}, {"q", quantity}, {"a", amount}});
    }
    // Joins balance, total spent, points and remaining uses in that order, so the untouched seed
    // reads 200/1000/50/5. The member's row must exist.
    QString member()
    {
        QVector<QVector<QVariant>> r;
        db().query("select [卡内余额],[累计消费],[会员积分],[剩余次数] from [会员信息] where [会员卡号]='1001'", {}, nullptr, &r);
        return QStringLiteral("%1/%2/%3/%4").arg(r[0][0].toDouble()).arg(r[0][1].toDouble()).arg(r[0][2].toInt()).arg(r[0][3].toInt());
    }
    double stock(const QString& code) { return db().scalar("select [数量] from [商品信息] where [商品编号]=:c", {{"c", code}}).toDouble(); }
    // Looks up by service alone, which is enough while the seed holds one row per service.
    int uses(const QString& code) { return db().scalar("select [可用次数] from [会员计次充值] where [服务编号]=:c", {{"c", code}}).toInt(); }
    int rows(const QString& table) { return db().scalar(QStringLiteral("select count(*) from [%1]").arg(table)).toInt(); }
    test::TestDb t;
};

} // namespace

TEST_F(BillDeletion, ACashBillGivesItsWholeAmountPointsAndStockBack)
{
    bill("20260504001", 100, 10, 0);
    line("20260504001", "G1", 2, 100);
    db().exec("insert into [员工提成] ([消费编号],[会员卡号]) values('20260504001','1001')");
    const auto d = bill::deleteBill(db(), "20260504001");
    ASSERT_TRUE(d);
    // 200+100, 1000-100 and 50-10; the bill counted no uses, so 5 stays.
    EXPECT_EQ(member(), "300/900/40/5");
    EXPECT_EQ(d->balance, 300);
    EXPECT_EQ(d->points, 40);
    EXPECT_EQ(stock("G1"), 10);
    // Counts cannot be negative, so a zero sum means all three tables are empty.
    EXPECT_EQ(rows("会员消费") + rows("消费商品") + rows("员工提成"), 0);
}

TEST_F(BillDeletion, ACountBillGivesTheUsesBackToTheMemberAndEachService)
{
    bill("20260504002", 0, 0, 3, "计次");
    line("20260504002", "S1", 2, 0);
    line("20260504002", "S2", 1, 0);
    const auto d = bill::deleteBill(db(), "20260504002");
    ASSERT_TRUE(d);
    // The member's total takes the bill's own count, 5+3, while each service takes its line's
    // quantity: 7+2 and 2+1.
    EXPECT_EQ(d->remaining, 8);
    EXPECT_EQ(uses("S1"), 9);
    EXPECT_EQ(uses("S2"), 3);
    EXPECT_EQ(stock("S1"), 0);  // a service item's stock never moves
}

TEST_F(BillDeletion, AMoneyLineOfACountServiceGivesItsUsesBackToo)
{
    bill("20260504003", 40, 4, 0, "储值卡");
    line("20260504003", "S1", 1, 40);
    ASSERT_TRUE(bill::deleteBill(db(), "20260504003"));
    EXPECT_EQ(uses("S1"), 8);
    // The service regains its use from the line, but the member's 5 stays because the bill's count
    // is 0.
    EXPECT_EQ(member(), "240/960/46/5");
}

TEST_F(BillDeletion, DeletingAReturnTakesTheRefundOffTheCardAndTheGoodsOutOfStock)
{
    bill("20260504004", -48, -4, 0);
    line("20260504004", "G1", -2, -48);
    ASSERT_TRUE(bill::deleteBill(db(), "20260504004"));
    // Negative amounts reverse every sign: 200-48, 1000+48, 50+4, and stock 8-2.
    EXPECT_EQ(member(), "152/1048/54/5");
    EXPECT_EQ(stock("G1"), 6);
}

TEST_F(BillDeletion, AHungBillTakesItsHangBillRowWithIt)
{
    bill("20260504005", 80, 8, 0, "现金", "挂单");
    db().exec("insert into [挂帐单] ([挂帐单号],[挂帐金额],[会员卡号]) values('20260504005',80,'1001')");
    ASSERT_TRUE(bill::deleteBill(db(), "20260504005"));
    EXPECT_EQ(rows("挂帐单"), 0);
    // A hung bill moves the card's figures like a settled one: 200+80, 1000-80, 50-8.
    EXPECT_EQ(member(), "280/920/42/5");
}

TEST_F(BillDeletion, ABillAlreadyDeletedGivesNothingBackASecondTime)
{
    bill("20260504006", 100, 10, 0);
    line("20260504006", "G1", 1, 100);
    ASSERT_TRUE(bill::deleteBill(db(), "20260504006"));
    // The second call returns an empty result, and stock stays at 8+1 rather than reaching 10.
    EXPECT_FALSE(bill::deleteBill(db(), "20260504006"));
    EXPECT_EQ(member(), "300/900/40/5");
    EXPECT_EQ(stock("G1"), 9);
}
