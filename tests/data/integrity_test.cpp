// The integrity check of the database file: damaged copies of a real file are found, an intact
// file passes, and the file checked is never written.
#include "data/integrity.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A shop file of a few thousand members (about a thousand 1 KB pages), closed.
class IntegrityFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::TestDb t;
        Transaction tx(t.db());
        for (int i = 0; i < 4000; ++i)
            t.db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[卡内余额]) values (:c,:n,:b)",
                        {{"c", QString("C%1").arg(i, 5, 10, QChar('0'))}, {"n", QString("会员%1号").arg(i)}, {"b", i * 1.5}});
        tx.commit();
        t.db().close();
        shop = new QByteArray(bytesOf(t.path()));
    }
    static void TearDownTestSuite() { delete shop; }
    void SetUp() override
    {
        path = dir.filePath("member.zmd");
        copies = dir.filePath("copies");
        QDir().mkpath(copies);
        writeBytes(path, *shop);
    }
    IntegrityReport check(bool withCopy) { return checkDatabaseIntegrity(path, test::kKey, withCopy ? copies : QString()); }

    static QByteArray* shop;
    QTemporaryDir tmp;
    QDir dir{tmp.path()};
    QString path, copies;
};
QByteArray* IntegrityFile::shop = nullptr;
} // namespace

TEST_F(IntegrityFile, AnIntactFilePassesBothChecksAndTheCopyIsRemoved)
{
    QV_FILE_ONLY();
    ASSERT_GT(shop->size(), 500 * 1024);
    for (bool withCopy : {true, false}) {
        SCOPED_TRACE(withCopy ? "full check of a copy" : "page check of the file");
        const IntegrityReport r = check(withCopy);
        EXPECT_EQ(r.outcome, IntegrityReport::Outcome::Intact) << r.problems.join("\n").toStdString() << r.note.toStdString();
        EXPECT_EQ(r.fullCheck, withCopy);
        EXPECT_TRUE(r.problems.isEmpty());
    }
    EXPECT_TRUE(QDir(copies).isEmpty()) << "the copy of the check was left behind";
    EXPECT_EQ(bytesOf(path), *shop);
}

// Each kind of damage, found by the full check and by the page check, and the damaged file is left
// exactly as it was.
TEST_F(IntegrityFile, DamagedCopiesAreFoundAndNotWritten)
{
    QV_FILE_ONLY();
    const int page = 1024;
    QByteArray overwritten = *shop;
    for (int i = 0; i < page; ++i) overwritten[page * 300 + i] = char((i * 37 + 11) % 256);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a page past the first overwritten with garbage", overwritten},
        {"truncated to 60 %", shop->left(shop->size() * 6 / 10 / page * page)},
        {"truncated in the middle of a page", shop->left(shop->size() / 2 + 100)},
    };
    for (const Case& c : cases) {
        for (bool withCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withCopy ? ", full check of a copy" : ", page check of the file"));
            writeBytes(path, c.bytes);
            const IntegrityReport r = check(withCopy);
            EXPECT_EQ(r.outcome, IntegrityReport::Outcome::Damaged) << r.note.toStdString();
            EXPECT_FALSE(r.problems.isEmpty());
            EXPECT_FALSE(r.problems.contains("ok"));
            EXPECT_TRUE(bytesOf(path) == c.bytes) << "the checked file was changed";
            EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
        }
    }
    EXPECT_TRUE(QDir(copies).isEmpty());
}

// A copy of the file taken while a large change had already put some of its pages into the file,
// without the journal that would undo them: what a file copy of a running shop can leave.
TEST_F(IntegrityFile, CopiesTakenMidWriteWithoutTheirJournalAreFoundByTheFullCheck)
{
    QV_FILE_ONLY();
    struct Case {
        const char* name;
        const char* change;
        const char* found;  // a line the full check reports
    };
    const Case cases[] = {
        // Rows grow: pages split and the copy holds pages that point nowhere.
        {"rows grow", "update [会员信息] set [会员姓名]=[会员姓名]||'（新）', [卡内余额]=[卡内余额]+1", "out of order"},
        // Every row and index entry keeps its size and place: each b-tree of the copy is well formed,
        // only the name index no longer matches the rows (the page check alone passes this copy).
        {"changed in place", "update [会员信息] set [会员姓名]=replace([会员姓名],'号','室')", "missing from index ix_会员信息_姓名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, *shop);
        const QString midWrite = dir.filePath("midwrite.zmd");
        QFile::remove(midWrite);
        {
            Database db;
            db.open(path, test::kKey);
            db.execScript("pragma cache_size=20");  // a small cache: changed pages spill into the file
            db.begin();
            db.exec(c.change);
            ASSERT_TRUE(QFileInfo::exists(path + "-journal"));
            ASSERT_TRUE(QFile::copy(path, midWrite));
            db.rollback();
        }
        ASSERT_FALSE(bytesOf(midWrite) == *shop) << "no page reached the file before the copy";
        EXPECT_EQ(check(true).outcome, IntegrityReport::Outcome::Intact) << "the rolled-back file itself is sound";

        const IntegrityReport r = checkDatabaseIntegrity(midWrite, test::kKey, copies);
        EXPECT_EQ(r.outcome, IntegrityReport::Outcome::Damaged);
        EXPECT_TRUE(r.fullCheck);
        EXPECT_TRUE(r.problems.join("\n").contains(c.found)) << r.problems.value(0).toStdString();
    }
}

TEST_F(IntegrityFile, ACancelledOrImpossibleCheckSaysItDidNotCheck)
{
    QV_FILE_ONLY();
    IntegrityCancel cancel;
    cancel.cancel();
    IntegrityReport r = checkDatabaseIntegrity(path, test::kKey, copies, &cancel);
    EXPECT_EQ(r.outcome, IntegrityReport::Outcome::NotChecked);
    EXPECT_EQ(r.note, "检查已取消");
    EXPECT_TRUE(QDir(copies).isEmpty());

    r = checkDatabaseIntegrity(dir.filePath("none.zmd"), test::kKey, copies);
    EXPECT_EQ(r.outcome, IntegrityReport::Outcome::NotChecked);
    EXPECT_EQ(r.note, "找不到数据库文件：" + QDir::toNativeSeparators(dir.filePath("none.zmd")));

}

// In a thread of its own: the report comes with done; the live file is free while the copy is checked.
TEST_F(IntegrityFile, TheThreadReportsAndTheFileStaysWritable)
{
    QV_FILE_ONLY();
    std::atomic<int> calls{0};
    {
        IntegrityCheck c(path, test::kKey, copies, [&] { ++calls; });
        for (int i = 0; i < 3000 && !c.finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(c.finished());
        EXPECT_EQ(c.report().outcome, IntegrityReport::Outcome::Intact);
        EXPECT_TRUE(c.report().fullCheck);
    }
    EXPECT_EQ(calls.load(), 1);
    Database db;
    db.open(path, test::kKey);
    EXPECT_EQ(db.exec("update [会员信息] set [卡内余额]=0 where [会员卡号]='C00001'"), 1);
}

// A till saving ten times a second while the check copies the file: every save goes through (the copy
// starts again or is taken under one short read lock) and the check is still the full one.
TEST_F(IntegrityFile, SavesMeanwhileAllSucceedAndTheFullCheckStillRuns)
{
    QV_FILE_ONLY();
    Database till;
    till.open(path, test::kKey);
    sqlite3_busy_timeout(till.handle(), 5000);
    int saves = 0;
    {
        IntegrityCheck c(path, test::kKey, copies);
        while (!c.finished()) {
            EXPECT_EQ(till.exec("update [会员信息] set [卡内余额]=[卡内余额]+1 where [会员卡号]='C00007'"), 1);
            ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(c.report().outcome, IntegrityReport::Outcome::Intact) << c.report().note.toStdString();
        EXPECT_TRUE(c.report().fullCheck);
    }
    EXPECT_GT(saves, 0);
    EXPECT_EQ(till.scalar("select [卡内余额] from [会员信息] where [会员卡号]='C00007'").toDouble(), 7 * 1.5 + saves);
    EXPECT_TRUE(QDir(copies).isEmpty());
}

// A copy left by a program ended in the middle of its check is removed by a later check once it is
// a day old; a younger one may still be another check's and stays.
TEST_F(IntegrityFile, CopiesLeftByAnEndedCheckAreRemovedOnceOld)
{
    QV_FILE_ONLY();
    const QString old = QDir(copies).filePath("quorvia-check-999001.zmd");
    const QString young = QDir(copies).filePath("quorvia-check-999002.zmd");
    const QString other = QDir(copies).filePath("other-999003.zmd");
    for (const QString& f : {old, young, other}) writeBytes(f, "left over");
    for (const QString& f : {old, other}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(check(true).outcome, IntegrityReport::Outcome::Intact);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(young));
    EXPECT_TRUE(QFileInfo::exists(other));
}
