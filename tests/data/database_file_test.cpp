// What start-up finds in the database file: a 0-byte file becomes a new database, a file that
// keys and opens but lacks our tables is refused.
#include "data/OstrelDM.h"
#include "data/schema.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

TEST(DatabaseFile, AnEmptyFileIsMadeIntoANewDatabase)
{
    QV_FILE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.path() + "/member.zmd";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TOstrelDMForm dm;
    dm.openDatabase(path, test::kKey, "1234");
    EXPECT_NO_THROW(checkOurDatabase(dm.mainADOC));
    EXPECT_EQ(dm.mainADOC.scalar("select [操作人员] from [操作人员]").toString(), "超级用户");
    dm.closeDatabase();
    EXPECT_GT(QFile(path).size(), 0);
    Database plain;
    EXPECT_THROW(plain.open(path, "otherkey0000"), DbError);  // made encrypted, with our key
}

TEST(DatabaseFile, AFileLackingOurTablesIsNotADatabaseOfThisProgram)
{
    QV_FILE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.path() + "/member.zmd";
    {
        Database db;
        db.open(path, test::kKey, true);
        db.exec("create table [会员信息] ([会员卡号] TEXT)");
    }
    TOstrelDMForm dm;
    try {
        dm.openDatabase(path, test::kKey, "1234");
        FAIL() << "an incomplete database was opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "该文件不是本系统完整的数据库（缺少数据表：储值卡等级、优惠方式、提醒项目等）。");
    }
    EXPECT_FALSE(dm.mainADOC.isOpen());
    // Nothing was added to it.
    Database db;
    db.open(path, test::kKey);
    EXPECT_EQ(db.scalar("select count(*) from [sqlite_master]").toInt(), 1);

    test::TestDb ours;
    EXPECT_NO_THROW(checkOurDatabase(ours.db()));
}
