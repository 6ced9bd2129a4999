#include "data/schema.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>
#include <thread>

using namespace qv;

namespace {
QStringList indexNames(Database& db)
{
    QStringList names = db.indexNames().filter(QRegularExpression("^ix_"));
    names.sort();
    return names;
}
} // namespace

TEST(SchemaUpgrade, CurrentDatabaseNeedsNothing)
{
    test::TestDb t;
    EXPECT_FALSE(upgradeSchema(t.db()));
}

// A file of an earlier build: a table it did not have yet, a table with fewer columns, an index missing.
TEST(SchemaUpgrade, OlderDatabaseGetsMissingTablesColumnsAndIndexesAndKeepsItsRows)
{
    test::TestDb t;
    Database& db = t.db();
    const QStringList fullColumns = db.tableColumns("用户信息");
    const QStringList indexesBefore = indexNames(db);
    db.execScript("drop table [挂帐单];"
                  "drop table [用户信息];"
                  "create table [用户信息] ([用户名称] TEXT, [联系地址] TEXT);"
                  "insert into [用户信息] values('小店','北京路1号');"
                  "drop index [ix_会员消费_日期];");
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名]) values('8001','王芳')");
    db.close();

    Database reopened;
    t.openAnother(reopened);
    EXPECT_TRUE(upgradeSchema(reopened));
    EXPECT_EQ(reopened.tableColumns("用户信息"), fullColumns);
    EXPECT_EQ(reopened.tableColumns("挂帐单").first(), "挂帐单号");
    EXPECT_EQ(indexNames(reopened), indexesBefore);
    EXPECT_EQ(reopened.scalar("select [用户名称] from [用户信息] where [联系地址]='北京路1号'").toString(), "小店");
    EXPECT_EQ(reopened.scalar("select [会员姓名] from [会员信息] where [会员卡号]='8001'").toString(), "王芳");
    // The added column is usable at once, and a second run finds nothing left to do.
    EXPECT_EQ(reopened.exec("update [用户信息] set [联系电话]='123'"), 1);
    EXPECT_FALSE(upgradeSchema(reopened));
}

// Two tills started at once on a file of an earlier build: the second waits while the first
// upgrades, then finds nothing left to do instead of failing on what the first added.
TEST(SchemaUpgrade, ATillThatWaitedForAnotherTillsUpgradeFindsItDone)
{
    test::TestDb t;
    t.db().exec("drop index [ix_会员消费_卡号单号]");
    Database first, second;
    t.openAnother(first);
    t.openAnother(second);
    Transaction upgrading(first);  // the first till holds the write lock, as its upgrade does
    bool secondUpgraded = true;
    QString secondError;
    std::thread till([&] {
        try {
            secondUpgraded = upgradeSchema(second);
        } catch (const DbError& e) {
            secondError = e.text();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the second is waiting by now
    EXPECT_TRUE(upgradeSchema(first));
    upgrading.commit();
    till.join();
    EXPECT_EQ(secondError, QString());
    EXPECT_FALSE(secondUpgraded);
    EXPECT_TRUE(t.db().indexNames().contains("ix_会员消费_卡号单号"));
}
