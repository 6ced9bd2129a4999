// Which database the settings choose, what a failed open tells the shop owner, and the settings
// file's rights when it holds a password.
#include "app/database_choice.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;

namespace {

// Keeps the nine permission bits alone, so that a test can compare with an octal such as 0600; -1,
// which no mode equals, means the file could not be examined.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// Writes each text to a numbered file in a temporary folder and loads it from there. path stays at
// the last file written, so a test can build the expected message from it or look at its rights
// after load().
class Settings : public ::testing::Test {
protected:
    // Each text in a file of its own: QSettings keeps what it read of a path, and a rewrite of the same
    // size within the same second would be taken for the same file.
    InstallSettings load(const QByteArray& text, QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        path = dir.path() + QStringLiteral("/quorvia%1.conf").arg(++files);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closed before loading, so that the buffered text has reached the file when the settings
        // are read from it.
        f.close();
        // Set explicitly, since the rights of a newly created file depend on the umask of the
        // process.
        EXPECT_TRUE(QFile::setPermissions(path, rights));
        return InstallSettings::load(path);
    }
    QTemporaryDir dir;
    QString path;
    int files = 0;
};

} // namespace

// Runs a table of short sections first, for the choice and its problem text, then one full server
// section, compared field by field.
TEST_F(Settings, TheDatabaseSectionChoosesTheFileOrTheServer)
{
    struct Case {
        const char* text;
        Backend backend;
        const char* problem;  // empty: none
    };
    // Without a backend key the file is chosen, even when a password is given. An unknown backend
    // also falls to the file but leaves a problem text, while a port that is no number or above
    // 65535 keeps the choice of the server and reports the port.
    const Case cases[] = {
        {"", Backend::File, ""},
        {"[database]\npassword=abc\n", Backend::File, ""},
        {"[database]\nbackend=file\n", Backend::File, ""},
        {"[database]\nbackend=PostgreSQL\n", Backend::Server, ""},
        {"[database]\nbackend=postgres\n", Backend::Server, ""},
        {"[database]\nbackend=mysql\n", Backend::File,
         " 中 [database] 的 backend=mysql 无法识别：应为 file（数据库文件）或 postgresql（数据库服务器）。"},
        {"[database]\nbackend=postgresql\nport=54x32\n", Backend::Server, " 中 [database] 的 port=54x32 不是端口号（1 到 65535）。"},
        {"[database]\nbackend=postgresql\nport=70000\n", Backend::Server, " 中 [database] 的 port=70000 不是端口号（1 到 65535）。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const InstallSettings s = load(c.text);
        EXPECT_EQ(s.backend, c.backend);
        // The table holds only the tail of the message, because the path in front of it changes
        // with each load.
        if (*c.problem)
            EXPECT_EQ(s.problem, "设置文件 " + QDir::toNativeSeparators(path) + QString::fromUtf8(c.problem));
        else
            EXPECT_TRUE(s.problem.isEmpty()) << s.problem.toStdString();
    }

    // The blanks around the host are expected to be dropped, while the comma and the hash sign in
    // the password have to survive: p,w#d must not be split into a list or cut short.
    const InstallSettings s = load("[database]\nbackend=postgresql\nhost= db.shop.lan \nport=6543\nname=shop1\nuser=till\n"
                                   "password=p,w#d\nsslmode=verify-full\n");
    EXPECT_EQ(s.server.host, "db.shop.lan");
    EXPECT_EQ(s.server.port, 6543);
    EXPECT_EQ(s.server.name, "shop1");
    EXPECT_EQ(s.server.user, "till");
    EXPECT_EQ(s.server.password, "p,w#d");
    // A semicolon starts a comment in the settings file: such a password is written in quotes.
    EXPECT_EQ(load("[database]\nbackend=postgresql\npassword=\"a;b\"\n").server.password, "a;b");
    EXPECT_EQ(s.server.sslmode, "verify-full");
    EXPECT_EQ(s.server.describe(), "服务器 db.shop.lan:6543 数据库 shop1");
}

// A settings file with a password that others may read becomes the owner's only; one without a
// password keeps the rights it has.
TEST_F(Settings, APasswordOthersMayReadIsMadeOwnerOnly)
{
    // These rights are 0644. The last row, without a password, must still show them after loading,
    // which proves that load() tightens a file for its password and not as a matter of course.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    struct Case {
        const char* text;
        int mode;
    };
    // The server's password, the same key without a server, and file_password all count as a
    // password here.
    const Case cases[] = {
        {"[database]\nbackend=postgresql\npassword=secret\n", 0600},
        {"[database]\npassword=file-key\n", 0600},
        {"[database]\nfile_password=file-key\n", 0600},
        {"[security]\nhash_cost=minimum\n", 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text, open);
        EXPECT_EQ(modeOf(path), c.mode);
    }
}

// Feeds texts as the database client or server words them through serverFailureReason(). Several
// texts share one reason, so the table shows which failures the shop owner is told about in the
// same words.
TEST(OpenFailure, TheServersRefusalIsExplainedForTheShopOwner)
{
    const QString down = QStringLiteral("服务器没有运行，或者地址、端口不对，或者网络不通。请确认服务器已经启动，并检查 quorvia.conf 中 [database] 的 host 和 port。");
    const QString login = QStringLiteral("服务器拒绝了登录：用户名或密码不对。请检查 quorvia.conf 中 [database] 的 user 和 password。");
    const QString noDb = QStringLiteral("服务器上没有这个数据库。请检查 quorvia.conf 中 [database] 的 name，或者请管理员在服务器上建立它。");
    const QString ssl = QStringLiteral("加密连接没有建立：请检查 quorvia.conf 中 [database] 的 sslmode 和服务器的证书（见操作手册）。");
    const struct {
        const char* server;
        QString reason;
    } cases[] = {
        {"connection to server at \"127.0.0.1\", port 5432 failed: Connection refused\n\tIs the server running on that host and accepting TCP/IP connections?", down},
        {"could not translate host name \"kasse-db\" to address: Name or service not known", down},
        {"connection to server at \"10.0.0.9\", port 5432 failed: timeout expired", down},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for user \"quorvia\"", login},
        {"connection to server at \"127.0.0.1\", port 5432 failed: fe_sendauth: no password supplied", login},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database \"shop2\" does not exist", noDb},
        {"connection to server at \"127.0.0.1\", port 5432 failed: server does not support SSL, but SSL was required", ssl},
        {"root certificate file \"/home/kasse/.postgresql/root.crt\" does not exist", ssl},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  sorry, too many clients already",
         QStringLiteral("服务器的连接数已满，请稍后再试，或请管理员调高服务器的连接数。")},
        {"something the server never said before", QString()},
    };
    // The last row expects an empty reason: an unknown text is not guessed at, and the message
    // then carries it alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(serverFailureReason(QString::fromUtf8(c.server)), c.reason);
    }
}

TEST(OpenFailure, TheMessageNamesTheServerOrTheFileThenTheReasonThenTheProvidersText)
{
    QTemporaryDir dir;
    // The program folder is kept outside this test, so it has to be cleared again at the end, or
    // later tests would find a folder that is already deleted.
    setExeDir(dir.path());
    InstallSettings s;
    s.backend = Backend::Server;
    s.server.host = QStringLiteral("192.0.2.7");
    s.server.port = 6543;
    s.server.name = QStringLiteral("shop1");
    s.server.password = QStringLiteral("never-shown");
    const QString refused = QStringLiteral("connection to server at \"192.0.2.7\", port 6543 failed: FATAL:  database \"shop1\" does not exist");
    EXPECT_EQ(openFailureMessage(s, DbError(refused)),
              "无法连接数据库服务器：192.0.2.7:6543（数据库 shop1）\n"
              "服务器上没有这个数据库。请检查 quorvia.conf 中 [database] 的 name，或者请管理员在服务器上建立它。\n" + refused);
    // A text of the server that we cannot explain comes alone under the server's line.
    EXPECT_EQ(openFailureMessage(s, DbError(QStringLiteral("该数据库不是本系统的数据库"))),
              "无法连接数据库服务器：192.0.2.7:6543（数据库 shop1）\n该数据库不是本系统的数据库");
    // The password is part of the settings handed in, so this would catch a message put together
    // from all the fields.
    EXPECT_FALSE(openFailureMessage(s, DbError(refused)).contains("never-shown"));

    // Settings left at their defaults mean the database file, so the message starts with its path
    // instead of a server's address.
    InstallSettings file;
    EXPECT_EQ(openFailureMessage(file, DbError(QStringLiteral("file is encrypted or is not a database"))),
              "无法打开数据库文件：" + databasePath() +
                  "\n该文件不是本系统的数据库，或者它的数据库密码与本机的设置不同。\nfile is encrypted or is not a database");
    setExeDir(QString());
}

// Settings that cannot be used open nothing: no file is made in place of the server that was meant.
TEST(OpenFailure, UnusableSettingsOpenNothingAndSayWhy)
{
    QTemporaryDir dir;
    setExeDir(dir.path());
    // Made beforehand, so that a missing folder cannot be the reason why no database file appears.
    QDir().mkpath(dir.path() + "/data");
    const QString conf = dir.path() + "/quorvia.conf";
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Neither postgres nor postgresql, so not an accepted spelling. Loading only records the
    // problem; it is the opening that throws.
    f.write("[database]\nbackend=postgre\nhost=127.0.0.1\n");
    f.close();
    const InstallSettings s = InstallSettings::load(conf);
    TOstrelDMForm dm;
    try {
        openConfiguredDatabase(dm, s);
        // Reached only when nothing was thrown; without it the test would pass although the
        // settings had been accepted.
        ADD_FAILURE() << "opened with an unknown backend";
    } catch (const DbError& e) {
        EXPECT_EQ(openFailureMessage(s, e), "设置文件 " + QDir::toNativeSeparators(conf) +
                                                " 中 [database] 的 backend=postgre 无法识别：应为 file（数据库文件）或 postgresql（数据库服务器）。");
    }
    // The closed connection alone would not be enough: a file could have been created and closed
    // again, which the next check rules out.
    EXPECT_FALSE(dm.mainADOC.isOpen());
    EXPECT_FALSE(QFileInfo::exists(databasePath()));
    setExeDir(QString());
}
