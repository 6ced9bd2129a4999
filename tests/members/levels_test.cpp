/*
 * Exercises the rules for member levels and discount modes against a TestDb made in each test that
 * needs one, relying on rows it starts with, such as 普通会员, 无卡客户 and 不优惠. Entries go in through
 * saveLevel and saveMode, where an empty result means the row was written and a filled one carries
 * the message, error flag and field of the refusal. The outcome is then read back with plain SQL,
 * findMode, lineRate or applyAutomaticLevel. Members hold their level and mode by name while
 * levels are changed and deleted by id, so several tests look up the id first.
 */
#include "data/db.h"
#include "members/levels.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
int levelCount(Database& db) { return db.scalar("select count(*) from [储值卡等级]").toInt(); }
int modeCount(Database& db) { return db.scalar("select count(*) from [优惠方式]").toInt(); }
// The query has no order, so with two levels of one name either id could come back. The tests call
// it while a single row holds the name.
int levelId(Database& db, const QString& name)
{
    return db.scalar("select [编号] from [储值卡等级] where [会员卡等级]=:n", {{"n", name}}).toInt();
}
// One rate serves for both services and products, and the default "1" passes the rate check, which
// refuses empty or zero. Every level built here has the code "L", so the tests using it also
// depend on repeated codes being accepted.
LevelEntry level(const QString& name, const QString& low, const QString& high, const QString& rate = "1")
{
    return {"L", name, rate, rate, low, high};
}
QString memberLevel(Database& db, const QString& card)
{
    return db.scalar("select [会员卡等级] from [会员信息] where [会员卡号]=:c", {{"c", card}}).toString();
}
// The level name is written as given, with no lookup in the level table. Stored points stay 0
// because the tests hand the points to applyAutomaticLevel as an argument.
void addMember(Database& db, const QString& card, const QString& level, bool autoUpgrade)
{
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[自动升级],[会员积分]) values(:c,'张三',:l,:a,0)",
            {{"c", card}, {"l", level}, {"a", autoUpgrade}});
}
} // namespace

struct LevelRefusalCase {
    LevelEntry entry;
    const char* message;
    bool error;
    const char* field;
};

TEST(Levels, RefusalsComeInOrderAndWriteNothing)
{
    // Each entry is good up to the field under test, so the refusal shows which check runs first:
    // code, name, service rate, product rate, then the range. Zero is judged by value, so "0.0"
    // and "00" count as zero, while "." is not a number. An empty upper bound counts as 0, which
    // is why 100 to "" is refused just like 100 to 99.
    const LevelRefusalCase cases[] = {
        {{"  ", "", "", "", "", ""}, "会员卡编号不能为空！", true, "code"},
        {{"01", " ", "", "", "", ""}, "会员卡等级不能为空！", true, "name"},
        {{"01", "金卡", "", "1", "", ""}, "折扣率不能为空或零！", true, "serviceRate"},
        {{"01", "金卡", "0", "1", "", ""}, "折扣率不能为空或零！", true, "serviceRate"},
        {{"01", "金卡", "0.0", "1", "", ""}, "折扣率不能为空或零！", true, "serviceRate"},
        {{"01", "金卡", "00", "1", "", ""}, "折扣率不能为空或零！", true, "serviceRate"},
        {{"01", "金卡", "1.2.3", "1", "", ""}, "折扣率必须是数字！", true, "serviceRate"},
        {{"01", "金卡", "0.8", "0.00", "", ""}, "折扣率不能为空或零！", true, "productRate"},
        {{"01", "金卡", "0.8", ".", "", ""}, "折扣率必须是数字！", true, "productRate"},
        {{"01", "金卡", "0.8", "0.9", "100", "99"}, "积分下区间值不能小于上区间值！", false, "high"},
        {{"01", "金卡", "0.8", "0.9", "100", ""}, "积分下区间值不能小于上区间值！", false, "high"},
        {{"01", "金卡", "0.8", "0.9", "1x", "200"}, "积分区间必须是整数！", true, "low"},
    };
    test::TestDb t;
    const int before = levelCount(t.db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Check r = saveLevel(t.db(), c.entry);
        // Has to stop the test here when an entry is accepted, since the lines below read through
        // r.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->error, c.error);
        EXPECT_EQ(r->field, QString::fromUtf8(c.field));
    }
    // The cases pass no id, so an entry accepted by mistake would add a row and change this count.
    EXPECT_EQ(levelCount(t.db()), before);
}

TEST(Levels, AddTrimsAndDefaultsTheBoundsModifyChangesTheRememberedRow)
{
    test::TestDb t;
    ASSERT_FALSE(saveLevel(t.db(), {" 03 ", " 银卡 ", "0.01", "0.95", "", ""}));
    QVector<QVector<QVariant>> rows;
    t.db().query("select [会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）] from [储值卡等级] where [会员卡等级]='银卡'", {},
                 nullptr, &rows);
    // Guards the rows[0] reads below. The query asks for the name without spaces, so finding the
    // row also proves that " 银卡 " was trimmed.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "03");
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 0.95);
    // Both bounds were left empty in the entry and are stored as 0.
    EXPECT_EQ(rows[0][4].toInt(), 0);
    EXPECT_EQ(rows[0][5].toInt(), 0);

    const int id = levelId(t.db(), "银卡");
    // Passing the id turns the save into a modify. The quote, % and * in the new name must be
    // stored literally, or the lookup by name on the next line would not give the same id.
    ASSERT_FALSE(saveLevel(t.db(), {"03", "银卡'%*", "0.9", "0.9", "10", "20"}, id));
    EXPECT_EQ(levelId(t.db(), "银卡'%*"), id);
    EXPECT_EQ(t.db().scalar("select count(*) from [储值卡等级] where [会员卡等级]='银卡'").toInt(), 0);
    // Names are not unique: a second level of the same name is accepted.
    ASSERT_FALSE(saveLevel(t.db(), {"03", "银卡'%*", "0.9", "0.9", "10", "20"}));
    EXPECT_EQ(t.db().scalar("select count(*) from [储值卡等级] where [会员卡等级]=:n", {{"n", "银卡'%*"}}).toInt(), 2);
}

TEST(Levels, BuiltInLevelsAreProtected)
{
    EXPECT_EQ(refuseLevelModify("无卡客户")->message, "该级别是系统默认方式，不能修改！");
    EXPECT_FALSE(refuseLevelModify("无卡客户")->error);
    // 普通会员 is protected from deletion only. Modifying it has to stay possible, as the range tests
    // below change its bounds.
    EXPECT_FALSE(refuseLevelModify("普通会员"));
    EXPECT_EQ(refuseLevelDelete("无卡客户")->message, "该级别是系统默认方式，不能删除！");
    EXPECT_EQ(refuseLevelDelete("普通会员")->message, "该级别是系统默认方式，不能删除！");
    EXPECT_FALSE(refuseLevelDelete("金卡"));
}

TEST(Levels, LineRateByCategoryNeverBelowTheMinimumAndOneForAMissingLevel)
{
    test::TestDb t;
    // The two rates differ so that the category shows which was used: 服务类 takes the service rate
    // 0.8 and 饮料 the product rate 0.9. The last argument of lineRate is a floor: with 0.85 the
    // service line rises to 0.85, while the product line stays at 0.9.
    ASSERT_FALSE(saveLevel(t.db(), {"05", "金卡", "0.8", "0.9", "0", "10"}));
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "金卡", "服务类", 0), 0.8);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "金卡", "饮料", 0), 0.9);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "金卡", "服务类", 0.85), 0.85);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "金卡", "饮料", 0.85), 0.9);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "金卡", "饮料", 1), 1.0);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "已删除的等级", "服务类", 0), 1.0);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "已删除的等级", "饮料", 0), 1.0);
}

TEST(Levels, AutomaticRuleTakesTheFirstRangeHoldingThePoints)
{
    test::TestDb t;
    // 普通会员 already exists, so its id is passed to change its range; without the id a second level
    // of that name would be added. The ranges 0–99 and 100–999 meet without overlapping.
    ASSERT_FALSE(saveLevel(t.db(), level("普通会员", "0", "99"), levelId(t.db(), "普通会员")));
    ASSERT_FALSE(saveLevel(t.db(), level("二级会员", "100", "999")));
    addMember(t.db(), "A1", "普通会员", true);
    addMember(t.db(), "A2", "普通会员", false);

    // Both ends of a range belong to it: 100 already gives 二级会员 and 99 further down gives 普通会员. At
    // 1000 no range matches, so the result is empty and the stored level stays.
    EXPECT_EQ(applyAutomaticLevel(t.db(), "A1", 100, LevelRuleForm::AfterConsumption), QString("二级会员"));
    EXPECT_EQ(memberLevel(t.db(), "A1"), "二级会员");
    EXPECT_FALSE(applyAutomaticLevel(t.db(), "A1", 1000, LevelRuleForm::AfterConsumption));
    EXPECT_EQ(memberLevel(t.db(), "A1"), "二级会员");
    // The level may go down: the rule only looks for the range that holds the points.
    EXPECT_EQ(applyAutomaticLevel(t.db(), "A1", 99, LevelRuleForm::AfterConsumption), QString("普通会员"));
    EXPECT_EQ(memberLevel(t.db(), "A1"), "普通会员");
    // Without 自动升级, and for the walk-in member, nothing changes.
    EXPECT_FALSE(applyAutomaticLevel(t.db(), "A2", 100, LevelRuleForm::AfterConsumption));
    EXPECT_EQ(memberLevel(t.db(), "A2"), "普通会员");
    // Switching the flag on leaves the card number as the reason for the refusal. 50 points lie in
    // the 0–99 of 普通会员, so a change of level would show.
    t.db().exec("update [会员信息] set [自动升级]=1 where [会员卡号]='0000'");
    EXPECT_FALSE(applyAutomaticLevel(t.db(), "0000", 50, LevelRuleForm::AfterConsumption));
    EXPECT_EQ(memberLevel(t.db(), "0000"), "无卡客户");
}

TEST(Levels, WithOverlappingRangesRechargeAndConsumptionLeadToDifferentLevels)
{
    test::TestDb t;
    ASSERT_FALSE(saveLevel(t.db(), level("普通会员", "0", "500"), levelId(t.db(), "普通会员")));
    ASSERT_FALSE(saveLevel(t.db(), level("银卡", "100", "999")));
    addMember(t.db(), "B1", "普通会员", true);
    addMember(t.db(), "B2", "普通会员", true);

    // 200 points lie in both 0–500 and 100–999. After consumption the first match wins even when
    // it is the level already held, so a filled result does not mean the level changed. After a
    // recharge the current level is skipped, which leads B2 to 银卡.
    EXPECT_EQ(applyAutomaticLevel(t.db(), "B1", 200, LevelRuleForm::AfterConsumption), QString("普通会员"));
    EXPECT_EQ(memberLevel(t.db(), "B1"), "普通会员");
    EXPECT_EQ(applyAutomaticLevel(t.db(), "B2", 200, LevelRuleForm::AfterRecharge), QString("银卡"));
    EXPECT_EQ(memberLevel(t.db(), "B2"), "银卡");
    // A recharge passes over the current level only: at 600 only 银卡 matches and it is the current one.
    EXPECT_FALSE(applyAutomaticLevel(t.db(), "B2", 600, LevelRuleForm::AfterRecharge));
    EXPECT_EQ(memberLevel(t.db(), "B2"), "银卡");
    // The walk-in level, 0–0, comes after 普通会员 and is never reached.
    EXPECT_EQ(applyAutomaticLevel(t.db(), "B2", 0, LevelRuleForm::AfterConsumption), QString("普通会员"));
}

// Has no error flag, unlike the level cases, because every refusal listed for modes is expected to
// be an error.
struct ModeRefusalCase {
    ModeEntry entry;
    const char* message;
    const char* field;
};

TEST(Modes, RefusalsComeInOrderAndWriteNothing)
{
    test::TestDb t;
    // Gives the duplicate-name case a row to collide with. It is saved before the count is taken,
    // so it does not disturb the comparison at the end.
    ASSERT_FALSE(saveMode(t.db(), {"7", "O'Neil 100%*", DepositBonus, "1", "0", "0"}, false));
    // The kind decides which amounts are checked: a ConsumptionToCash entry gets past its empty
    // factor to the step and cash checks, and a DepositBonus entry gets past its empty amounts to
    // the factor check. Names are trimmed before they are compared, so " O'Neil 100%* " still
    // counts as a duplicate.
    const ModeRefusalCase cases[] = {
        {{" ", "x", DepositBonus, "1", "", ""}, "优惠编号不能为空！", "code"},
        {{"8", "  ", DepositBonus, "1", "", ""}, "优惠名称不能为空！", "name"},
        {{"0", "新方式", DepositBonus, "1", "", ""}, "重复的优惠编号！", "code"},
        {{"8", "不优惠", DepositBonus, "1", "", ""}, "重复的优惠名称！", "name"},
        {{"8", " O'Neil 100%* ", DepositBonus, "1", "", ""}, "重复的优惠名称！", "name"},
        {{"8", "返现", ConsumptionToCash, "", "0", "20"}, "数据不能为零！", "step"},
        {{"8", "返现", ConsumptionToCash, "", "", "20"}, "数据不能为零！", "step"},
        {{"8", "返现", ConsumptionToCash, "", "500", "0.00"}, "数据不能为零！", "cash"},
        {{"8", "返现", ConsumptionToCash, "", "5a", "20"}, "累计消费必须是数字！", "step"},
        {{"8", "储值", DepositBonus, "1..2", "", ""}, "优惠量必须是数字！", "factor"},
    };
    const int before = modeCount(t.db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Check r = saveMode(t.db(), c.entry, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_TRUE(r->error);
        EXPECT_EQ(r->field, QString::fromUtf8(c.field));
    }
    EXPECT_EQ(modeCount(t.db()), before);
}

TEST(Modes, DescriptionKeepsTheFactorAsTypedAndTheAmountsInShortForm)
{
    test::TestDb t;
    ASSERT_FALSE(saveMode(t.db(), {"1", "储值送", DepositBonus, "1.2", "", ""}, false));
    auto m = findMode(t.db(), "储值送");
    ASSERT_TRUE(m);
    // The description holds the factor as text, so "1.2" and "1.20" give different descriptions
    // for the same number.
    EXPECT_EQ(m->description, "实际款=所付存款*1.2");
    EXPECT_EQ(m->kindText, "存款优惠");
    EXPECT_EQ(m->kind, 1);
    EXPECT_DOUBLE_EQ(m->factor, 1.2);
    EXPECT_EQ(m->step, 0);
    // The window shows the factor as "1.20" when modifying; saving it again keeps that form.
    ASSERT_FALSE(saveMode(t.db(), {"1", "储值送", DepositBonus, "1.20", "", ""}, true));
    EXPECT_EQ(findMode(t.db(), "储值送")->description, "实际款=所付存款*1.20");

    ASSERT_FALSE(saveMode(t.db(), {"2", "消费返现", ConsumptionToCash, "", "500", "20"}, false));
    m = findMode(t.db(), "消费返现");
    EXPECT_EQ(m->description, "累计消费500元，转换现金20元");
    EXPECT_EQ(m->kindText, "消费金额转现金");
    EXPECT_EQ(m->kind, 2);
    EXPECT_EQ(m->factor, 0);
    EXPECT_DOUBLE_EQ(m->step, 500);
    EXPECT_DOUBLE_EQ(m->cash, 20);
    // Changing the kind while modifying rewrites the amounts of the other kind.
    ASSERT_FALSE(saveMode(t.db(), {"2", "消费返现", ConsumptionToCash, "", "500.50", "20.00"}, true));
    // Amounts are formatted from their value, unlike the factor: "500.50" becomes 500.5 and
    // "20.00" becomes 20.
    EXPECT_EQ(findMode(t.db(), "消费返现")->description, "累计消费500.5元，转换现金20元");
    // An empty factor is accepted for a deposit bonus and appears as 0 in the description. The 500
    // and 20 passed along are dropped, and both columns are stored as 0.
    ASSERT_FALSE(saveMode(t.db(), {"2", "消费返现", DepositBonus, "", "500", "20"}, true));
    m = findMode(t.db(), "消费返现");
    EXPECT_EQ(m->description, "实际款=所付存款*0");
    EXPECT_EQ(m->kind, 1);
    EXPECT_EQ(m->step, 0);
    EXPECT_EQ(m->cash, 0);
}

TEST(Modes, NoDiscountIsProtectedAndOthersDelete)
{
    test::TestDb t;
    EXPECT_EQ(refuseModeModify("不优惠")->message, "“不优惠”为系统默认，不能修改！");
    EXPECT_EQ(refuseModeDelete("不优惠")->message, "“不优惠”为系统默认，不能删除！");
    EXPECT_FALSE(refuseModeDelete("不优惠")->error);
    ASSERT_FALSE(saveMode(t.db(), {"9", "临时", DepositBonus, "1", "", ""}, false));
    EXPECT_FALSE(refuseModeDelete("临时"));
    // Deleting goes by the mode's code, whereas the refusal check above goes by its name.
    deleteMode(t.db(), "9");
    EXPECT_FALSE(findMode(t.db(), "临时"));
    EXPECT_TRUE(findMode(t.db(), "不优惠"));
}

TEST(Modes, DepositCreditIsPaymentTimesFactor)
{
    // In binary floating point 1.1 * 100 comes out slightly above 110, so the comparison has to
    // allow for rounding. A factor of 0 credits nothing, whatever was paid.
    EXPECT_DOUBLE_EQ(depositCredit(1.1, 100), 110);
    EXPECT_DOUBLE_EQ(depositCredit(0, 100), 0);
}

// Members refer to levels and modes by name: renaming or deleting a level, or deleting a mode, is
// allowed while members carry it, leaves their rows as they were, and their goods lines are then
// priced at full rate.
TEST(Levels, RenamingOrDeletingALevelInUseLeavesItsMembersAtFullPrice)
{
    test::TestDb t;
    ASSERT_FALSE(saveLevel(t.db(), {"05", "金卡", "0.8", "0.7", "0", "10"}));
    ASSERT_FALSE(saveLevel(t.db(), {"06", "银卡", "0.9", "0.85", "0", "10"}));
    ASSERT_FALSE(saveMode(t.db(), {"7", "储值送", DepositBonus, "1.1", "", ""}, false));
    addMember(t.db(), "K1", "金卡", true);
    addMember(t.db(), "K2", "银卡", true);
    t.db().exec("update [会员信息] set [优惠方式]='储值送' where [会员卡号]='K2'");

    // The id is looked up while the row still has its old name, because arguments are evaluated
    // before saveLevel runs. K1 goes on naming 金卡, which no level carries afterwards, so lineRate
    // falls back to 1.0.
    ASSERT_FALSE(saveLevel(t.db(), {"05", "白金卡", "0.8", "0.7", "0", "10"}, levelId(t.db(), "金卡")));
    EXPECT_EQ(memberLevel(t.db(), "K1"), "金卡");
    EXPECT_DOUBLE_EQ(lineRate(t.db(), memberLevel(t.db(), "K1"), "服务类", 0), 1.0);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), memberLevel(t.db(), "K1"), "饮料", 0), 1.0);
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "白金卡", "饮料", 0), 0.7);

    ASSERT_FALSE(refuseLevelDelete("银卡"));
    deleteLevel(t.db(), levelId(t.db(), "银卡"));
    EXPECT_EQ(t.db().scalar("select count(*) from [储值卡等级] where [会员卡等级]='银卡'").toInt(), 0);
    EXPECT_EQ(memberLevel(t.db(), "K2"), "银卡");
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "银卡", "服务类", 0), 1.0);
    // The floor of 0.95 has no effect here, since the rate for a missing level is already 1.0.
    EXPECT_DOUBLE_EQ(lineRate(t.db(), "银卡", "饮料", 0.95), 1.0);

    deleteMode(t.db(), "7");
    EXPECT_FALSE(findMode(t.db(), "储值送"));
    EXPECT_EQ(t.db().scalar("select [优惠方式] from [会员信息] where [会员卡号]='K2'").toString(), "储值送");
}

TEST(Levels, TheFreshDatabasesOwnLevelsLetALevelAddedAboveTheDefaultBeReached)
{
    test::TestDb t;
    Database& db = t.db();
    ASSERT_FALSE(saveLevel(db, {"02", "金卡", "0.9", "0.9", "1000", "9999"}));
    // Three members are used so that each check starts from 普通会员, and the rise of A to 金卡 cannot
    // affect the other two.
    for (const char* card : {"A", "B", "C"}) addMember(db, card, "普通会员", true);
    EXPECT_EQ(applyAutomaticLevel(db, "A", 1500, LevelRuleForm::AfterConsumption), "金卡");
    EXPECT_EQ(applyAutomaticLevel(db, "B", 99, LevelRuleForm::AfterConsumption), "普通会员");
    // Between the two ranges no level matches and the member keeps his level.
    EXPECT_EQ(applyAutomaticLevel(db, "C", 500, LevelRuleForm::AfterConsumption), std::nullopt);
    EXPECT_EQ(memberLevel(db, "A"), "金卡");
    EXPECT_EQ(memberLevel(db, "C"), "普通会员");
    // The default level still comes before the walk-in level, so 0 points land on it.
    EXPECT_EQ(pickLevel(loadLevels(db), 0, "金卡", LevelRuleForm::AfterConsumption), "普通会员");
}
