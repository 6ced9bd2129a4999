/*
 * Runs gift redemption against a test database: gifts go into a selection, saving books that
 * selection for a member, and a booked row can then be corrected or cancelled. The tests watch two
 * stored things, the member's points and the journal rows, so that a change to one without the
 * other shows up. Correcting and cancelling work on the row their DataSet stands on, which is why
 * the list is opened anew through journalList() once the journal has changed.
 */
#include "data/clock.h"
#include "data/dataset.h"
#include "points/redemption.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::points;

namespace {

// Starts each test with one member holding 100 points and three gifts, and with the clock fixed so
// that journal dates can be compared as text.
class Redemption : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFixedNow(QDateTime(QDate(2026, 5, 4), QTime(15, 20)));
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员积分],[当前状态]) values('1001','张三',100,'可用')");
        db().exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values"
                  "('L1','毛巾',5,30),('L2','雨伞',0,40),('L3','水杯',2,50)");
    }
    // Takes the fixed time back with a null QDateTime; the clock is set by a free function and not
    // held by the fixture, so it would outlast the test.
    void TearDown() override { setFixedNow(QDateTime()); }
    Database& db() { return t.db(); }
    int points() { return db().scalar("select [会员积分] from [会员信息] where [会员卡号]='1001'").toInt(); }
    // Each journal row becomes "date gift units/points balance", for example "2026-05-04 毛巾 2/60
    // 40" for two towels at 30 points that left 40. left(10) cuts the time off.
    QStringList journal()
    {
        QStringList out;
        QVector<QVector<QVariant>> rows;
        db().query("select [兑换日期],[商品名称],[兑换数量],[兑换分数],[剩余积分] from [兑换商品记录] where [会员卡号]='1001'", {}, nullptr, &rows);
        for (const auto& r : rows)
            out << QStringLiteral("%1 %2 %3/%4 %5").arg(r[0].toString().left(10), r[1].toString()).arg(r[2].toInt()).arg(r[3].toInt()).arg(r[4].toInt());
        return out;
    }
    // The name also serves as the gift's code here. A failed ASSERT in a helper returns from the
    // helper alone, so the calling test goes on.
    void select(const QString& name, int unitPoints, const QString& units)
    {
        ASSERT_FALSE(addToSelection(db(), name, name, unitPoints, units));
    }
    // The member's journal list on its first row, as the cashier front shows it.
    DataSet& journalList()
    {
        // Each call replaces the DataSet, so a reference kept from an earlier call dangles.
        list = std::make_unique<DataSet>(db(), "ADOQ_jfhsp",
                                         "select [兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分] from [兑换商品记录] where [会员卡号]=:hykh");
        list->setParam("hykh", "1001").open();
        return *list;
    }
    // Declared before list, so that the DataSet is destroyed first, while the database it reads
    // from still exists.
    test::TestDb t;
    std::unique_ptr<DataSet> list;
};

} // namespace

TEST_F(Redemption, TwoGiftsBookedInSelectionOrderWithTheBalanceAfterEach)
{
    select("毛巾", 30, "2");
    select("雨伞", 40, "1");
    const RedemptionOutcome r = saveRedemption(db(), "1001", "张三");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.done->points, 0);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(journal(), QStringList({"2026-05-04 毛巾 2/60 40", "2026-05-04 雨伞 1/40 0"}));
    // The catalogue's stock is not a redemption's business, even at 0 on hand.
    EXPECT_EQ(db().scalar("select sum([库存数量]) from [兑换商品]").toInt(), 7);
}

TEST_F(Redemption, MoreThanTheStoredPointsIsRefusedAndNothingWritten)
{
    // The towels' 60 points would fit into 100; it is the sum of 110 that does not, and then the
    // towels must not be booked either.
    select("毛巾", 30, "2");
    select("水杯", 50, "1");
    const RedemptionOutcome r = saveRedemption(db(), "1001", "张三");
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, "会员积分不够，无法兑换！");
    EXPECT_EQ(points(), 100);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(Redemption, TheStoredPointsDecideNotAStaleDisplay)
{
    // Another till spent 50 points since the front showed 100.
    db().exec("update [会员信息] set [会员积分]=50 where [会员卡号]='1001'");
    select("毛巾", 30, "2");
    const RedemptionOutcome r = saveRedemption(db(), "1001", "张三");
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(points(), 50);
}

TEST_F(Redemption, SelectionRefusesTheSameGiftTwiceAndBadUnits)
{
    select("毛巾", 30, "1");
    // The first entry was added with the code 毛巾 and this one with L1, yet it is refused, so the
    // code does not decide what counts as the same gift.
    const Check twice = addToSelection(db(), "L1", "毛巾", 30, "3");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->message, "该商品已存在已选商品列表中！");
    EXPECT_FALSE(twice->error);

    // Zero is recognised by value before the whole-number test, so "0.0" and "-0" get the message
    // for empty or zero, while "1.5", "NaN" and a number too large for an int get the one for
    // non-integers.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "兑换商品数量不能为空或零！"},    {"0", "兑换商品数量不能为空或零！"},   {"0.0", "兑换商品数量不能为空或零！"},
        {"-0", "兑换商品数量不能为空或零！"},  {"abc", "兑换数量必须是整数！"},       {"1.5", "兑换数量必须是整数！"},
        {"-2", "兑换数量不能是负数！"},        {"99999999999", "兑换数量必须是整数！"}, {"NaN", "兑换数量必须是整数！"},
    };
    for (const auto& c : cases) {
        const Check r = addToSelection(db(), "L2", "雨伞", 40, c.typed);
        ASSERT_TRUE(r) << c.typed;
        EXPECT_EQ(r->message, c.message) << c.typed;
    }
    EXPECT_EQ(selection(db()).size(), 1);
    // Units whose points would not fit a whole number are refused before anything is written.
    EXPECT_TRUE(addToSelection(db(), "L3", "水杯", 50, "2000000000"));
    // 50 × 2000000000 = 100000000000 points exceed the int range although the units alone fit, and
    // the refused gift leaves the selection at one entry.
    EXPECT_EQ(selection(db()).size(), 1);
}

TEST_F(Redemption, AnEmptySelectionSavesNothingAndKeepsThePoints)
{
    const RedemptionOutcome r = saveRedemption(db(), "1001", "张三");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(points(), 100);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(Redemption, CorrectionTakesTheNewUnitsAtTheRowsUnitPoints)
{
    select("毛巾", 30, "2");
    ASSERT_TRUE(saveRedemption(db(), "1001", "张三").done);
    db().exec("update [会员信息] set [会员积分]=10 where [会员卡号]='1001'");

    // 10 + 60 − 90 < 0.
    RedemptionOutcome r = correctRedemption(db(), journalList(), "1001", "3");
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, "会员积分不够，无法兑换！");
    EXPECT_EQ(journal(), QStringList({"2026-05-04 毛巾 2/60 40"}));

    // The unit points come from the row itself, 60 / 2 = 30. The member ends at 10 + 60 − 30 = 40,
    // while the row's own balance moves by the same 30, from 40 to 70, and is not set to the
    // member's.
    r = correctRedemption(db(), journalList(), "1001", "1");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.done->points, 40);
    EXPECT_EQ(points(), 40);
    EXPECT_EQ(journal(), QStringList({"2026-05-04 毛巾 1/30 70"}));

    r = correctRedemption(db(), journalList(), "1001", "0");
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, "兑换商品数量不能为空或零！");
}

TEST_F(Redemption, CancellationGivesThePointsBackAndDeletesTheRow)
{
    select("毛巾", 30, "2");
    select("雨伞", 40, "1");
    ASSERT_TRUE(saveRedemption(db(), "1001", "张三").done);
    DataSet& rows = journalList();
    rows.first();
    const RedemptionOutcome r = cancelRedemption(db(), rows, "1001");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.done->points, 60);
    EXPECT_EQ(points(), 60);
    // The later umbrella row keeps its balance of 0; cancelling does not recalculate the rows
    // after the deleted one.
    EXPECT_EQ(journal(), QStringList({"2026-05-04 雨伞 1/40 0"}));
}

// Another member's journal row holding the same date, gift, units, points and balance is not the
// row this member's list stands on: cancelling and correcting here leave it alone.
TEST_F(Redemption, AnotherMembersRowAlikeInEveryShownValueIsLeftAlone)
{
    db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员积分],[当前状态]) values('0999','李四',100,'可用')");
    const char* row = "insert into [兑换商品记录] ([会员卡号],[会员姓名],[兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分]) "
                      "values(:k,'某人','2026-05-01 00:00:00','L1','毛巾',2,60,40)";
    db().exec(row, {{"k", "0999"}});  // stored first, so a match on the shown values alone finds it
    db().exec(row, {{"k", "1001"}});
    auto rowsOf = [&](const char* card) {
        return db().scalar("select count(*) from [兑换商品记录] where [会员卡号]=:k", {{"k", card}}).toInt();
    };

    ASSERT_TRUE(correctRedemption(db(), journalList(), "1001", "1").done);
    EXPECT_EQ(journal(), QStringList({"2026-05-01 毛巾 1/30 70"}));
    EXPECT_EQ(db().scalar("select [兑换数量] from [兑换商品记录] where [会员卡号]='0999'").toInt(), 2);
    EXPECT_EQ(points(), 130);

    // The corrected row is worth 30 points now, so cancelling gives back 30 and not the first 60:
    // 130 + 30 = 160.
    ASSERT_TRUE(cancelRedemption(db(), journalList(), "1001").done);
    EXPECT_EQ(rowsOf("1001"), 0);
    EXPECT_EQ(rowsOf("0999"), 1);
    EXPECT_EQ(points(), 160);
}
