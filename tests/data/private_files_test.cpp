#include "app/exit_copy.h"
#include "app/ini_file.h"
#include "data/db_files.h"
#include "data/password.h"
#include "data/private_files.h"
#include "maintenance/backup_restore.h"
#include "maintenance/compaction.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;

namespace {

// The rights bits of a file or folder, as `ls -l` shows them.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// Runs with the usual umask of a desktop session (files 0644, folders 0755), so that owner-only
// rights come from the program and not from the environment.
class OwnerOnly : public ::testing::Test {
protected:
    void SetUp() override { m_old = ::umask(022); }
    void TearDown() override { ::umask(m_old); }
    mode_t m_old = 0;
};

} // namespace

TEST_F(OwnerOnly, ANewDatabaseAndItsJournalAreTheOwnersOnly)
{
    QV_FILE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath("member.zmd");
    Database db;
    db.open(path, test::kKey, true);
    EXPECT_EQ(modeOf(path), 0600);
    // A write transaction keeps its rollback journal open until it ends.
    db.execScript("create table t (a integer); begin; insert into t values(1);");
    EXPECT_EQ(modeOf(path + "-journal"), 0600);
    db.execScript("commit");
    db.close();

    // An existing file keeps the rights it has.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    db.open(path, test::kKey, true);
    EXPECT_EQ(modeOf(path), 0640);
}

TEST_F(OwnerOnly, CopiesOfTheDatabaseAreTheOwnersOnlyWhateverTheSource)
{
    QV_FILE_ONLY();
    test::TestDb t;
    QFile::setPermissions(t.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);  // an older build's file
    QTemporaryDir out;

    // Backup, replacing an earlier copy that others could read.
    const QString backup = out.filePath(kBackupFileName);
    QFile old(backup);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(modeOf(backup), 0644);
    ASSERT_TRUE(backupDatabase(t.db(), out.path()).done);
    EXPECT_EQ(modeOf(backup), 0600);

    // The exit copy, in a folder the program makes (with the folder above it).
    const QString folder = out.filePath("home/qvbak");
    ASSERT_TRUE(makeExitCopy(t.path(), folder, QDate(2024, 5, 6)));
    EXPECT_EQ(modeOf(folder + "/" + exitCopyName(QDate(2024, 5, 6))), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(out.filePath("home")), 0700);
    // A folder that was there keeps its rights.
    ASSERT_TRUE(QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(makeOwnerOnlyFolder(out.filePath("new")));
    EXPECT_EQ(modeOf(out.path()), 0755);
    EXPECT_EQ(modeOf(out.filePath("new")), 0700);

    // The compacted copy.
    const QString compacted = out.filePath("member1.zmd");
    writeCompactedCopy(t.path(), test::kKey, compacted);
    EXPECT_EQ(modeOf(compacted), 0600);
}

TEST_F(OwnerOnly, RestoreAndCompactionLeaveALiveFileOfTheOwnersOnly)
{
    QV_FILE_ONLY();
    test::TestDataModule dm;
    QTemporaryDir out;
    ASSERT_TRUE(backupDatabase(dm.db(), out.path()).done);
    const QString readable = out.filePath("readable.zmb");
    ASSERT_TRUE(QFile::copy(out.filePath(kBackupFileName), readable));
    ASSERT_TRUE(QFile::setPermissions(readable, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    const MaintenanceOutcome restored = restoreDatabase(*OstrelDMForm, readable);
    ASSERT_TRUE(restored.done) << restored.message.toStdString();
    EXPECT_EQ(modeOf(dm.dbPath()), 0600);

    QFile::setPermissions(dm.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const MaintenanceOutcome compacted = compactDatabase(*OstrelDMForm);
    ASSERT_TRUE(compacted.done) << compacted.message.toStdString();
    EXPECT_EQ(modeOf(dm.dbPath()), 0600);
}

TEST_F(OwnerOnly, TheSettingsFileWrittenByTheProgramIsTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("quorvia.INI");
    writeInputMethodName(ini, "  中文(简体) - 搜狗拼音输入法 ");
    EXPECT_EQ(modeOf(ini), 0600);
    EXPECT_EQ(readInputMethodName(ini), "中文(简体) - 搜狗拼音输入法");
    // Written again (the settings file is replaced as a whole): still the owner's only.
    writeInputMethodName(ini, "微软拼音");
    EXPECT_EQ(modeOf(ini), 0600);
    EXPECT_EQ(readInputMethodName(ini), "微软拼音");
}

TEST_F(OwnerOnly, ANewDataFolderIsTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shop/data/member.zmd");
    setHashCost(HashCost::Minimum);
    TOstrelDMForm dm;
    dm.openDatabase(path, test::kKey, "9627");
    EXPECT_EQ(modeOf(dir.filePath("shop/data")), 0700);
    EXPECT_EQ(modeOf(dir.filePath("shop")), 0700);
    EXPECT_EQ(modeOf(path), 0600);
    dm.closeDatabase();
}
