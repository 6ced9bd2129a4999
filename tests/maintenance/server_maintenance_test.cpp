// Backup, restore, compaction and the exit copy when the data module is connected to a server,
// through the same rule functions the windows call. They run in the server run (Server.…).
#include "maintenance/server_maintenance.h"

#include "app/exit_copy.h"
#include "data/server_copy.h"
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

// Only the card number varies: every member gets a balance of 100.25 and 10 points. The tests tell
// members apart by card alone and count rows rather than compare amounts.
void addMember(Database& db, const QString& card)
{
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[卡内余额],[会员积分],[累计消费]) values(:k,'会员',100.25,10,0)", {{"k", card}});
}

// Sorting by card number lets a test compare the whole list at once, so an extra member fails the
// check just as a missing one does. The expected lists include "0000", the member a fresh test
// database already holds.
QStringList memberCards(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query("select [会员卡号] from [会员信息] order by [会员卡号]", {}, nullptr, &rows);
    QStringList cards;
    for (const auto& r : rows) cards << r.value(0).toString();
    return cards;
}

// Only the permission bits are kept: a regular file's 0100600 & 0777 gives 0600. A path that
// cannot be examined gives 0, so a missing file fails the comparison with 0600 or 0700 instead of
// needing a check of its own.
unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The data module on its own server database, with the settings in force naming it.
class ServerModule {
public:
    ServerModule()
    {
        // The member m is built before this body runs, so its database already exists and can be
        // named here. The old settings must be copied before the first assignment, or the
        // destructor would put back the changed ones.
        m_saved = installSettings();
        installSettings().backend = Backend::Server;
        installSettings().server = test::testServer();
        installSettings().server.name = m.serverName();
    }
    // A destructor's body runs before the members are destroyed, so the earlier settings are back
    // in force by the time m goes away.
    ~ServerModule() { installSettings() = m_saved; }
    Database& db() { return m.db(); }
    // This is a reference into the settings in force, not a copy, so a caller who wants to vary a
    // field has to copy it first, as the exit copy test does.
    const ServerSettings& settings() const { return installSettings().server; }
    QStringList databasesNamedLikeIt()
    {
        ServerLink link(settings());
        QStringList names;
        // The backslash makes the underscore literal; unescaped, it would match any one character.
        // For a database "t1" the pattern finds "t1_x" but not "t1" itself, so an empty list means
        // no side database was left behind.
        for (const QStringList& r : link.rows("select datname from pg_database where datname like $1 || '\\_%' order by 1", {settings().name}))
            names << r.at(0);
        return names;
    }

private:
    test::TestDataModule m;
    InstallSettings m_saved;
};

} // namespace

TEST(ServerMaintenance, BackupThenRestoreBringsBackTheDumpedState)
{
    QV_NEEDS_SERVER();
    ServerModule s;
    QTemporaryDir out;
    addMember(s.db(), "1001");
    const MaintenanceOutcome b = backupDatabase(s.db(), out.path());
    ASSERT_TRUE(b.done) << b.message.toStdString();
    EXPECT_EQ(b.message, "恭喜，您已经备份数据成功！");
    const QString dump = out.path() + "/member.zmb";
    EXPECT_TRUE(isServerDump(dump));
    EXPECT_EQ(modeOf(dump), 0600u);
    // The exact list shows that the backup leaves no second visible file, such as a half-written
    // one, beside the dump.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"member.zmb"});
    // Two rows: the built-in "0000" and "1001".
    EXPECT_EQ(dumpRowCounts(dump).value("会员信息"), 2);

    // Added after the dump was taken, so this member has to disappear with the restore.
    addMember(s.db(), "1002");
    const MaintenanceOutcome r = restoreDatabase(*OstrelDMForm, dump);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, "恭喜，您已经恢复数据成功！");
    EXPECT_TRUE(r.reconnected);
    EXPECT_TRUE(r.listsClosed);
    // The test still holds the same Database object as before; the restore has to leave that
    // object connected to the server.
    ASSERT_TRUE(s.db().isServer());
    EXPECT_EQ(memberCards(s.db()), (QStringList{"0000", "1001"}));
    // The restored database took the live one's name; neither the fresh nor the old one is left.
    EXPECT_EQ(s.databasesNamedLikeIt(), QStringList{});
    // And the program goes on writing into it.
    addMember(s.db(), "1003");
    // "0000", "1001" and "1003" make three; "1002" has not come back.
    EXPECT_EQ(memberCards(s.db()).size(), 3);
}

TEST(ServerMaintenance, RestoreRefusalsLeaveTheLiveDataAsItWas)
{
    QV_NEEDS_SERVER();
    ServerModule s;
    QTemporaryDir out;
    addMember(s.db(), "1001");

    // A dump of a database that is not ours.
    ServerSettings other = test::testServer();
    // The suffix "_x" also fits the pattern of databasesNamedLikeIt(), so this database must be
    // dropped before the last check of the test.
    other.name = s.settings().name + "_x";
    {
        // PostgreSQL cannot drop the database a session is connected to, so the administrative
        // work goes through "postgres". The block ends both links before the later drop, which
        // would be refused while one was still connected.
        ServerLink admin(other, "postgres");
        // Clears what a run that broke off earlier may have left, since creating an existing
        // database fails.
        admin.exec("drop database if exists " + other.name);
        admin.exec("create database " + other.name + " template template0");
        ServerLink link(other);
        link.exec("create table notes (t text); insert into notes values ('一行')");
    }
    const QString foreignDump = out.path() + "/foreign.zmb";
    dumpServerDatabase(other, foreignDump);
    ServerLink(other, "postgres").exec("drop database " + other.name);
    // A file backup is no server dump.
    const QString fileBackup = out.path() + "/file.zmb";
    {
        QFile f(fileBackup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // The good dump is taken before "1002" is added. Had one of the refused restores gone through,
    // that member would be missing from the list checked at the end.
    ASSERT_TRUE(backupDatabase(s.db(), out.path()).done);
    const QString goodDump = out.path() + "/member.zmb";
    addMember(s.db(), "1002");

    // Builds the complete message, so each comparison pins the file named, the reason and the
    // closing statement that the current data has not changed.
    const auto failure = [](const QString& file, const QString& why) {
        return "数据恢复失败！\n恢复文件：" + file + "\n原因：" + why + "。\n当前数据没有改变。";
    };
    EXPECT_EQ(restoreDatabase(*OstrelDMForm, fileBackup).message,
              failure(fileBackup, "所选文件不是服务器数据库的备份（服务器上的数据备份写成的文件）"));
    // The foreign database has only the table notes, so every core table is missing and the
    // message lists them all.
    EXPECT_EQ(restoreDatabase(*OstrelDMForm, foreignDump).message,
              failure(foreignDump, "备份文件不是本系统完整的数据库（缺少数据表：" + coreTables().join("、") + "）"));
    {
        // Another till on the live database.
        auto till = std::make_unique<Database>();
        // A second session on the live database blocks the restore even with a good dump. It ends
        // with the block, before the state is checked.
        till->openServer(s.settings());
        EXPECT_EQ(restoreDatabase(*OstrelDMForm, goodDump).message,
                  failure(goodDump, "其他收银台（或另一个本程序）正在使用服务器上的数据库，请先退出它们再恢复"));
    }
    ASSERT_TRUE(s.db().isOpen());
    EXPECT_EQ(memberCards(s.db()), (QStringList{"0000", "1001", "1002"}));
    EXPECT_EQ(s.databasesNamedLikeIt(), QStringList{});
}

TEST(ServerMaintenance, CompactionVacuumsWhileAnotherTillStaysConnected)
{
    QV_NEEDS_SERVER();
    ServerModule s;
    for (int i = 0; i < 50; ++i) addMember(s.db(), QString::number(2000 + i));
    // The comparison is between texts. Of "2000" to "2049" the first ten stay, and "0000" sorts
    // below "2010" too, which gives the eleven members counted below.
    s.db().exec("delete from [会员信息] where [会员卡号] >= '2010'");
    Database till;
    till.openServer(s.settings());
    const MaintenanceOutcome r = compactDatabase(*OstrelDMForm);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, "恭喜，您已经压缩数据成功！");
    // Unlike a restore, compaction does not close the open lists.
    EXPECT_FALSE(r.listsClosed);
    EXPECT_EQ(memberCards(s.db()).size(), 11);
    ServerLink link(s.settings());
    // PostgreSQL does not count a VACUUM FULL in last_vacuum, and automatic runs have columns of
    // their own. So "t", the text form of true, needs a plain vacuum and an analyze run by
    // command.
    EXPECT_EQ(link.value("select last_vacuum is not null and last_analyze is not null from pg_stat_user_tables where relname = '会员信息'"),
              "t");
}

TEST(ServerMaintenance, ExitCopyIsADumpNamedForTheDay)
{
    QV_NEEDS_SERVER();
    ServerModule s;
    QTemporaryDir out;
    const QString folder = out.path() + "/qvbak";
    const QDate day(2026, 12, 21);
    // The folder does not exist yet; the exit copy creates it, open to its owner only.
    ASSERT_TRUE(makeServerExitCopy(s.settings(), folder, day));
    const QString copy = folder + "/" + exitCopyName(day);
    EXPECT_TRUE(isServerDump(copy));
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(dumpRowCounts(copy).value("操作人员"), 1);

    // A server that cannot be reached writes nothing and says so.
    ServerSettings gone = s.settings();
    // Port 1 normally has no listener, so the connection fails.
    gone.port = 1;
    // The next day gives another file name. With the same day, the copy made above would be found
    // and the check for a missing file would fail.
    EXPECT_FALSE(makeServerExitCopy(gone, folder, day.addDays(1)));
    EXPECT_FALSE(QFile::exists(folder + "/" + exitCopyName(day.addDays(1))));
}

// pg_dump gets the password only through a password file of the owner's, never on its command
// line or in its environment, and the file is gone once the dump is over. A stand-in pg_dump
// first on the path records what it was given; no server is needed.
TEST(ServerMaintenance, ThePasswordReachesTheDumpToolOnlyThroughAnOwnerOnlyFile)
{
    QTemporaryDir bin, out;
    const QString record = bin.path() + "/record";
    {
        QFile tool(bin.path() + "/pg_dump");
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The script writes its arguments one to a line, then its environment and the password
        // file's mode, content and path. Last it writes 'PGDMP' to the path given by --file=, so
        // the caller finds something that passes as a dump: "--file=/tmp/a" is cut to "/tmp/a".
        tool.write(("#!/bin/sh\n"
                    "r='" + record + "'\n"
                    "printf '%s\\n' \"$@\" > \"$r.args\"\n"
                    "env > \"$r.env\"\n"
                    "stat -c %a \"$PGPASSFILE\" > \"$r.mode\"\n"
                    "cat \"$PGPASSFILE\" > \"$r.pass\"\n"
                    "echo \"$PGPASSFILE\" > \"$r.passpath\"\n"
                    "for a in \"$@\"; do case \"$a\" in --file=*) printf 'PGDMP' > \"${a#--file=}\" ;; esac; done\n")
                       .toUtf8());
        // Closing comes before running: it flushes the script, and Linux refuses to execute a file
        // still open for writing.
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray savedPath = qgetenv("PATH");
    // The old path stays behind the new folder because the script itself needs stat, cat and env.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + savedPath);
    ServerSettings s;
    s.host = "db.example";
    s.port = 5433;
    // Name, user and password hold characters outside ASCII, and the last two also a colon, which
    // separates the fields of a password file.
    s.name = "店";
    s.user = "收银:员";
    s.password = "Gx7-秘密:pw\\9";
    s.sslmode = "verify-full";
    const QString target = out.path() + "/member.zmb";
    try {
        dumpServerDatabase(s, target);
    } catch (const DbError& e) {
        qputenv("PATH", savedPath);
        FAIL() << e.text().toStdString();
    }
    qputenv("PATH", savedPath);

    auto read = [&](const QString& suffix) {
        QFile f(record + suffix);
        // An unreadable record becomes "(missing)", which none of the expected texts below
        // contains or equals.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(missing)");
    };
    const QString args = read(".args"), env = read(".env");
    // Searching for the middle of the password also finds an escaped copy, since escaping changes
    // only ':' and '\'.
    EXPECT_FALSE(args.contains("秘密")) << args.toStdString();
    EXPECT_FALSE(env.contains("秘密")) << env.toStdString();
    EXPECT_FALSE(env.contains("PGPASSWORD="));
    EXPECT_TRUE(env.contains("PGSSLMODE=verify-full\n"));
    EXPECT_TRUE(env.contains("PGHOST=db.example\n"));
    EXPECT_TRUE(env.contains("PGDATABASE=店\n"));
    // The password file's one line, with ':' and '\' escaped as libpq reads them.
    EXPECT_EQ(read(".pass"), "*:*:*:收银\\:员:Gx7-秘密\\:pw\\\\9\n");
    EXPECT_EQ(read(".mode").trimmed(), "600");
    EXPECT_FALSE(QFile::exists(read(".passpath").trimmed()));
    EXPECT_TRUE(isServerDump(target));
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST(ServerMaintenance, ADumpCutShortIsNotRestoredAndTheLiveDataStays)
{
    QV_NEEDS_SERVER();
    ServerModule s;
    QTemporaryDir out;
    addMember(s.db(), "1001");
    ASSERT_TRUE(backupDatabase(s.db(), out.path()).done);
    const QString cut = out.path() + "/cut.zmb";
    {
        QFile whole(out.path() + "/member.zmb");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first two thirds keep the start of the dump, so the file gets as far as pg_restore,
        // which then fails on it.
        f.write(bytes.left(bytes.size() * 2 / 3));
    }
    addMember(s.db(), "1002");
    const MaintenanceOutcome r = restoreDatabase(*OstrelDMForm, cut);
    EXPECT_FALSE(r.done);
    // Only the beginning and end are fixed; the text between them is pg_restore's own.
    EXPECT_TRUE(r.message.startsWith("数据恢复失败！\n恢复文件：" + cut + "\n原因：备份文件无法恢复到服务器上（pg_restore: "))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.endsWith("。\n当前数据没有改变。")) << r.message.toStdString();
    ASSERT_TRUE(s.db().isOpen());
    EXPECT_EQ(memberCards(s.db()), (QStringList{"0000", "1001", "1002"}));
    // The fresh database the restore began with is dropped again.
    EXPECT_EQ(s.databasesNamedLikeIt(), QStringList{});
    addMember(s.db(), "1003");
    EXPECT_EQ(memberCards(s.db()).size(), 4);
}
