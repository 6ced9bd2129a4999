/*
 * Checks the compaction of the data file, the clearing of the history tables and the clearing by
 * date range, without opening a window. The compaction tests work on a real file through
 * test::TestDataModule, hand OstrelDMForm to compactDatabase and then look at the folder as well
 * as the rows. The clearing tests call clearHistory, clearByDateRange and rangeClearingRefusal
 * directly on a test::TestDb. Expected member counts are one higher than the members a test adds,
 * because the table already holds card 0000.
 */
#include "maintenance/clearing.h"
#include "maintenance/compaction.h"

#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace qv;

namespace {

// A table name cannot be a bound parameter, so it is joined into the SQL between brackets; pass
// the bare name.
int count(Database& db, const QString& table) { return db.scalar("select count(*) from [" + table + "]").toInt(); }

// Two of these maps are equal only if the table names match as well as the counts, so a table lost
// in the copy shows up too.
QMap<QString, int> rowCounts(Database& db)
{
    QMap<QString, int> counts;
    for (const QString& table : db.tableNames()) counts[table] = count(db, table);
    return counts;
}

void addMember(Database& db, const QString& card, double balance, int points, double consumed)
{
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[卡内余额],[会员积分],[累计消费]) values(:k,'会员',:b,:p,:c)",
            {{"k", card}, {"b", balance}, {"p", points}, {"c", consumed}});
}

} // namespace

TEST(Compaction, ReplacesALeftoverCopyShrinksTheFileAndKeepsEveryRow)
{
    QV_FILE_ONLY();
    test::TestDataModule data;
    Database& db = data.db();
    {
        // One transaction spares 3000 separate commits. The padding gives the file its bulk: 3000
        // rows of 200 characters are about 600,000 characters.
        Transaction tx(db);
        for (int i = 0; i < 3000; ++i)
            db.exec("insert into [消费商品] ([消费编号],[商品名称]) values(:b,:pad)",
                    {{"b", QString::number(i)}, {"pad", QString(200, QChar(u'x'))}});
        tx.commit();
    }
    // Sets up the counter check further down: 甲 gets number 1 and 乙 number 2. With 乙 deleted the
    // highest number in use is 1, yet the next insert must get 3.
    db.exec("insert into [员工信息] ([员工姓名]) values('甲'),('乙')");
    db.exec("delete from [员工信息] where [员工姓名]='乙'");
    // The numbers were bound as text, hence the cast. The 1500 even rows go, which leaves about
    // 300,000 characters of padding for the compaction to reclaim.
    db.exec("delete from [消费商品] where cast([消费编号] as integer) % 2 = 0");
    const QMap<QString, int> before = rowCounts(db);
    const qint64 sizeBefore = QFileInfo(data.dbPath()).size();
    // This is the name the compaction uses for its own copy, so a stale file here stands directly
    // in its way.
    const QString leftover = data.dir() + "/data/member1.zmd";
    QFile f(leftover);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("left from an earlier run");
    f.close();

    bool ranAsLongStep = false;
    // The callback is handed the long step and has to run it itself; the flag shows that the work
    // went through the callback.
    const MaintenanceOutcome r = compactDatabase(*OstrelDMForm, [&](const std::function<void()>& step) {
        ranAsLongStep = true;
        step();
    });
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_TRUE(ranAsLongStep);
    EXPECT_EQ(r.message, "恭喜，您已经压缩数据成功！");
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(rowCounts(db), before);
    // A new QFileInfo is built because an existing one may keep the size it read earlier.
    EXPECT_LT(QFileInfo(data.dbPath()).size(), sizeBefore);
    // Without QDir::Hidden, entryList leaves out dot files, so a lock file such as
    // .member.zmd.inuse does not upset this comparison.
    EXPECT_EQ(QDir(data.dir() + "/data").entryList(QDir::Files), QStringList{"member.zmd"});
    EXPECT_EQ(db.scalar("pragma integrity_check").toString(), "ok");
    // Counters go on from where they were: the deleted employee's number is not given again.
    db.exec("insert into [员工信息] ([员工姓名]) values('丙')");
    EXPECT_EQ(db.scalar("select [编号] from [员工信息] where [员工姓名]='丙'").toInt(), 3);
    // Same password: a new connection opens the compacted file.
    db.close();
    Database again;
    EXPECT_NO_THROW(again.open(data.dbPath(), test::kKey));
    // Opening with the right key alone would not show that the copy is still protected, so a wrong
    // key has to fail as well.
    EXPECT_THROW(Database().open(data.dbPath(), "another-key"), DbError);
}

TEST(Compaction, FailureLeavesTheOldFileInPlaceAndReconnected)
{
    QV_FILE_ONLY();
    test::TestDataModule data;
    addMember(data.db(), "1001", 50, 5, 0);
    // A folder of the copy's name cannot be removed, so no compacted copy can be written.
    ASSERT_TRUE(QDir().mkpath(data.dir() + "/data/member1.zmd/inside"));
    const MaintenanceOutcome r = compactDatabase(*OstrelDMForm);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.reconnected);
    EXPECT_EQ(r.message, "压缩失败,可能是其它程序也打开了此数据库，请退出其它程序后再试。");
    ASSERT_TRUE(data.db().isOpen());
    EXPECT_EQ(count(data.db(), "会员信息"), 2);
    // Writing shows that the connection is usable and not merely reported as open.
    addMember(data.db(), "1002", 0, 0, 0);
}

TEST(DataClearing, EmptiesTheHistoryAndKeepsMembersWithTheirBalances)
{
    test::TestDb t;
    Database& db = t.db();
    addMember(db, "1001", 88.5, 120, 300);
    db.exec("insert into [会员计次充值] ([会员卡号],[服务编号],[可用次数]) values('1001','S1',5)");
    db.exec("insert into [员工信息] ([员工姓名]) values('甲')");
    db.exec("insert into [商品信息] ([商品编号],[商品名称]) values('P1','洗发水')");
    // Each history table gets a row first, so that the zero counts below come from the clearing
    // and not from a table that was empty anyway. 商品进退单 is filled through its goods number instead
    // of a card number.
    for (const QString& table : historyTables()) {
        const QString column = table == "商品进退单" ? "商品编号" : "会员卡号";
        db.exec("insert into [" + table + "] ([" + column + "]) values('1001')");
    }
    db.exec("insert into [事件提醒] ([会员卡号],[提醒方式]) values('1001','生日提醒')");

    // The comparison covers order as well as content. A table added to historyTables() must be
    // added here, and needs a 会员卡号 column or its own case in the loop above.
    EXPECT_EQ(historyTables(), (QStringList{"到期提醒", "兑换商品记录", "会员消费", "商品进退单", "事件提醒", "消费商品", "员工提成", "会员充值"}));
    clearHistory(db);
    for (const QString& table : historyTables()) EXPECT_EQ(count(db, table), 0) << table.toStdString();
    EXPECT_DOUBLE_EQ(db.scalar("select [卡内余额] from [会员信息] where [会员卡号]='1001'").toDouble(), 88.5);
    EXPECT_EQ(db.scalar("select [会员积分] from [会员信息] where [会员卡号]='1001'").toInt(), 120);
    EXPECT_DOUBLE_EQ(db.scalar("select [累计消费] from [会员信息] where [会员卡号]='1001'").toDouble(), 300);
    EXPECT_EQ(count(db, "会员计次充值"), 1);
    EXPECT_EQ(count(db, "员工信息"), 1);
    EXPECT_EQ(count(db, "商品信息"), 1);
    // This test inserts no card levels; the two rows come with the new database.
    EXPECT_EQ(count(db, "储值卡等级"), 2);
    // Nothing prevents running it again.
    EXPECT_NO_THROW(clearHistory(db));
}

TEST(RangeClearing, RangeEndsAtTheStartOfItsLastDay)
{
    test::TestDb t;
    Database& db = t.db();
    // The three times sit around the start of the range: one exactly on it, one a second before it
    // and one on the following day.
    db.exec("insert into [消费商品] ([消费编号],[消费日期]) values('today','2024-03-05 10:30:00'),('first','2024-03-04 00:00:00'),"
            "('before','2024-03-03 23:59:59')");
    db.exec("insert into [会员消费] ([消费编号],[消费日期]) values('today','2024-03-05 10:30:00')");
    db.exec("insert into [员工提成] ([消费编号]) values('today')");
    db.exec("insert into [兑换商品记录] ([会员卡号],[兑换日期]) values('a','2024-03-04 00:00:00'),('b','2024-03-05 00:00:00'),"
            "('c','2024-03-06 00:00:00')");
    auto lines = [&] {
        QVector<QVector<QVariant>> rows;
        db.query("select [消费编号] from [消费商品] order by [消费日期]", {}, nullptr, &rows);
        QStringList l;
        for (const auto& r : rows) l << r.value(0).toString();
        return l;
    };

    RangeClearing r;
    r.bills = true;
    r.billsFrom = "2024-03-04";
    r.billsTo = "2024-03-05";  // "today": its 10:30 line stays
    // The range runs from 2024-03-04 00:00 to 2024-03-05 00:00. That takes 'first', while 'before'
    // is one second too early and 'today' is ten and a half hours too late.
    clearByDateRange(db, r);
    EXPECT_EQ(lines(), (QStringList{"before", "today"}));

    r.billsTo = "2024-03-06";  // to tomorrow: the line goes, its bill and commission stay
    clearByDateRange(db, r);
    EXPECT_EQ(lines(), QStringList{"before"});
    EXPECT_EQ(count(db, "会员消费"), 1);
    EXPECT_EQ(count(db, "员工提成"), 1);

    RangeClearing red;
    red.redemptions = true;
    red.redemptionsFrom = "2024-03-04";
    red.redemptionsTo = "2024-03-05";  // both ends take the day at 00:00, so both days' records go
    clearByDateRange(db, red);
    // Record b lies exactly on the end, 2024-03-05 00:00:00, and goes, so the end is inclusive; c
    // is a day later and stays.
    EXPECT_EQ(count(db, "兑换商品记录"), 1);
    EXPECT_EQ(db.scalar("select [会员卡号] from [兑换商品记录]").toString(), "c");
}

TEST(RangeClearing, PointsResetIncludesTheWalkInMemberAndNoBoxChangesNothing)
{
    test::TestDb t;
    Database& db = t.db();
    addMember(db, "1001", 50, 120, 300);
    db.exec("update [会员信息] set [会员积分]=7,[累计消费]=9.5 where [会员卡号]='0000'");
    db.exec("update [会员信息] set [会员卡等级]='金卡' where [会员卡号]='1001'");
    db.exec("insert into [消费商品] ([消费日期]) values('2024-03-04 00:00:00')");

    RangeClearing none;
    clearByDateRange(db, none);
    EXPECT_EQ(count(db, "消费商品"), 1);
    // 120 points of card 1001 plus 7 of card 0000.
    EXPECT_EQ(db.scalar("select sum([会员积分]) from [会员信息]").toInt(), 127);

    RangeClearing r;
    r.points = true;
    clearByDateRange(db, r);
    EXPECT_EQ(db.scalar("select count(*) from [会员信息] where [会员积分]<>0 or [累计消费]<>0").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from [会员信息]").toInt(), 2);
    EXPECT_EQ(db.scalar("select [会员卡等级] from [会员信息] where [会员卡号]='1001'").toString(), "金卡");  // not recomputed
    EXPECT_DOUBLE_EQ(db.scalar("select [卡内余额] from [会员信息] where [会员卡号]='1001'").toDouble(), 50);
}

TEST(RangeClearing, Refusals)
{
    RangeClearing r;
    const Check other = rangeClearingRefusal("收银员", r);
    // A Check that tests true holds a refusal; one that tests false means the clearing may go
    // ahead.
    ASSERT_TRUE(other);
    EXPECT_EQ(other->message, "只有超级用户可执行此功能！");
    EXPECT_FALSE(other->error);
    EXPECT_FALSE(rangeClearingRefusal("超级用户", r));

    // Dates are checked only in a ticked row.
    r.billsFrom = "不是日期";
    EXPECT_FALSE(rangeClearingRefusal("超级用户", r));
    r.bills = true;
    r.billsTo = "2024-03-05";
    Check bad = rangeClearingRefusal("超级用户", r);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->message, "清除会员消费记录的开始日期不是正确的日期！");
    EXPECT_EQ(bad->field, "billsFrom");
    r.billsFrom = "2024-03-01";
    r.redemptions = true;
    // The bills row is valid by now and redemptionsTo was left unset, so the refusal has to name
    // the second row's end date.
    r.redemptionsFrom = "2024-03-01";
    bad = rangeClearingRefusal("超级用户", r);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->field, "redemptionsTo");
}

// One transaction: a failure on a later table leaves the earlier ones as they were.
TEST(DataClearing, FailureDeletesNothing)
{
    test::TestDb t;
    Database& db = t.db();
    db.exec("insert into [到期提醒] ([会员卡号]) values('1001')");
    db.exec("insert into [会员消费] ([会员卡号]) values('1001')");
    db.exec("drop table [员工提成]");
    // In historyTables() 到期提醒 stands first, 会员消费 third and the dropped 员工提成 seventh, so a clearing
    // in that order has already deleted from both checked tables when it fails.
    EXPECT_THROW(clearHistory(db), DbError);
    EXPECT_EQ(count(db, "到期提醒"), 1);
    EXPECT_EQ(count(db, "会员消费"), 1);
}

// A second copy of the program on the same file: the file is not replaced under it, and nothing
// changes here either; once it has gone, the compaction goes through.
TEST(Compaction, RefusedWhileAnotherProgramHasTheFileOpen)
{
    QV_FILE_ONLY();
    test::TestDataModule data;
    addMember(data.db(), "1001", 50, 5, 0);
    // flock belongs to the open file description, so this separate open conflicts with the
    // program's own lock just as another process would.
    const int other = ::open(QFile::encodeName(data.dir() + "/data/.member.zmd.inuse").constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);  // as the other program's start-up takes it
    const MaintenanceOutcome r = compactDatabase(*OstrelDMForm);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, "压缩失败,可能是其它程序也打开了此数据库，请退出其它程序后再试。");
    EXPECT_TRUE(r.reconnected);
    // The refusal comes before the lists are closed and before a copy is begun, as the check for
    // member1.zmd also shows.
    EXPECT_FALSE(r.listsClosed);
    ASSERT_TRUE(data.db().isOpen());
    EXPECT_FALSE(QFileInfo::exists(data.dir() + "/data/member1.zmd"));
    addMember(data.db(), "1002", 0, 0, 0);
    ::close(other);
    // Closing the only descriptor released the shared lock, so the same call now succeeds.
    const MaintenanceOutcome again = compactDatabase(*OstrelDMForm);
    EXPECT_TRUE(again.done) << again.message.toStdString();
    // Cards 0000, 1001 and 1002; the last was added after the refused run and has to survive the
    // compaction.
    EXPECT_EQ(count(data.db(), "会员信息"), 3);
}
