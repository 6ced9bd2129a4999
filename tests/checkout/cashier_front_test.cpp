#include "checkout/cashier_front.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

// Opening a bill for modification: the level's product discount and the bill's goods lines in the
// work table with their discounted unit price to the cent.
TEST(BillForModification, CopiesTheLinesWithTheDiscountedPriceAndTakesTheLevelsDiscount)
{
    test::TestDb t;
    Database& db = t.db();
    db.exec("delete from [储值卡等级] where [会员卡等级]='金卡'");
    db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
            "values('9','金卡',0.9,0.85,0,100)");
    db.exec("insert into [会员消费] ([消费编号],[会员卡号],[消费金额],[消费备注]) values('20240305002','1001',42.08,'周末')");
    db.exec("insert into [消费商品] ([消费编号],[会员卡号],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额]) values"
            "('20240305002','1001','P1','烫发',10,2,0.875,17.5),('20240305002','1001','P2','护理',3.333,1,1,3.33),"
            "('20240301001','1001','P3','洗发',30,1,1,30)");
    db.exec("insert into [临时消费商品] ([商品编号]) values('OLD')");

    const BillForModification b = prepareBillModification(db, "20240305002", "金卡");
    EXPECT_DOUBLE_EQ(b.productDiscount, 0.85);
    EXPECT_EQ(b.remark, "周末");
    EXPECT_DOUBLE_EQ(b.amount, 42.08);
    QVector<QVector<QVariant>> rows;
    db.query("select [商品编号],[商品名称],[单价],[打折率],[数量],[折后单价],[合计金额] from [临时消费商品] order by [编号]", {},
             nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "P1");
    EXPECT_EQ(rows[0][1].toString(), "烫发");
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 10);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 0.875);
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 2);
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 8.75);
    EXPECT_DOUBLE_EQ(rows[0][6].toDouble(), 17.5);
    EXPECT_DOUBLE_EQ(rows[1][5].toDouble(), 3.33);

    // A level that no longer exists: the discount is 1.
    EXPECT_DOUBLE_EQ(prepareBillModification(db, "20240305002", "已删除的等级").productDiscount, 1);
}
