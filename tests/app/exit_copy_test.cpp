/*
 * Checks the database copy made at exit, and its later removal, on real files in temporary
 * folders. The first test copies twice on one day and opens the result with a wrong key and the
 * right one.
 */
#include "app/exit_copy.h"
#include "data/clock.h"
#include "data/db.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}
}

TEST(ExitCopy, NamedAfterTheDayAndStillEncrypted)
{
    QV_FILE_ONLY();
    EXPECT_EQ(exitCopyName(QDate(2024, 3, 5)), "member240305.zmb");
    test::TestDb t;
    t.db().exec("insert into [员工信息] ([员工姓名]) values('第一次')");
    // The copy is made from the path, so the connection is closed first and the row is in the
    // file.
    t.db().close();
    QTemporaryDir out;
    const QString folder = out.path() + "/qvbak";  // made on demand
    ASSERT_TRUE(makeExitCopy(t.path(), folder, QDate(2024, 3, 5)));

    // A second exit the same day replaces the copy with the later state.
    Database db;
    db.open(t.path(), test::kKey);
    db.exec("insert into [员工信息] ([员工姓名]) values('第二次')");
    db.close();
    ASSERT_TRUE(makeExitCopy(t.path(), folder, QDate(2024, 3, 5)));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"member240305.zmb"});

    Database copy;
    EXPECT_THROW(copy.open(folder + "/member240305.zmb", "not-the-key"), DbError);
    copy.open(folder + "/member240305.zmb", test::kKey);
    // The first copy held one row; two show that the second exit replaced it.
    EXPECT_EQ(copy.scalar("select count(*) from [员工信息]").toInt(), 2);
}

TEST(ExitCopy, PrunesCopiesOlderThanFifteenDaysOnly)
{
    QV_FILE_ONLY();
    QTemporaryDir dir;
    touch(dir.path() + "/member000101.zmb");
    touch(dir.path() + "/notes.txt");
    QDir(dir.path()).mkdir("old.zmb");  // a folder is never touched
    // Age counts from the file's own date, not from its name: member000101 would be long overdue
    // by name, yet it stays at 15 days and goes at 16.
    const QDate created = QDateTime::currentDateTimeUtc().date();

    pruneExitCopies(dir.path(), created.addDays(15));
    EXPECT_TRUE(QFile::exists(dir.path() + "/member000101.zmb"));
    pruneExitCopies(dir.path(), created.addDays(16));
    EXPECT_FALSE(QFile::exists(dir.path() + "/member000101.zmb"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/notes.txt"));
    EXPECT_TRUE(QDir(dir.path() + "/old.zmb").exists());
}

TEST(ExitCopy, AFolderThatCannotBeMadeIsPassedOverSilently)
{
    QV_FILE_ONLY();
    test::TestDb t;
    t.db().close();
    EXPECT_FALSE(makeExitCopy(t.path(), "/proc/no-such-place/qvbak", QDate(2024, 3, 5)));
}
