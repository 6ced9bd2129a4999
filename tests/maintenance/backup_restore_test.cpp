/*
 * Runs backup and restore on real database files and checks the reported outcome as well as what
 * is in the files afterwards. Backups are reopened with the key through a connection of their own,
 * and one test takes them while a second thread keeps writing. The restore tests share a fixture
 * that adds one member before the backup and one after it, so the list of cards tells which state
 * is live. Failures must leave the earlier backup or the live data as it was.
 */
#include "maintenance/backup_restore.h"

#include "data/clock.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <thread>

using namespace qv;

namespace {

// The balance of 100 is the starting point for the sums in the concurrent backup test.
void addMember(Database& db, const QString& card, const QString& name)
{
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[卡内余额],[会员积分],[累计消费]) values(:k,:n,100,10,0)",
            {{"k", card}, {"n", name}});
}

// Sorted, so the result can be compared with a fixed list. Card 0000 in those lists is present
// before a test adds any.
QStringList memberCards(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query("select [会员卡号] from [会员信息] order by [会员卡号]", {}, nullptr, &rows);
    QStringList cards;
    for (const auto& r : rows) cards << r.value(0).toString();
    return cards;
}

// Opens the file separately from the live connection, which closes again on return. A wrong key
// surfaces as a DbError, which the encryption check relies on.
QStringList cardsIn(const QString& file, const QString& key = test::kKey)
{
    Database db;
    db.open(file, key);
    return memberCards(db);
}

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test goes on after
// a failure. The bytes are flushed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Backup, SecondBackupReplacesTheFirstAndStaysEncrypted)
{
    QV_FILE_ONLY();
    test::TestDb t;
    QTemporaryDir out;
    addMember(t.db(), "1001", "第一次");
    MaintenanceOutcome first = backupDatabase(t.db(), out.path());
    ASSERT_TRUE(first.done) << first.message.toStdString();
    EXPECT_EQ(first.message, "恭喜，您已经备份数据成功！");

    addMember(t.db(), "1002", "第二次");
    ASSERT_TRUE(backupDatabase(t.db(), out.path()).done);
    // Exactly one file may remain, so a leftover part file would fail here too.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"member.zmb"});
    EXPECT_EQ(cardsIn(out.path() + "/member.zmb"), (QStringList{"0000", "1001", "1002"}));
    EXPECT_THROW(cardsIn(out.path() + "/member.zmb", "another-key"), DbError);
}

TEST(Backup, FolderWithTrailingSeparatorAndMissingFolder)
{
    QV_FILE_ONLY();
    test::TestDb t;
    QTemporaryDir out;
    const QString withSeparator = QDir::toNativeSeparators(out.path()) + QDir::separator();
    // The separator is added without looking at the end of the folder: "/tmp/x/" gives
    // "/tmp/x//member.zmb". The file system treats the doubled separator as one, as the next lines
    // confirm.
    EXPECT_EQ(backupTarget(withSeparator), withSeparator + QDir::separator() + "member.zmb");
    ASSERT_TRUE(backupDatabase(t.db(), withSeparator).done);
    EXPECT_TRUE(QFile::exists(out.path() + "/member.zmb"));

    // A missing folder is named in the report and not created.
    const QString missing = out.path() + "/没有这个文件夹";
    const MaintenanceOutcome r = backupDatabase(t.db(), missing);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, "数据备份失败！\n备份路径：" + missing + "\n原因：文件夹不存在。");
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(backupDatabase(t.db(), "  ").done);
}

TEST(Backup, FailedCopyKeepsTheEarlierBackup)
{
    QV_FILE_ONLY();
    test::TestDb t;
    QTemporaryDir out;
    ASSERT_TRUE(backupDatabase(t.db(), out.path()).done);
    // Keeps the bytes themselves, since the comparison at the end is byte for byte.
    const QByteArray earlier = [&] { QFile f(out.path() + "/member.zmb"); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A folder of the part-file's name makes the copy fail after the checks.
    ASSERT_TRUE(QDir().mkpath(out.path() + "/member.zmb.part/x"));
    const MaintenanceOutcome r = backupDatabase(t.db(), out.path());
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.startsWith("数据备份失败！")) << r.message.toStdString();
    QFile f(out.path() + "/member.zmb");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
}

// A backup taken while another connection keeps writing settlements holds one whole state:
// every bill has its two lines and the balance matches the bills.
TEST(Backup, ConsistentWhileAnotherConnectionWrites)
{
    QV_FILE_ONLY();
    test::TestDb t;
    addMember(t.db(), "1001", "张三");
    // A file of some size takes long enough to copy that settlements land while it is copied.
    t.db().execScript("create table [填充] (x); insert into [填充] values(randomblob(16000000));");
    // Set from both sides: the main thread ends the writer with it, and the writer sets it when it
    // finishes or fails, so the main loop does not wait for settlements that will never come.
    std::atomic<bool> stop{false};
    std::atomic<int> settled{0};
    QString writerError;  // read after join
    std::thread writer([&] {
        // An exception that left the thread function would end the whole process, so the text is
        // kept and checked after the join.
        try {
            Database w;
            w.open(t.path(), test::kKey);
            // Waits up to 60 seconds for a lock instead of failing when a backup is holding the
            // file.
            w.execScript("pragma busy_timeout=60000");
            for (int i = 0; !stop && i < 100000; ++i) {
                // Bill, two lines and the balance go in with one commit. A copy that caught only
                // part of it would break the sums checked below.
                Transaction tx(w);
                const QString no = QString::number(i);
                w.exec("insert into [会员消费] ([消费编号],[会员卡号],[消费金额]) values(:b,'1001',2)", {{"b", no}});
                for (int k = 0; k < 2; ++k)
                    w.exec("insert into [消费商品] ([消费编号],[会员卡号],[合计金额]) values(:b,'1001',1)", {{"b", no}});
                w.exec("update [会员信息] set [卡内余额]=[卡内余额]-2 where [会员卡号]='1001'");
                tx.commit();
                ++settled;
            }
        } catch (const DbError& e) {
            writerError = e.text();
        }
        stop = true;
    });
    QTemporaryDir out;
    int checked = 0;
    // Nothing may leave this function before the join, as destroying a running std::thread
    // terminates the process. That is why errors are caught here and a failed backup uses
    // ADD_FAILURE and break instead of ASSERT.
    try {
        while (checked < 5 && !stop) {
            // Waits for 20 settlements before the first backup, 40 before the second and so on, so
            // the writer has moved on between the copies.
            if (settled.load() < (checked + 1) * 20) { std::this_thread::yield(); continue; }
            const MaintenanceOutcome r = backupDatabase(t.db(), out.path());
            if (!r.done) {
                ADD_FAILURE() << r.message.toStdString();
                break;
            }
            Database copy;
            copy.open(out.path() + "/member.zmb", test::kKey);
            EXPECT_EQ(copy.scalar("pragma integrity_check").toString(), "ok");
            const int bills = copy.scalar("select count(*) from [会员消费]").toInt();
            EXPECT_EQ(copy.scalar("select count(*) from [消费商品]").toInt(), 2 * bills);
            // With 20 bills in the copy there must be 40 lines and a balance of 100 - 40 = 60. The
            // number of bills is read from the copy, because the writer is already further on.
            EXPECT_DOUBLE_EQ(copy.scalar("select [卡内余额] from [会员信息] where [会员卡号]='1001'").toDouble(), 100 - 2.0 * bills);
            ++checked;
        }
    } catch (const DbError& e) {
        ADD_FAILURE() << e.text().toStdString();
    }
    stop = true;
    writer.join();
    EXPECT_TRUE(writerError.isEmpty()) << writerError.toStdString();
    // Falls short if the writer stopped early, so a run without real concurrency does not pass.
    EXPECT_EQ(checked, 5);
}

// Card 1001 is in the backup and 1002 only in the live data: both present means untouched, 1001
// alone means restored. Tests restore through OstrelDMForm and look at the result through db().
class Restore : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = std::make_unique<test::TestDataModule>();
        addMember(db(), "1001", "备份前");
        ASSERT_TRUE(QDir().mkpath(data->dir() + "/backup"));
        ASSERT_TRUE(backupDatabase(db(), data->dir() + "/backup").done);
        backup = data->dir() + "/backup/member.zmb";
        addMember(db(), "1002", "备份后");
    }
    Database& db() { return data->db(); }
    // The live data as it was before each wrong restore, and the program still writing.
    void expectLiveUntouched(const MaintenanceOutcome& r)
    {
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.reconnected);
        EXPECT_FALSE(r.listsClosed);  // checked before the connection closes: the lists stay as they are
        EXPECT_TRUE(r.message.startsWith("数据恢复失败！")) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith("当前数据没有改变。")) << r.message.toStdString();
        ASSERT_TRUE(db().isOpen());
        EXPECT_EQ(memberCards(db()), (QStringList{"0000", "1001", "1002"}));
        // Proves that the connection still writes. Card 1003 stays behind, so a test that calls
        // this again must delete it first, or the list above no longer matches.
        addMember(db(), "1003", "之后还能写");
        // QDir::Files leaves out hidden files, so the dotted .inuse file does not count here;
        // leftovers of the restore with plain names do.
        EXPECT_EQ(QDir(data->dir() + "/data").entryList(QDir::Files), QStringList{"member.zmd"});
    }
    std::unique_ptr<test::TestDataModule> data;
    QString backup;
};

TEST_F(Restore, BringsBackTheBackupAndReopens)
{
    QV_FILE_ONLY();
    EXPECT_EQ(restoreRefusal("  ")->message, "还原文件名称不能为空！");
    EXPECT_EQ(restoreRefusal("  ")->field, "file");
    // An empty result means there is no objection to the file name.
    EXPECT_FALSE(restoreRefusal(backup));

    const MaintenanceOutcome r = restoreDatabase(*OstrelDMForm, backup);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, "恭喜，您已经恢复数据成功！");
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(db().path(), data->dbPath());
    // Card 1002 was added after the backup and must be gone.
    EXPECT_EQ(memberCards(db()), (QStringList{"0000", "1001"}));
    EXPECT_EQ(QDir(data->dir() + "/data").entryList(QDir::Files), QStringList{"member.zmd"});
    EXPECT_TRUE(QFile::exists(backup));  // the backup itself stays
}

TEST_F(Restore, WrongFilesLeaveTheLiveDataAsItWas)
{
    QV_FILE_ONLY();
    const QString dir = data->dir();
    writeFile(dir + "/text.zmb", "这不是数据库\n");
    {
        // The braces close each connection before the restore opens the file. This one has the
        // expected table names but another key, so the key alone makes it wrong.
        Database other;
        other.open(dir + "/other.zmb", "another-key", true);
        other.execScript("create table [会员信息] (x); create table [操作人员] (x);");
    }
    {
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // Half of a real backup: the beginning is genuine, the rest is missing.
        writeFile(dir + "/truncated.zmb", all.left(all.size() / 2));
    }
    {
        Database foreign;
        // Opens with the right key but lacks the member tables, so a successful open is not enough
        // to accept a file.
        foreign.open(dir + "/foreign.zmb", test::kKey, true);
        foreign.execScript("create table [别的表] (x);");
    }
    const QString cases[] = {
        qv::defaultBackupFolder(),  // the preset folder, not a file
        dir + "/text.zmb", dir + "/other.zmb", dir + "/truncated.zmb", dir + "/foreign.zmb", dir + "/missing.zmb",
    };
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(qv::defaultBackupFolder())), QDir::cleanPath(dir + "/backup"));
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        expectLiveUntouched(restoreDatabase(*OstrelDMForm, file));
        // Removes the card the helper wrote, so that the next file starts from the same three
        // cards.
        db().exec("delete from [会员信息] where [会员卡号]='1003'");
    }
}

// A copy that passed the checks but will not open in the live place: the old file comes back.
TEST_F(Restore, NewFileThatWillNotOpenPutsTheOldOneBack)
{
    QV_FILE_ONLY();
    const QString live = data->dbPath();
    const QString garbage = live + ".restore";
    writeFile(garbage, QByteArray(4096, 'x'));
    // The swap is called directly, because restoreDatabase would turn this garbage away earlier.
    // It works on a closed database, so the connection goes first.
    OstrelDMForm->closeDatabase();
    QString why;
    bool reconnected = false;
    EXPECT_FALSE(detail::swapInAndReopen(*OstrelDMForm, live, test::kKey, garbage, &why, &reconnected));
    EXPECT_TRUE(why.startsWith("新数据文件无法打开")) << why.toStdString();
    EXPECT_TRUE(reconnected);
    // All three cards are back, including 1002, so this is the old live file and not the backup.
    EXPECT_EQ(memberCards(db()), (QStringList{"0000", "1001", "1002"}));
    EXPECT_EQ(QDir(data->dir() + "/data").entryList(QDir::Files), QStringList{"member.zmd"});
}

// Another copy of the program has the file open: the restore would leave it writing into the
// replaced file, so nothing is restored until it has gone.
TEST_F(Restore, RefusedWhileAnotherProgramHasTheFileOpen)
{
    QV_FILE_ONLY();
    // flock locks belong to the opened descriptor, so a second open in this same process conflicts
    // just as another program would.
    const int other = ::open(QFile::encodeName(data->dir() + "/data/.member.zmd.inuse").constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    // A shared lock stands for a program that is using the database. LOCK_NB makes the test fail
    // at once instead of hanging if the lock cannot be had.
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    const MaintenanceOutcome r = restoreDatabase(*OstrelDMForm, backup);
    expectLiveUntouched(r);
    EXPECT_TRUE(r.message.contains("正在使用数据库")) << r.message.toStdString();
    ::close(other);
    // Closing the descriptor released the lock, so the same call now succeeds. The restored file
    // also drops card 1003, which the helper had written.
    EXPECT_TRUE(restoreDatabase(*OstrelDMForm, backup).done);
    EXPECT_EQ(memberCards(db()), (QStringList{"0000", "1001"}));
}
