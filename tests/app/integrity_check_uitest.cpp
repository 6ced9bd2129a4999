// After login the database file is checked in the background; a damaged file stops the program's
// writing until the operator chooses between 数据恢复 and 退出系统, and it then leaves.
#include "app/TmainForm.h"
#include "app/exit_copy.h"
#include "app/integrity_check_ui.h"
#include "data/clock.h"
#include "data/db_files.h"
#include "data/install_settings.h"
#include "data/integrity.h"
#include "maintenance/TrestoreForm.h"
#include "maintenance/backup_restore.h"
#include "reminders/TmrtxForm.h"
#include "support/ui_support.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::ui;

namespace {
// A file that cannot be read gives an empty array, so a lost database never equals the bytes taken
// from it earlier.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Supplies a made-up damage report and the checks for leaving. The tests fill answers in the order
// the questions come: true picks 数据恢复, false picks 退出系统.
class IntegrityUi : public test::UiFixture {
protected:
    void TearDown() override
    {
        // Login starts a check, so it is stopped before the base class takes down the data it
        // reads.
        cancelIntegrityCheck();
        test::UiFixture::TearDown();
    }
    IntegrityReport damaged() const
    {
        IntegrityReport r;
        r.outcome = IntegrityReport::Outcome::Damaged;
        r.fullCheck = true;
        // Five entries, since the message lists the first three and only counts the rest, here 2.
        r.problems = {"Page 301: btreeInitPage() returns error code 11", "row 35 missing from index ix_会员信息_姓名",
                      "row 36 missing from index ix_会员信息_姓名", "row 37 missing from index ix_会员信息_姓名",
                      "wrong # of entries in index ix_会员信息_姓名"};
        return r;
    }
    // Whether the program left: its connection closed, the main window gone, no exit copy made.
    void expectLeftWithoutWriting(const QByteArray& before)
    {
        EXPECT_FALSE(data->db().isOpen());
        EXPECT_FALSE(mainForm->isVisible());
        EXPECT_FALSE(QFile::exists(QDir(installSettings().effectiveExitCopyFolder()).filePath(exitCopyName(today()))));
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole files when they
        // differ.
        EXPECT_TRUE(bytesOf(data->dbPath()) == before) << "the database file was written";
    }
};
} // namespace

TEST_F(IntegrityUi, TheMessageNamesTheFileWhatWasFoundAndWhereTheCopiesAre)
{
    QV_FILE_ONLY();
    // A fixed folder can be expected word for word; the copy's name changes with the day and is
    // computed.
    installSettings().exitCopyFolder = "/srv/qvbak/";
    const QString text = damageMessage("/shop/data/member.zmd", damaged().problems);
    EXPECT_EQ(text, "数据库文件已损坏：/shop/data/member.zmd\n"
                    "检查结果：\n"
                    "Page 301: btreeInitPage() returns error code 11\n"
                    "row 35 missing from index ix_会员信息_姓名\n"
                    "row 36 missing from index ix_会员信息_姓名\n"
                    "……（另有 2 条）\n\n"
                    "为免损坏扩大，本程序不再写入任何数据。\n"
                    "请选择“数据恢复”，用最近一份完好的副本恢复数据：\n"
                    "数据备份的文件在 " + defaultBackupFolder() + "（或备份时选择的文件夹）；\n"
                    "每次退出时保存的副本在 /srv/qvbak/（文件名为 member 加年月日，如 " + exitCopyName(today()) + "）。\n"
                    "恢复完成后本程序退出，请重新启动，并补录副本日期之后的营业数据。\n"
                    "选择“退出系统”则直接退出，不写入数据，也不保存退出副本。");
}

TEST_F(IntegrityUi, NothingIsShownForAnIntactFileOrACheckThatCouldNotRun)
{
    QV_FILE_ONLY();
    login();
    IntegrityReport r;
    r.outcome = IntegrityReport::Outcome::Intact;
    handleIntegrityReport(r, data->dbPath());
    r.outcome = IntegrityReport::Outcome::NotChecked;
    // A lock says nothing about the state of the file, so a check that could not run must not stop
    // the work.
    r.note = "database is locked";
    handleIntegrityReport(r, data->dbPath());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(data->db().isOpen());
    EXPECT_TRUE(mainForm->isVisible());
}

TEST_F(IntegrityUi, LeavingAtOnceClosesTheFileWithoutAnExitCopy)
{
    QV_FILE_ONLY();
    login();
    const QByteArray before = bytesOf(data->dbPath());
    answers = {false};
    handleIntegrityReport(damaged(), data->dbPath());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, damageMessage(data->dbPath(), damaged().problems));
    EXPECT_EQ(messages[0].answers, QStringList({"数据恢复", "退出系统"}));
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(dialogsShown.isEmpty());
    expectLeftWithoutWriting(before);
}

TEST_F(IntegrityUi, ARestoreWindowClosedWithoutRestoringBringsTheChoiceBack)
{
    QV_FILE_ONLY();
    login();
    const QByteArray before = bytesOf(data->dbPath());
    // The first answer opens the restore window; the second is used when the question comes back
    // after 取消 there.
    answers = {true, false};
    scripts["restoreForm"] = [](QDialog* d) {
        restoreForm->cancelButton->click();
        return d->result();
    };
    handleIntegrityReport(damaged(), data->dbPath());
    EXPECT_EQ(dialogsShown, QStringList{"restoreForm"});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].answers, QStringList({"数据恢复", "退出系统"}));
    expectLeftWithoutWriting(before);
}

TEST_F(IntegrityUi, AfterARestoreTheProgramLeavesOnTheRestoredFile)
{
    QV_FILE_ONLY();
    login();
    const QString backupFolder = data->dir() + "/backups";
    QDir().mkpath(backupFolder);
    ASSERT_TRUE(backupDatabase(data->db(), backupFolder).done);
    // Written after the backup, so its absence at the end proves that the backup took the place of
    // the current file.
    data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名]) values ('9001','备份后')");

    answers = {true};
    scripts["restoreForm"] = [&](QDialog* d) {
        restoreForm->fileEdit->setText(QDir::toNativeSeparators(backupFolder + "/member.zmb"));
        restoreForm->restoreButton->click();
        return d->result();
    };
    handleIntegrityReport(damaged(), data->dbPath());
    // The second message reports success and is not the choice again, so a single answer is
    // enough.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].text, "恭喜，您已经恢复数据成功！");
    EXPECT_FALSE(data->db().isOpen());
    EXPECT_FALSE(mainForm->isVisible());
    Database restored;
    restored.open(data->dbPath(), test::kKey);
    EXPECT_EQ(restored.scalar("select count(*) from [会员信息] where [会员卡号]='9001'").toInt(), 0);
}

// The whole path: login starts the check, the damaged file is found in the background, and the
// operator leaves.
TEST_F(IntegrityUi, ADamagedFileIsFoundAfterLoginAndNothingIsWrittenAfterwards)
{
    QV_FILE_ONLY();
    login();
    EXPECT_TRUE(integrityCheckRunning());
    // Waiting keeps the event loop turning, so the result can arrive. This check has to be over
    // before the file is overwritten below, or it might read a half-changed file.
    QTRY_VERIFY_WITH_TIMEOUT(!integrityCheckRunning(), 20000);
    EXPECT_TRUE(messages.isEmpty()) << "the intact file was reported";

    // A page past the first overwritten on disk, as a failing disk leaves it.
    QByteArray damagedFile = bytesOf(data->dbPath());
    // The overwritten part ends at 21 KiB, so a file of more than 40 KiB keeps its length.
    ASSERT_GT(damagedFile.size(), 40 * 1024);
    // Bytes 20480 to 21503 get a fixed pattern starting 5, 58, 111, so each run damages the file
    // in the same way.
    for (int i = 0; i < 1024; ++i) damagedFile[20 * 1024 + i] = char((i * 53 + 5) % 256);
    {
        // ReadWrite does not empty the file, so it is written over from the start. The block
        // closes it, and so flushes the bytes, before the next check begins.
        QFile f(data->dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(damagedFile);
    }
    answers = {false};
    startIntegrityCheck();
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 20000);
    EXPECT_TRUE(messages[0].text.startsWith("数据库文件已损坏：" + data->dbPath() + "\n检查结果：\n")) << messages[0].text.toStdString();
    // Compared with the damaged bytes, not the intact ones read earlier: leaving must not change
    // the file even to mend it.
    expectLeftWithoutWriting(damagedFile);
}
