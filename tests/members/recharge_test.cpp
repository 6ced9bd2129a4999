/*
 * Tests topping up a member card: opening a recharge, proposing the credit, saving it, and a
 * separate route for cards that hold a number of uses. The fixture gives each test a set operator
 * and clock, one bonus mode and card M1 with 50 in cash and 4 uses. startRecharge reads the card
 * into a RechargeStart, proposedCredit applies its factor to the paid text, and saveRecharge takes
 * that start with both amounts as typed and answers with a refusal or a done result. The checks
 * then read the member and log rows back from the database.
 */
#include "app/session.h"
#include "data/clock.h"
#include "members/recharge.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

class Recharge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Operator and clock are set through free functions, outside the fixture, and end up in
        // the log row, so both need known values before a test saves anything.
        setCurrentOperator("小李");
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        // The card stores its mode by name, so 优惠名称 here must match the name given to addMember
        // below.
        db.exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                "values('2','存十送一','存款优惠',1.1,0,0,'实际款=所付存款*1.1',1)");
        addMember("M1", "存十送一");
    }
    void TearDown() override
    {
        // Replaces the values from SetUp so that they do not carry over into tests run later in
        // the same process.
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    void addMember(const QString& card, const QString& mode, const QString& state = "可用", int points = 0, bool autoLevel = false)
    {
        // Balance 50 and 4 uses are the same for every card; the totals expected in the tests
        // start from them.
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[剩余次数],[自动升级]) "
                "values(:k,'张三','普通会员',:m,:p,:s,50,4,:a)",
                {{"k", card}, {"m", mode}, {"p", points}, {"s", state}, {"a", autoLevel}});
    }
    void pointsRule(bool enabled, int rule, double base)
    {
        // There is no where clause, so this changes the settings already present and inserts
        // nothing.
        db.exec("update [积分设置] set [启用积分]=:e,[积分规则]=:r,[消费积分]=:b", {{"e", enabled}, {"r", rule}, {"b", base}});
    }
    QVariant member(const QString& column, const QString& card = "M1")
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the card
        // number is bound.
        return db.scalar(QString("select [%1] from [会员信息] where [会员卡号]=:k").arg(column), {{"k", card}});
    }
    RechargeStart start(const QString& card = "M1")
    {
        const RechargeOpening o = startRecharge(db, card);
        // A non-fatal check: after a refusal the test fails but goes on with a default start
        // instead of reading an empty optional.
        EXPECT_FALSE(o.refusal);
        return o.start.value_or(RechargeStart{});
    }
    int logRows() { return db.scalar("select count(*) from [会员充值]").toInt(); }

    test::TestDb t;
    // Refers into t, so t must stay declared above it: members are initialised in order of
    // declaration.
    Database& db = t.db();
};

TEST_F(Recharge, TheBonusOfTheModeIsCreditedAndLogged)
{
    const RechargeStart s = start();
    EXPECT_EQ(s.description, "实际款=所付存款*1.1");
    EXPECT_EQ(s.balance, 50);
    EXPECT_EQ(proposedCredit(s.factor, "100"), 110);
    // Paid 100 at factor 1.1 gives 110. The card rises by the credited amount, 50 + 110 = 160, and
    // the log keeps 100 as paid and the difference of 10 as the bonus.
    const RechargeOutcome r = saveRecharge(db, s, "100", "110");
    ASSERT_FALSE(r.refusal);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(member("卡内余额").toDouble(), 160);
    QStringList cols;
    QVector<QVector<QVariant>> rows;
    db.query("select [会员卡号],[会员姓名],[会员卡等级],[交费日期],[交费金额],[优惠金额],[操作员],[备注] from [会员充值]", {}, &cols, &rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "M1");
    EXPECT_EQ(rows[0][1].toString(), "张三");
    EXPECT_EQ(rows[0][2].toString(), "普通会员");
    EXPECT_EQ(rows[0][3].toString(), "2024-05-06 09:30:00");
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 10);
    EXPECT_EQ(rows[0][6].toString(), "小李");
    EXPECT_EQ(rows[0][7].toString(), "");
}

TEST_F(Recharge, AnOverwrittenCreditIsWhatTheCardGets)
{
    // The mode would propose 110, but the typed 120 counts: balance 50 + 120 = 170, bonus 120 -
    // 100 = 20.
    const RechargeOutcome r = saveRecharge(db, start(), "100", "120");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(member("卡内余额").toDouble(), 170);
    EXPECT_DOUBLE_EQ(db.scalar("select [优惠金额] from [会员充值]").toDouble(), 20);
}

TEST_F(Recharge, RefusedAmountsWriteNothing)
{
    struct Case {
        QString paid, credited, message, field;
    };
    // An empty paid amount counts as zero, while a lone point is not a number. The field tells
    // which of the two inputs is at fault.
    const Case cases[] = {
        {"0", "0", "交费金额不能是零！", "paid"},
        {"", "5", "交费金额不能是零！", "paid"},
        {"1.2.3", "5", "续费金额必须是数字！", "paid"},
        {".", "5", "续费金额必须是数字！", "paid"},
        {"10", "1..1", "实际续费必须是数字！", "credited"},
    };
    for (const Case& c : cases) {
        const RechargeOutcome r = saveRecharge(db, start(), c.paid, c.credited);
        ASSERT_TRUE(r.refusal) << c.paid.toStdString();
        EXPECT_EQ(r.refusal->message, c.message);
        EXPECT_EQ(r.refusal->field, c.field);
        EXPECT_TRUE(r.refusal->error);
    }
    // Checked once after all five refusals, so a write by any of them would show here.
    EXPECT_EQ(member("卡内余额").toDouble(), 50);
    EXPECT_EQ(logRows(), 0);
    EXPECT_FALSE(proposedCredit(1.1, "abc"));
}

TEST_F(Recharge, PointsOnlyUnderTheRechargeRule)
{
    struct Case {
        bool enabled;
        int rule;
        double base;
        QString paid;
        int points;
    };
    // Halves go to the even neighbour, hence 14 for 14.5 but 16 for 15.5.
    const Case cases[] = {
        {true, 0, 10, "125", 12},   // remainder dropped
        {true, 0, 10, "14.5", 1},   // 14.5 rounds to 14 first
        {true, 0, 10, "15.5", 1},   // 15.5 rounds to 16
        {true, 1, 10, "125", 0},    // 消费时积分
        {false, 0, 10, "125", 0},   // points off
        {true, 0, 0.4, "125", 0},   // a base that rounds to 0: no points, the recharge completes
    };
    for (const Case& c : cases) {
        // Points and balance go back to 7 and 50 for each case. The log is not cleared, which is
        // why it holds six rows at the end.
        db.exec("update [会员信息] set [会员积分]=7,[卡内余额]=50 where [会员卡号]='M1'");
        pointsRule(c.enabled, c.rule, c.base);
        const RechargeOutcome r = saveRecharge(db, start(), c.paid, c.paid);
        ASSERT_TRUE(r.done) << c.paid.toStdString();
        EXPECT_EQ(member("会员积分").toInt(), 7 + c.points) << c.paid.toStdString() << " rule " << c.rule;
        EXPECT_EQ(r.done->pointsAdded, c.points);
        EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 50 + c.paid.toDouble());
    }
    EXPECT_EQ(logRows(), 6);
}

TEST_F(Recharge, TheLevelRuleInItsRechargeFormAndTheLogKeepsTheOpeningLevel)
{
    db.exec("delete from [储值卡等级] where [会员卡等级]<>'无卡客户'");
    // The ranges overlap on purpose: 100 points lie in all three, so the outcome depends on which
    // level is passed over and which comes first.
    db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) values"
            "('1','普通会员',1,1,0,199),('2','银卡',1,1,100,299),('3','金卡',1,1,100,999)");
    pointsRule(true, 0, 10);
    // Starts at 95 so that paying 50 at base 10 adds 5 and lands exactly on 100, the lower limit
    // of 银卡 and 金卡.
    addMember("M2", "不优惠", "可用", 95, true);
    const RechargeOutcome r = saveRecharge(db, start("M2"), "50", "50");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(member("会员积分", "M2").toInt(), 100);
    // 普通会员 holds 100 too but is the current level: passed over.
    EXPECT_EQ(member("会员卡等级", "M2").toString(), "银卡");
    EXPECT_EQ(r.done->level, "银卡");
    // The log row shows the level held when the recharge was opened, not the one just reached.
    EXPECT_EQ(db.scalar("select [会员卡等级] from [会员充值] where [会员卡号]='M2'").toString(), "普通会员");
    // Without 自动升级 the level stays.
    db.exec("update [会员信息] set [会员积分]=95 where [会员卡号]='M1'");
    // M1 reaches 100 points as M2 did; it differs in the upgrade flag, which addMember left false.
    ASSERT_TRUE(saveRecharge(db, start(), "50", "55").done);
    EXPECT_EQ(member("会员卡等级").toString(), "普通会员");
}

TEST_F(Recharge, OpeningRefusesAnUnusableCardAndStopsOnAMissingMode)
{
    addMember("LOST", "存十送一", "不可用");
    const RechargeOpening lost = startRecharge(db, "LOST");
    ASSERT_TRUE(lost.refusal);
    EXPECT_EQ(lost.refusal->message, "该会员卡的状态是不可用，不能续费！");
    // Not marked as an error, unlike the refused amounts above.
    EXPECT_FALSE(lost.refusal->error);
    addMember("NOMODE", "已删除的方式");
    const RechargeOpening noMode = startRecharge(db, "NOMODE");
    // A card whose mode no longer exists yields neither a start nor a refusal, so a caller has to
    // test both.
    EXPECT_FALSE(noMode.start);
    EXPECT_FALSE(noMode.refusal);
    EXPECT_FALSE(startRecharge(db, "GONE").start);
}

TEST_F(Recharge, CountItemsTopUpAnExistingItemAndReachALostCard)
{
    // startRecharge would refuse this card; saveCountRecharge is called without an opening and
    // still serves it.
    db.exec("update [会员信息] set [当前状态]='不可用' where [会员卡号]='M1'");
    db.exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) "
            "values('M1','F01','洗发',200,4,'2023-01-02 10:00:00')");
    // These pending rows name no card: the card comes from the call. F01 is already on the card,
    // F02 is new to it.
    db.exec("insert into [临时计次充值] ([服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) values"
            "('F01','洗发',300,10,'2024-05-06 09:00:00'),('F02','按摩',80,2,'2024-05-06 09:01:00')");
    const auto total = saveCountRecharge(db, "M1");
    ASSERT_TRUE(total);
    // F01 has 4 + 10 = 14 uses and F02 has 2, together 16.
    EXPECT_EQ(*total, 16);
    EXPECT_EQ(member("剩余次数").toInt(), 16);
    QVector<QVector<QVariant>> rows;
    db.query("select [服务编号],[交费金额],[可用次数],[交费日期] from [会员计次充值] where [会员卡号]='M1' order by [服务编号]", {}, nullptr,
             &rows);
    ASSERT_EQ(rows.size(), 2);
    // Topping up an item raises its uses only; the amount and date of the first purchase stay. The
    // new payment of 300 is found in the recharge log instead.
    EXPECT_EQ(rows[0][1].toDouble(), 200);
    EXPECT_EQ(rows[0][2].toInt(), 14);
    EXPECT_EQ(rows[0][3].toString(), "2023-01-02 10:00:00");
    EXPECT_EQ(rows[1][2].toInt(), 2);
    EXPECT_EQ(db.scalar("select [备注] from [会员充值] where [交费金额]=300").toString(), "计次交费，项目：洗发，次数：10");
    EXPECT_EQ(member("卡内余额").toDouble(), 50);
    EXPECT_FALSE(saveCountRecharge(db, "GONE"));
}

TEST_F(Recharge, EveryModeButAStoredValueBonusProposesThePaidAmountAndNoCreditBelowZero)
{
    // Mode 3 has 优惠量 0 but is no 存款优惠, so that 0 must not be used as a factor. Mode 4 is one, and
    // there the 0 does apply.
    db.exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) values"
            "('3','满千返百','消费金额转现金',0,1000,100,'累计消费1000元，转换现金100元',2),"
            "('4','不送','存款优惠',0,0,0,'实际款=所付存款*0',1)");
    addMember("C1", "满千返百");
    addMember("Z1", "不送");
    const RechargeStart cash = start("C1");
    EXPECT_EQ(proposedCredit(cash.factor, "100"), 100);
    const RechargeOutcome r = saveRecharge(db, cash, "100", "100");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(member("卡内余额", "C1").toDouble(), 150);
    EXPECT_DOUBLE_EQ(db.scalar("select [优惠金额] from [会员充值] where [会员卡号]='C1'").toDouble(), 0);
    // A stored-value bonus of factor 0 still credits nothing, as its mode says.
    EXPECT_EQ(proposedCredit(start("Z1").factor, "100"), 0);

    // Uses the opening made before the first save. The refusal leaves the balance at 150 and the
    // log at the one row already written.
    const RechargeOutcome below = saveRecharge(db, cash, "100", "-0.01");
    ASSERT_TRUE(below.refusal);
    EXPECT_EQ(below.refusal->message, "实际续费不能是负数！");
    EXPECT_EQ(below.refusal->field, "credited");
    EXPECT_EQ(member("卡内余额", "C1").toDouble(), 150);
    EXPECT_EQ(logRows(), 1);
}
