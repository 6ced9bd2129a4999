// Start-up with a database file that is empty or no complete database of ours, and with a server
// that cannot be reached.
#include "app/TLoginForm.h"
#include "app/TbqxxForm.h"
#include "app/startup.h"
#include "app/window_registry.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "support/test_db.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace qv;

namespace {
// An executable folder whose database file holds the given bytes (or a keyed file with one table).
class StartUpFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_FILE_ONLY();  // every start here is on the file (or on no server at all)
        setExeDir(dir.path());
        QFile conf(InstallSettings::defaultPath());
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[security]\nhash_cost=minimum\n");
        conf.close();
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        ui::setMessageSink([&](const ui::MessageRecord& m) { shown << m; return true; });
    }
    void TearDown() override
    {
        ui::setMessageSink({});
        ui::destroyAllWindows();
        if (OstrelDMForm) OstrelDMForm->closeDatabase();
        QFile::remove(InstallSettings::defaultPath());
        setExeDir(QString());
    }
    void writeSettings(const QByteArray& text)
    {
        QFile conf(InstallSettings::defaultPath());
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write("[security]\nhash_cost=minimum\n" + text);
    }
    void write(const QByteArray& bytes)
    {
        QFile f(databasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    QList<ui::MessageRecord> shown;
};
} // namespace

TEST_F(StartUpFile, AnEmptyFileBecomesANewDatabaseAndTheLoginListsTheSuperUser)
{
    QV_FILE_ONLY();
    write({});
    ASSERT_TRUE(ui::startProgram(false));
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_NE(LoginForm, nullptr);
    EXPECT_EQ(LoginForm->operatorCombo->itemText(0), "超级用户");
    EXPECT_GT(QFileInfo(databasePath()).size(), 0);
}

TEST_F(StartUpFile, AFileThatIsNoCompleteDatabaseStopsWithTheFileAndTheReason)
{
    QV_FILE_ONLY();
    {
        Database db;
        db.open(databasePath(), installSettings().databasePassword, true);
        db.exec("create table [别的表] ([x] TEXT)");
    }
    EXPECT_FALSE(ui::startProgram(false));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "无法打开数据库文件：" + databasePath() +
                                 "\n该文件不是本系统完整的数据库（缺少数据表：会员信息、储值卡等级、优惠方式等）。");
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(LoginForm, nullptr);
    EXPECT_FALSE(OstrelDMForm->mainADOC.isOpen());

    // Plain bytes that are no database at all stop the same way, with the provider's text.
    shown.clear();
    write("not a database, just some text that fills a page or so");
    EXPECT_FALSE(ui::startProgram(false));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith("无法打开数据库文件：" + databasePath() + "\n"));
}

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A complete database of ours, made by a start on an empty folder.
QByteArray realDatabase(const QString& key)
{
    QTemporaryDir made;
    const QString path = made.path() + "/made.zmd";
    {
        TOstrelDMForm dm;
        dm.openDatabase(path, key, QStringLiteral("9627"));
        dm.closeDatabase();
    }
    return bytesOf(path);
}
} // namespace

// Every file the program may find where its database should be: it starts on it, or it stops with
// the file and the reason and leaves the file as it was.
TEST_F(StartUpFile, EveryBadFileGivesAWorkingStartOrTheReasonAndStaysAsItWas)
{
    QV_FILE_ONLY();
    const QByteArray real = realDatabase(test::kKey);
    ASSERT_GT(real.size(), 4096);
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 131 + 7) % 251);
    QByteArray otherProgram;
    {
        QTemporaryDir other;
        // A plain, unkeyed SQLite file of another program.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(other.path() + "/other.db").constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "create table orders (id INTEGER PRIMARY KEY, item TEXT); insert into orders (item) values('tea');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        otherProgram = bytesOf(other.path() + "/other.db");
    }
    const QByteArray otherKey = realDatabase(QStringLiteral("another-password"));
    const QString head = "无法打开数据库文件：" + databasePath() + "\n";
    const QString notOurs = head + "该文件不是本系统的数据库，或者它的数据库密码与本机的设置不同。\nfile is encrypted or is not a database";
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;  // nothing: no file at all
        QString message;                  // empty: a working start
    };
    const Case cases[] = {
        {"missing", std::nullopt, {}},
        {"0 bytes", QByteArray(), {}},
        {"truncated", real.left(real.size() / 2), head + "该文件已损坏或不完整。\ndatabase disk image is malformed"},
        {"garbage", garbage, notOurs},
        {"another key", otherKey, notOurs},
        {"another program", otherProgram, notOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        QFile::remove(databasePath());
        if (c.bytes) write(*c.bytes);
        const bool started = ui::startProgram(false);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(started);
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_GT(QFileInfo(databasePath()).size(), 0);
        } else {
            EXPECT_FALSE(started);
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, c.message);
            EXPECT_EQ(shown[0].icon, ui::MessageIcon::Error);
            EXPECT_EQ(LoginForm, nullptr);
            EXPECT_TRUE(bytesOf(databasePath()) == *c.bytes) << "the file was changed by a failed start";
        }
        ui::destroyAllWindows();
        OstrelDMForm->closeDatabase();
    }
}

// A data folder that cannot be made (a file stands where it should be): the reason, and the file untouched.
TEST_F(StartUpFile, ADataFolderThatCannotBeMadeStopsWithTheReason)
{
    QV_FILE_ONLY();
    const QString folder = QFileInfo(databasePath()).absolutePath();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("a file, not a folder");
    blocker.close();
    EXPECT_FALSE(ui::startProgram(false));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "无法打开数据库文件：" + databasePath() +
                                 "\n无法在该位置打开或建立文件（文件夹不存在或不能写入）。\nunable to open database file");
    EXPECT_EQ(bytesOf(folder), QByteArray("a file, not a folder"));
    EXPECT_FALSE(QFileInfo(folder).isDir());
}

// A data folder without write permission: no file is made in it, and the reason is shown.
TEST_F(StartUpFile, AReadOnlyDataFolderStopsWithTheReason)
{
    QV_FILE_ONLY();
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder: the file-in-place-of-folder test covers this case";
    const QString folder = QFileInfo(databasePath()).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(ui::startProgram(false));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "无法打开数据库文件：" + databasePath() +
                                 "\n无法在该位置打开或建立文件（文件夹不存在或不能写入）。\nunable to open database file");
    EXPECT_FALSE(QFileInfo::exists(databasePath()));
}

// The login window and 版权信息 name the file in use.
TEST_F(StartUpFile, TheLoginWindowAndTheAboutWindowNameTheFile)
{
    ASSERT_TRUE(ui::startProgram(false));
    const QString inUse = "数据文件：" + QDir::toNativeSeparators(databasePath());
    EXPECT_EQ(LoginForm->databaseLabel->toolTip(), inUse);
    EXPECT_TRUE(LoginForm->databaseLabel->text().startsWith("数据文件："));
    ASSERT_NE(bqxxForm, nullptr);
    EXPECT_EQ(bqxxForm->findChild<QLabel*>("dataFolderLabel")->text(), inUse);
}

// A server that does not answer: one error box naming it, then nothing: no window stays, no
// database file is made in its place.
TEST_F(StartUpFile, AServerThatCannotBeReachedStopsBeforeAnyWindow)
{
    // Nothing listens on port 1 of the loopback: the connection is refused at once.
    writeSettings("[database]\nbackend=postgresql\nhost=127.0.0.1\nport=1\nname=quorvia\nuser=quorvia\npassword=s3cret-pw\n");
    EXPECT_FALSE(ui::startProgram(true));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith("无法连接数据库服务器：127.0.0.1:1（数据库 quorvia）\n"
                                         "服务器没有运行，或者地址、端口不对，或者网络不通。请确认服务器已经启动，并检查 quorvia.conf 中 [database] 的 host 和 port。\n"))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("Connection refused")) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains("s3cret-pw"));
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(LoginForm, nullptr);
    EXPECT_FALSE(OstrelDMForm->mainADOC.isOpen());
    QApplication::processEvents();  // the splash goes with the next turn
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(QFileInfo::exists(databasePath()));
}
