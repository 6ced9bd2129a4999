/*
 * Checks how points settings are stored, how points are worked out from bills and recharges, and
 * how special goods and redemption gifts are kept. The calculation tests hand plain values to the
 * rule functions, while the others run against a TestDb of their own. Refused saves are judged by
 * the Outcome's message, often by its field too, and by reading the table again. The expected
 * numbers pin down the rounding: bill amounts are cut to whole points, whereas recharge figures
 * are rounded half to even before they are divided.
 */
#include "points/goods_tree.h"
#include "points/points_rules.h"
#include "points/redemption_catalogue.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::points;

namespace {
// Gives settings with points switched on under the consumption rule, so a test states just the
// base or threshold it is about; the referral fields keep the struct's own defaults.
PointsSettings onBills(double base = 10, double threshold = 0)
{
    PointsSettings s;
    s.enabled = true;
    s.base = base;
    s.threshold = threshold;
    s.rule = PointsOnConsumption;
    return s;
}
} // namespace

TEST(PointsSettingsRow, FreshDatabaseStartsWithTheFixedValues)
{
    test::TestDb t;
    const PointsSettings s = loadPointsSettings(t.db());
    EXPECT_FALSE(s.enabled);
    EXPECT_DOUBLE_EQ(s.base, 10);
    EXPECT_FALSE(s.referral);
    EXPECT_EQ(s.referralPoints, 0);
    EXPECT_DOUBLE_EQ(s.threshold, 0);
    EXPECT_EQ(s.rule, PointsOnConsumption);
}

TEST(PointsSettingsRow, BaseZeroIsRefusedOnlyWhenPointsAreOn)
{
    test::TestDb t;
    // The fields run enabled, base, referral, referral points, threshold, rule. "0.00" shows that
    // the base is judged by its value and not by comparing the text with "0".
    SettingsInput in{true, "0.00", true, "5", "100", PointsOnRecharge};
    Outcome r = savePointsSettings(t.db(), in);
    EXPECT_EQ(r.message, "如果启用会员积分制，则积分基数不能是空或零！");
    EXPECT_EQ(r.field, "base");
    EXPECT_TRUE(r.warning);
    in.base = "";
    EXPECT_EQ(savePointsSettings(t.db(), in).message, "如果启用会员积分制，则积分基数不能是空或零！");
    EXPECT_FALSE(loadPointsSettings(t.db()).enabled);  // nothing written

    // The base in this input is still empty: with points off it passes and is stored as 0,
    // together with the other fields.
    in.enabled = false;
    ASSERT_TRUE(savePointsSettings(t.db(), in).ok());
    PointsSettings s = loadPointsSettings(t.db());
    EXPECT_DOUBLE_EQ(s.base, 0);
    EXPECT_TRUE(s.referral);
    EXPECT_EQ(s.referralPoints, 5);
    EXPECT_DOUBLE_EQ(s.threshold, 100);
    EXPECT_EQ(s.rule, PointsOnRecharge);

    ASSERT_TRUE(savePointsSettings(t.db(), {true, "20", false, "", "0", PointsOnConsumption}).ok());
    s = loadPointsSettings(t.db());
    EXPECT_TRUE(s.enabled);
    EXPECT_DOUBLE_EQ(s.base, 20);
    EXPECT_EQ(s.referralPoints, 0);
}

TEST(PointsSettingsRow, NumbersThatAreNotNumbersAreRefused)
{
    test::TestDb t;
    EXPECT_EQ(savePointsSettings(t.db(), {true, "1.2.3", false, "0", "0", 1}).message, "积分基数必须是数字！");
    // The base is stored with points off as well, so it must be a number then too.
    const Outcome off = savePointsSettings(t.db(), {false, "abc", true, "5", "0", 1});
    EXPECT_EQ(off.message, "积分基数必须是数字！");
    EXPECT_EQ(off.field, "base");
    // The refused input had referral set to true, so reading false here proves that the check ran
    // before any field was written.
    EXPECT_FALSE(loadPointsSettings(t.db()).referral);
    const Outcome threshold = savePointsSettings(t.db(), {true, "10", false, "0", ".", 1});
    EXPECT_EQ(threshold.message, "累计消费金额必须是数字！");
    EXPECT_EQ(threshold.field, "threshold");
    const Outcome big = savePointsSettings(t.db(), {true, "10", true, "99999999999", "0", 1});
    EXPECT_EQ(big.message, "推荐奖励分数不能大于2147483647！");
    EXPECT_EQ(big.field, "reward");
    EXPECT_FALSE(loadPointsSettings(t.db()).enabled);
}

TEST(PointsCalculation, AmountPointsFollowTheThreshold)
{
    // When the amount or the balance alone reaches the threshold, the full amount earns points;
    // when just their sum does, the part above the threshold earns them; otherwise the result is
    // 0.
    struct Case { double amount, balance, threshold, base; int points; };
    const Case cases[] = {
        {95, 0, 0, 10, 9},        // whole part of 9.5
        {90, 30, 100, 10, 2},     // neither reaches 100, together 120: (120-100)/10
        {25, 150, 100, 10, 2},    // the balance reaches the threshold: 25/10
        {120, 0, 100, 10, 12},    // the amount reaches it
        {50, 30, 100, 10, 0},     // together 80: nothing
        {100, 0, 100, 10, 10},    // equal to the threshold counts
        {95, 0, 0, 0, 0},         // a base of 0 earns nothing
        {0.3, 0, 0, 0.1, 3},      // exact in yuan, not lost to binary rounding
    };
    for (const Case& c : cases)
        EXPECT_EQ(amountPoints(c.amount, c.balance, c.threshold, c.base), c.points) << c.amount << " " << c.balance;
}

TEST(PointsCalculation, BillPointsAddSpecialItemsPerUnitAndNeedTheConsumptionRule)
{
    // Each line holds points per unit and quantity: 5 × 3 + 0 × 2 = 15.
    const QVector<SpecialLine> lines{{5, 3}, {0, 2}};
    EXPECT_EQ(specialPoints(lines), 15);
    // The lines' 15 points join the 9 left of 95 / 10, giving 24. The fifth argument is the base
    // in use, which need not equal the one in the settings.
    EXPECT_EQ(billPoints(onBills(), "1001", 95, 0, 10, lines), 15 + 9);
    EXPECT_EQ(billPoints(onBills(), "0000", 95, 0, 10, lines), 0);  // walk-in customer
    PointsSettings off = onBills();
    off.enabled = false;
    EXPECT_EQ(billPoints(off, "1001", 95, 0, 10, lines), 0);
    PointsSettings recharge = onBills();
    recharge.rule = PointsOnRecharge;
    EXPECT_EQ(billPoints(recharge, "1001", 95, 0, 10, lines), 0);  // not even for special items
    // The base shown on the bill is the one that counts.
    EXPECT_EQ(billPoints(onBills(10, 100), "1001", 90, 30, 5, {}), 4);
    // Fractional quantities: the running total is rounded after each line.
    EXPECT_EQ(specialPoints({{3, 0.5}, {3, 0.5}}), 4);  // 1.5 → 2, 2 + 1.5 = 3.5 → 4
}

TEST(PointsCalculation, RechargePointsOnlyUnderTheRechargeRule)
{
    PointsSettings s = onBills(10);
    EXPECT_EQ(rechargePoints(s, "1001", 500), 0);
    s.rule = PointsOnRecharge;
    EXPECT_EQ(rechargePoints(s, "1001", 500), 50);
    EXPECT_EQ(rechargePoints(s, "1001", 99.5), 10);   // 99.5 → 100 (half to even)
    EXPECT_EQ(rechargePoints(s, "1001", 98.5), 9);    // 98.5 → 98, 98 / 10
    s.base = 10.5;                                    // 10.5 → 10
    EXPECT_EQ(rechargePoints(s, "1001", 105), 10);
    // A base of 0.4 is not zero but becomes 0 once rounded, so the zero test has to look at the
    // rounded value before anything is divided by it.
    s.base = 0.4;                                     // rounds to 0: no points
    EXPECT_EQ(rechargePoints(s, "1001", 100), 0);
    s.base = 10;
    s.enabled = false;
    EXPECT_EQ(rechargePoints(s, "1001", 500), 0);
    s.referral = true;
    s.referralPoints = 20;
    EXPECT_EQ(referralReward(s), 20);  // independent of 启用积分
}

TEST(SpecialGoods, AddingNeedsAnItemAndPointsAndTheFirstRowCounts)
{
    test::TestDb t;
    Outcome r = addSpecialGoods(t.db(), "", "", "5");
    EXPECT_EQ(r.message, "请选择积分商品！");
    EXPECT_TRUE(r.warning);
    for (const char* pts : {"0", "", "00"}) {
        r = addSpecialGoods(t.db(), "A01", "可乐", QString::fromUtf8(pts));
        EXPECT_EQ(r.message, "积分数不能为空或零！") << pts;
        EXPECT_FALSE(r.warning);
        EXPECT_EQ(r.field, "points");
    }
    EXPECT_EQ(t.db().scalar("select count(*) from [积分商品]").toInt(), 0);
    ASSERT_TRUE(addSpecialGoods(t.db(), "A01", "可乐", "5").ok());
    // A second row for the same item is accepted, not merged: the lookup returns the first row's
    // 5, neither 7 nor 12, and gives 0 for an item without a row.
    ASSERT_TRUE(addSpecialGoods(t.db(), "A01", "可乐", "7").ok());
    EXPECT_EQ(specialPointsPerUnit(t.db(), "A01"), 5);
    EXPECT_EQ(specialPointsPerUnit(t.db(), "B01"), 0);
}

TEST(GoodsTree, CategoriesInTableOrderWithLabelledItems)
{
    test::TestDb t;
    t.db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料'),('02','空类别')");
    // Items are tied to their category by its name in 所属类别 and not by 类别编号, so the drink carries
    // 饮料 and not 01.
    t.db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values('A01','可乐',3.5,'饮料'),('S01','洗发',20,'服务类')");
    const QVector<TreeCategory> tree = goodsTree(t.db());
    // Two categories were inserted but three are expected, because 服务类 comes first without being
    // inserted here. The size is asserted before the indexing below, which would otherwise run
    // past the vector's end.
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree[0].name, "服务类");
    ASSERT_EQ(tree[0].items.size(), 1);
    EXPECT_EQ(tree[0].items[0].label, "S01:洗发 ￥20.00");
    EXPECT_EQ(tree[1].items[0].label, "A01:可乐 ￥3.50");
    EXPECT_TRUE(tree[2].items.isEmpty());
}

TEST(RedemptionCatalogue, SavingNeedsANameAndWholeNumbers)
{
    test::TestDb t;
    EXPECT_EQ(saveRedemptionGoods(t.db(), true, 0, "G1", " ", "5", "30").message, "商品名称不能为空！");
    EXPECT_EQ(saveRedemptionGoods(t.db(), true, 0, "G1", "水杯", "99999999999", "30").message, "库存数量不能大于2147483647！");
    const Outcome points = saveRedemptionGoods(t.db(), true, 0, "G1", "水杯", "5", "1.5");
    EXPECT_EQ(points.message, "兑换积分必须是整数！");
    EXPECT_EQ(points.field, "points");
    EXPECT_EQ(t.db().scalar("select count(*) from [兑换商品]").toInt(), 0);
    // Code and name are trimmed before they are stored; empty number boxes are accepted, and the
    // stock is read back as 0.
    ASSERT_TRUE(saveRedemptionGoods(t.db(), true, 0, " G1 ", " 水杯 ", "", "").ok());
    QVector<QVector<QVariant>> rows;
    t.db().query("select [编号],[商品编号],[商品名称],[库存数量],[兑换积分] from [兑换商品]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), "G1");
    EXPECT_EQ(rows[0][2].toString(), "水杯");
    EXPECT_EQ(rows[0][3].toInt(), 0);
    // With false as the second argument the row whose 编号 is passed gets updated; the count below
    // stays 1, so no second row appears.
    ASSERT_TRUE(saveRedemptionGoods(t.db(), false, rows[0][0].toInt(), "G2", "保温杯", "8", "60").ok());
    EXPECT_EQ(t.db().scalar("select [兑换积分] from [兑换商品] where [商品名称]='保温杯'").toInt(), 60);
    EXPECT_EQ(t.db().scalar("select count(*) from [兑换商品]").toInt(), 1);
}
