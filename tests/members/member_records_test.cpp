/*
 * Runs the member record functions against a test database and reads the tables back with plain
 * SQL: registering, modifying and deleting, with count items, birthday reminders and introducer
 * rewards. The fixture pins the operator and the clock, so logged names and times can be compared
 * with literals. A function that can refuse returns a Check that is empty on success, which is why
 * a call that must work stands inside ASSERT_FALSE. A filled Check carries the message, an error
 * flag and the field at fault.
 */
#include "app/session.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/password.h"
#include "members/levels.h"
#include "members/member_records.h"
#include "reminders/reminder_settings.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
// Builds an entry that addMember accepts as it stands, so a test changes just the fields it is
// about. Numbers and dates are text, as the window's boxes hold them. Birth date, password,
// introducer and shownPoints are left at their defaults.
MemberEntry entry(const QString& card, const QString& name = "李四")
{
    MemberEntry e;
    e.card = card;
    e.name = name;
    e.level = "普通会员";
    e.mode = "不优惠";
    e.points = "0";
    e.discount = "1";
    e.deposit = "0";
    e.sex = "男";
    e.idKind = "身份证";
    e.joined = "2024-05-01";
    return e;
}
// Reads the first value of a query as an int, so it also serves for a plain number column such as
// 可用次数. A result of 0 may also mean that no row matched, since an invalid QVariant converts to 0.
int count(Database& db, const QString& sql, const Params& p = {}) { return db.scalar(sql, p).toInt(); }
// The column name is pasted into the SQL because an identifier cannot be a bound parameter; pass
// it as a literal. The card number is bound.
QVariant memberValue(Database& db, const QString& card, const QString& column)
{
    return db.scalar(QStringLiteral("select [%1] from [会员信息] where [会员卡号]=:c").arg(column), {{"c", card}});
}
// The insert names no columns, so the five parameters must stay in the table's column order.
// addMember later turns the rows of this table into the new member's count items.
void addWorkItem(Database& db, const QString& code, const QString& name, double paid, int uses, const QDateTime& at)
{
    db.exec("insert into [临时计次充值] values(:a,:b,:c,:d,:e)", {{"a", code}, {"b", name}, {"c", paid}, {"d", uses}, {"e", at}});
}

// Operator and clock are set through free functions, so their values outlive the fixture object.
// TearDown hands back an empty name and a null time to keep them out of the next test.
class MemberRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentOperator("收银员甲");
        setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(10, 30, 0)));
    }
    void TearDown() override
    {
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    // GoogleTest constructs a new fixture object for each test, so the exact row counts below do
    // not depend on the order in which tests run.
    test::TestDb t;
    Database& db() { return t.db(); }
};
} // namespace

// One refusal: change spoils a valid entry, and message, error and field are the expected answer.
// In the window tests a refusal with error set shows the error icon, and one without it, such as
// the differing passwords, shows the notice icon.
struct MemberRefusalCase {
    const char* what;
    std::function<void(MemberEntry&)> change;
    const char* message;
    bool error;
    const char* field;
};

TEST_F(MemberRecords, RefusalsComeInOrderAndWriteNothing)
{
    // The first five cases break two rules at once, and the expected message shows which check
    // wins: card before name, name and passwords before level, level before mode, mode before
    // duplicate. The duplicate case has blanks round 0000, so numbers are compared after trimming.
    const MemberRefusalCase cases[] = {
        {"blank card", [](MemberEntry& e) { e.card = "  "; e.name = ""; }, "会员卡号不能为空！", true, "card"},
        {"blank name", [](MemberEntry& e) { e.name = " \t"; e.level = ""; }, "会员姓名不能为空！", true, "name"},
        {"passwords", [](MemberEntry& e) { e.password = "12"; e.confirm = "13"; e.level = ""; }, "两次输入的会员密码不相同，请重新输入！", false, "password"},
        {"no level", [](MemberEntry& e) { e.level = ""; e.mode = ""; }, "会员卡等级不能为空！", true, "level"},
        {"no mode", [](MemberEntry& e) { e.mode = ""; e.card = "0000"; }, "优惠方式不能为空！", true, "mode"},
        {"duplicate", [](MemberEntry& e) { e.card = " 0000 "; }, "重复的会员卡号！", true, "card"},
        {"points", [](MemberEntry& e) { e.points = "12a"; }, "会员积分必须是整数！", true, "points"},
        {"deposit", [](MemberEntry& e) { e.deposit = "1.2.3"; }, "储值金额必须是数字！", true, "deposit"},
        {"birth", [](MemberEntry& e) { e.birth = "1990-13-01"; }, "出生日期不是正确的日期！", true, "birth"},
        {"expiry", [](MemberEntry& e) { e.expiry = "2025-02-30"; }, "有效日期不是正确的日期！", true, "expiry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemberEntry e = entry("M100");
        // A deposit would leave a row in 会员充值 if an entry got through, which gives the zero count
        // below its meaning. It is set before change so that the deposit case can overwrite it.
        e.deposit = "100";
        c.change(e);
        const Check r = addMember(db(), e);
        // Has to stop the test when there was no refusal, because r is dereferenced right after.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->error, c.error);
        EXPECT_EQ(r->field, QString::fromUtf8(c.field));
    }
    // The one row is the built-in member 0000, so 1 means that nothing was added.
    EXPECT_EQ(count(db(), "select count(*) from [会员信息]"), 1);
    EXPECT_EQ(count(db(), "select count(*) from [会员充值]"), 0);
    EXPECT_EQ(count(db(), "select count(*) from [事件提醒]"), 0);
}

TEST_F(MemberRecords, OpeningDepositIsLoggedWithoutBonusAndZeroLogsNothing)
{
    // With a factor of 1.5 a bonus would make 150 out of the 100 paid below. Opening a card
    // applies none: the balance is 100 and the logged bonus 0.
    ASSERT_FALSE(saveMode(db(), {"5", "储值送五成", DepositBonus, "1.5", "", ""}, false));
    MemberEntry a = entry("M001");
    a.deposit = "0";
    ASSERT_FALSE(addMember(db(), a));
    EXPECT_EQ(count(db(), "select count(*) from [会员充值]"), 0);

    MemberEntry b = entry("M002");
    b.mode = "储值送五成";
    b.deposit = "100";
    ASSERT_FALSE(addMember(db(), b));
    EXPECT_DOUBLE_EQ(memberValue(db(), "M002", "卡内余额").toDouble(), 100);
    QVector<QVector<QVariant>> rows;
    db().query("select [会员卡号],[会员姓名],[会员卡等级],[交费日期],[交费金额],[优惠金额],[操作员],[备注] from [会员充值]", {}, nullptr, &rows);
    // The query has no filter, so one row also proves that M001 with its zero deposit logged
    // nothing.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "M002");
    EXPECT_EQ(rows[0][2].toString(), "普通会员");
    // The time is the one pinned in SetUp, not the joined date of the entry, which has no time of
    // day.
    EXPECT_EQ(rows[0][3].toString(), "2024-05-01 10:30:00");
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 0);
    EXPECT_EQ(rows[0][6].toString(), "收银员甲");
    EXPECT_EQ(rows[0][7].toString(), "");
}

TEST_F(MemberRecords, MemberRowHoldsTrimmedValuesDefaultsAndAPasswordHash)
{
    // The quote, percent sign and star must reach the table unchanged, while the blanks round card
    // and name are dropped.
    MemberEntry e = entry(" M003 ", " O'Neil 100%* ");
    // The two password texts differ by their outer blanks, so this entry passes just because they
    // are compared after trimming.
    e.password = " s3cret ";
    e.confirm = "s3cret";
    e.points = "";
    e.discount = "";
    e.occupation = "   ";
    e.hasExpiry = true;
    e.expiry = "2025-05-01";
    e.autoUpgrade = false;
    e.usable = false;
    e.birth = "";
    e.introducer = "";
    ASSERT_FALSE(addMember(db(), e));
    EXPECT_EQ(memberValue(db(), "M003", "会员姓名").toString(), "O'Neil 100%*");
    EXPECT_EQ(memberValue(db(), "M003", "会员积分").toInt(), 0);
    EXPECT_DOUBLE_EQ(memberValue(db(), "M003", "会员折扣").toDouble(), 1);
    EXPECT_EQ(memberValue(db(), "M003", "单位职业").toString(), "未填");
    EXPECT_EQ(memberValue(db(), "M003", "当前状态").toString(), "不可用");
    // An entry with hasExpiry set stores 1 here, so do not read this column by its name.
    EXPECT_EQ(memberValue(db(), "M003", "是否永久").toInt(), 1);
    // The date was typed without a time and is stored with midnight added.
    EXPECT_EQ(memberValue(db(), "M003", "有效日期").toString(), "2025-05-01 00:00:00");
    EXPECT_EQ(memberValue(db(), "M003", "自动升级").toInt(), 0);
    // An empty birth date becomes null in the table rather than an empty text.
    EXPECT_TRUE(memberValue(db(), "M003", "出生日期").isNull());
    EXPECT_EQ(memberValue(db(), "M003", "累计消费").toDouble(), 0);
    EXPECT_EQ(memberValue(db(), "M003", "剩余次数").toInt(), 0);
    EXPECT_EQ(memberValue(db(), "M003", "备注信息").toString(), "");
    const QString stored = memberValue(db(), "M003", "会员密码").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(checkPassword(stored, "s3cret").match);

    // Modifying with both boxes empty keeps the hash; a new password replaces it.
    e.card = "M003";
    e.password = e.confirm = "";
    // Registration got three blanks here and the change gets an empty text; both end as 未填.
    e.occupation = "";
    ASSERT_FALSE(modifyMember(db(), e));
    EXPECT_EQ(memberValue(db(), "M003", "会员密码").toString(), stored);
    EXPECT_EQ(memberValue(db(), "M003", "单位职业").toString(), "未填");
    e.password = e.confirm = "new";
    ASSERT_FALSE(modifyMember(db(), e));
    EXPECT_TRUE(checkPassword(memberValue(db(), "M003", "会员密码").toString(), "new").match);
}

TEST_F(MemberRecords, CountItemsOfOneServiceBecomeOneItemWithTheirSum)
{
    // S01 is bought twice with S02 in between, so the purchases must be joined by service code and
    // not by being neighbours.
    addWorkItem(db(), "S01", "洗车", 200, 10, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    addWorkItem(db(), "S02", "打蜡", 80, 2, QDateTime(QDate(2024, 5, 1), QTime(9, 5)));
    addWorkItem(db(), "S01", "洗车", 100, 5, QDateTime(QDate(2024, 5, 1), QTime(9, 10)));
    MemberEntry e = entry("M004");
    e.deposit = "50";
    ASSERT_FALSE(addMember(db(), e));

    QVector<QVector<QVariant>> items;
    db().query("select [服务编号],[交费金额],[可用次数],[交费日期] from [会员计次充值] where [会员卡号]='M004' order by [服务编号]", {}, nullptr, &items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0][0].toString(), "S01");
    EXPECT_DOUBLE_EQ(items[0][1].toDouble(), 200);  // the first purchase's amount and date stay
    // 10 and 5 uses of S01 make 15; with the 2 of S02 the member's 剩余次数 is 17.
    EXPECT_EQ(items[0][2].toInt(), 15);
    EXPECT_EQ(items[0][3].toString(), "2024-05-01 09:00:00");
    EXPECT_EQ(items[1][2].toInt(), 2);
    EXPECT_EQ(memberValue(db(), "M004", "剩余次数").toInt(), 17);
    EXPECT_DOUBLE_EQ(memberValue(db(), "M004", "卡内余额").toDouble(), 50);

    QVector<QVector<QVariant>> log;
    // Ordering by rowid gives the order of insertion. The log keeps purchases apart although the
    // items are joined: one deposit row and three purchase rows make four.
    db().query("select [交费金额],[优惠金额],[备注],[交费日期] from [会员充值] where [会员卡号]='M004' order by rowid", {}, nullptr, &log);
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0][2].toString(), "");  // the opening deposit comes first
    EXPECT_EQ(log[1][2].toString(), "计次交费，项目：洗车，次数：10");
    // Purchase rows carry the time they were entered in the work table, 09:00, and not the pinned
    // 10:30.
    EXPECT_EQ(log[1][3].toString(), "2024-05-01 09:00:00");
    EXPECT_EQ(log[2][2].toString(), "计次交费，项目：打蜡，次数：2");
    EXPECT_EQ(log[3][2].toString(), "计次交费，项目：洗车，次数：5");
    EXPECT_DOUBLE_EQ(log[3][0].toDouble(), 100);
    EXPECT_DOUBLE_EQ(log[3][1].toDouble(), 0);
}

TEST_F(MemberRecords, ApplyCountItemsAddsToAnExistingItemAndTheRunningTotal)
{
    ASSERT_FALSE(addMember(db(), entry("M005")));
    // The fifth argument is the member's count so far. This call makes it 10, and the caller has
    // to pass that 10 on to the next one.
    applyCountItems(db(), "M005", "李四", "普通会员", 0, {{"S01", "洗车", 200, 10, QDateTime(QDate(2024, 1, 1), QTime(8, 0))}});
    const int total = applyCountItems(db(), "M005", "李四", "普通会员", 10, {{"S01", "洗车", 99, 10, now()}, {"S03", "抛光", 30, 1, now()}});
    // 10 carried in, 10 more for S01 and 1 for S03 give 21, which is both returned and written to
    // the member.
    EXPECT_EQ(total, 21);
    EXPECT_EQ(memberValue(db(), "M005", "剩余次数").toInt(), 21);
    EXPECT_EQ(count(db(), "select [可用次数] from [会员计次充值] where [会员卡号]='M005' and [服务编号]='S01'"), 20);
    // Adding to an existing item changes its uses only; date and amount stay those of the first
    // purchase, so the 99 does not appear here.
    EXPECT_EQ(db().scalar("select [交费日期] from [会员计次充值] where [服务编号]='S01'").toString(), "2024-01-01 08:00:00");
    EXPECT_DOUBLE_EQ(db().scalar("select [交费金额] from [会员计次充值] where [服务编号]='S01'").toDouble(), 200);
    // Money paid for count items does not go into the card balance.
    EXPECT_DOUBLE_EQ(memberValue(db(), "M005", "卡内余额").toDouble(), 0);
}

TEST_F(MemberRecords, BirthdayReminderWithOrWithoutABirthDate)
{
    // The number of days is read when a member is registered, so it must be set before addMember;
    // 3 becomes 生日前3天.
    db().exec("update [提醒项目] set [生日提醒天数]=3");
    MemberEntry a = entry("M006");
    a.birth = "1990-03-07";
    ASSERT_FALSE(addMember(db(), a));
    ASSERT_FALSE(addMember(db(), entry("M007")));
    QVector<QVector<QVariant>> rows;
    db().query("select [会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果] from [事件提醒] order by [编号]", {},
               nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "M006");
    EXPECT_EQ(rows[0][2].toString(), "1:未联系");
    EXPECT_EQ(rows[0][3].toString(), "5:生日提醒");
    // The format holds month and day without the year: 1990-03-07 gives 0307. M007 has no birth
    // date and still gets a reminder row, with an empty format.
    EXPECT_EQ(rows[0][4].toString(), "0307");
    EXPECT_EQ(rows[0][5].toString(), "生日前3天");
    EXPECT_EQ(rows[0][6].toString(), "生日提醒");
    EXPECT_EQ(rows[0][7].toString(), "");
    EXPECT_EQ(rows[1][4].toString(), "");
    // The settings page rewrites every birthday wording for the same days the same way.
    ASSERT_FALSE(saveReminderSettings(db(), {false, true, "3", false, "0"}));
    EXPECT_EQ(db().scalar("select [提醒时间] from [事件提醒] where [会员卡号]='M006'").toString(), rows[0][5].toString());

    // Modifying rewrites the format only; the days text stays as registered.
    db().exec("update [提醒项目] set [生日提醒天数]=7");
    a.birth = "1990-12-24";
    ASSERT_FALSE(modifyMember(db(), a));
    EXPECT_EQ(db().scalar("select [提醒格式] from [事件提醒] where [会员卡号]='M006'").toString(), "1224");
    EXPECT_EQ(db().scalar("select [提醒时间] from [事件提醒] where [会员卡号]='M006'").toString(), "生日前3天");
    EXPECT_TRUE(memberValue(db(), "M006", "出生日期").toString().startsWith("1990-12-24"));
}

// The first two fields are the switches to set; points and level are what the introducer must have
// afterwards. The introducer starts at 90 points in 普通会员.
struct RewardCase {
    bool rewardOn;
    bool autoUpgrade;
    int points;
    const char* level;
};

TEST_F(MemberRecords, IntroducerRewardRaisesPointsAndFollowsTheLevelRule)
{
    // The reward of 10 lifts 90 points to 100, the lower bound of 二级会员. The level follows only
    // when the introducer's autoUpgrade is on; with the reward off neither points nor level move.
    const RewardCase cases[] = {
        {true, true, 100, "二级会员"},
        {true, false, 100, "普通会员"},
        {false, true, 90, "普通会员"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The cases reuse the same card numbers and change settings and levels, so each needs a
        // database of its own.
        test::TestDb fresh;
        Database& d = fresh.db();
        // 启用积分 is off in all cases, and the reward is paid all the same.
        d.exec("update [积分设置] set [推荐奖励]=:on,[推荐分数]=10,[启用积分]=0", {{"on", c.rewardOn}});
        // 普通会员 exists from the start, so its number is passed to saveLevel to rewrite that row;
        // the second level is saved without a number, as a new one.
        const int id = d.scalar("select [编号] from [储值卡等级] where [会员卡等级]='普通会员'").toInt();
        ASSERT_FALSE(saveLevel(d, {"01", "普通会员", "1", "1", "0", "99"}, id));
        ASSERT_FALSE(saveLevel(d, {"02", "二级会员", "0.9", "0.9", "100", "999"}));
        MemberEntry intro = entry("I001", "介绍人");
        intro.points = "90";
        intro.autoUpgrade = c.autoUpgrade;
        ASSERT_FALSE(addMember(d, intro));
        MemberEntry e = entry("N001");
        e.introducer = "I001";
        // Registering the introduced member is what pays the reward to I001.
        ASSERT_FALSE(addMember(d, e));
        EXPECT_EQ(memberValue(d, "I001", "会员积分").toInt(), c.points);
        EXPECT_EQ(memberValue(d, "I001", "会员卡等级").toString(), QString::fromUtf8(c.level));
        EXPECT_EQ(memberValue(d, "N001", "介绍人").toString(), "I001");
    }
}

TEST_F(MemberRecords, AFailureHalfWayLeavesNoMemberNoLogAndNoReminder)
{
    addWorkItem(db(), "S01", "洗车", 200, 10, now());
    // The birthday reminder comes after the member row, the deposit log and the count items.
    db().exec("alter table [事件提醒] rename to [事件提醒_旧]");
    MemberEntry e = entry("M008");
    e.deposit = "100";
    // The error must come out of addMember as an exception, and the rows written before it must be
    // gone.
    EXPECT_THROW(addMember(db(), e), DbError);
    // The table needs its name back before the counts, since one of them reads it and the second
    // addMember writes to it.
    db().exec("alter table [事件提醒_旧] rename to [事件提醒]");
    EXPECT_EQ(count(db(), "select count(*) from [会员信息] where [会员卡号]='M008'"), 0);
    EXPECT_EQ(count(db(), "select count(*) from [会员充值]"), 0);
    EXPECT_EQ(count(db(), "select count(*) from [会员计次充值]"), 0);
    EXPECT_EQ(count(db(), "select count(*) from [事件提醒]"), 0);
    // The connection is usable again afterwards.
    ASSERT_FALSE(addMember(db(), e));
    // One row for the deposit and one for the count item: the failed attempt left the work table
    // as it was, so the retry still finds S01.
    EXPECT_EQ(count(db(), "select count(*) from [会员充值]"), 2);
}

TEST_F(MemberRecords, ModifyRefusesAMemberWhoseModeIsGoneAndTheWalkInMember)
{
    MemberEntry e = entry("M009");
    ASSERT_FALSE(addMember(db(), e));
    e.mode = "";  // the window's drop-down is empty when the stored mode no longer exists
    const Check r = modifyMember(db(), e);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "优惠方式不能为空！");
    EXPECT_EQ(refuseMemberModify("0000")->message, "0000会员为默认会员，不能修改！");
    EXPECT_FALSE(refuseMemberModify("0000")->error);
    // This check looks at the card number alone. M009 passes it even though modifyMember has just
    // refused its empty mode.
    EXPECT_FALSE(refuseMemberModify("M009"));
}

TEST_F(MemberRecords, ModifyKeepsTheCardNumberBalanceAndMode)
{
    MemberEntry e = entry("M010");
    e.deposit = "30";
    ASSERT_FALSE(addMember(db(), e));
    e.name = "新名字";
    // A deposit typed while modifying is ignored: the balance stays 30 and no second recharge row
    // appears.
    e.deposit = "999";
    e.points = "77";
    e.occupation = "教师";
    ASSERT_FALSE(modifyMember(db(), e));
    EXPECT_EQ(memberValue(db(), "M010", "会员姓名").toString(), "新名字");
    EXPECT_DOUBLE_EQ(memberValue(db(), "M010", "卡内余额").toDouble(), 30);
    EXPECT_EQ(memberValue(db(), "M010", "会员积分").toInt(), 77);
    EXPECT_EQ(memberValue(db(), "M010", "单位职业").toString(), "教师");
    EXPECT_EQ(count(db(), "select count(*) from [会员充值]"), 1);
}

TEST_F(MemberRecords, DeletingClearsTheEightTablesAndLeavesHangBills)
{
    ASSERT_FALSE(addMember(db(), entry("D001")));
    ASSERT_FALSE(addMember(db(), entry("D002")));
    for (const QString& card : {QString("D001"), QString("D002")}) {
        const Params p{{"c", card}};
        // D002 gets the same rows as D001 and shows that deleting goes by card number. addMember
        // has already written a 事件提醒 row for both.
        db().exec("insert into [到期提醒] ([会员卡号],[事件名称]) values(:c,'续卡')", p);
        db().exec("insert into [兑换商品记录] ([会员卡号]) values(:c)", p);
        db().exec("insert into [会员充值] ([会员卡号]) values(:c)", p);
        db().exec("insert into [会员计次充值] ([会员卡号]) values(:c)", p);
        db().exec("insert into [会员消费] ([会员卡号]) values(:c)", p);
        db().exec("insert into [消费商品] ([会员卡号]) values(:c)", p);
        db().exec("insert into [员工提成] ([会员卡号]) values(:c)", p);
        db().exec("insert into [挂帐单] ([挂帐单号],[会员卡号]) values('20240501001',:c)", p);
    }
    EXPECT_EQ(refuseMemberDelete("0000")->message, "0000会员为默认会员，不能删除！");
    deleteMember(db(), "D001");
    for (const QString& table : memberKeyedTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from [%1] where [会员卡号]='D001'").arg(table)), 0);
        // Fails as well for a listed table that this test leaves empty for D002, so a table added
        // to memberKeyedTables needs an insert above.
        EXPECT_GT(count(db(), QStringLiteral("select count(*) from [%1] where [会员卡号]='D002'").arg(table)), 0);
    }
    EXPECT_EQ(count(db(), "select count(*) from [会员信息] where [会员卡号]='D001'"), 0);
    EXPECT_EQ(count(db(), "select count(*) from [挂帐单] where [会员卡号]='D001'"), 1);
    EXPECT_EQ(memberKeyedTables().size(), 8);
}

// Another till adds points while the member is open here: the save keeps them and adds only the
// change typed here; without the shown value the typed points are written as they stand.
TEST_F(MemberRecords, ModifyKeepsPointsAnotherTillAddedMeanwhile)
{
    MemberEntry e = entry("M010");
    e.points = "100";
    ASSERT_FALSE(addMember(db(), e));
    // 100 was shown and 120 is typed, a change of 20. The other till has raised the stored value
    // to 107, so 127 is saved.
    e.shownPoints = 100;
    db().exec("update [会员信息] set [会员积分]=[会员积分]+7 where [会员卡号]='M010'");  // the other till's bill
    e.points = "120";
    e.phone = "021-555";
    ASSERT_FALSE(modifyMember(db(), e));
    EXPECT_EQ(memberValue(db(), "M010", "会员积分").toInt(), 127);
    EXPECT_EQ(memberValue(db(), "M010", "固定电话").toString(), "021-555");
    e.shownPoints.reset();
    e.points = "50";
    ASSERT_FALSE(modifyMember(db(), e));
    EXPECT_EQ(memberValue(db(), "M010", "会员积分").toInt(), 50);
}
