// Start-up on a PostgreSQL server: the database in use is named, a refused login or a missing
// database stops before any window, and neither a database file nor an exit copy is made.
#include "app/TLoginForm.h"
#include "app/TbqxxForm.h"
#include "app/TmainForm.h"
#include "app/exit_copy.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/window_registry.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "reminders/TmrtxForm.h"
#include "support/test_db.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {
class StartUpServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::onServer()) GTEST_SKIP() << "about the server";
        server = test::testServer();  // fails the test with the reason when no server is configured
        setExeDir(dir.path());
        ui::setMessageSink([&](const ui::MessageRecord& m) { shown << m; return true; });
    }
    void TearDown() override
    {
        ui::setMessageSink({});
        ui::destroyAllWindows();
        if (OstrelDMForm) OstrelDMForm->closeDatabase();
        if (!database.isEmpty()) test::dropServerDatabase(database);
        setExeDir(QString());
        setCurrentOperator(QString());
    }
    void writeSettings(const ServerSettings& s)
    {
        QFile conf(InstallSettings::defaultPath());
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(QStringLiteral("[security]\nhash_cost=minimum\n[backup]\nexit_copy_folder=%1\n"
                                  "[database]\nbackend=postgresql\nhost=%2\nport=%3\nname=%4\nuser=%5\npassword=%6\nsslmode=%7\n")
                       .arg(exitCopies(), s.host).arg(s.port).arg(s.name, s.user, s.password, s.sslmode)
                       .toUtf8());
    }
    QString exitCopies() const { return dir.path() + QStringLiteral("/qvbak/"); }
    QString headline(const ServerSettings& s) const
    {
        return QStringLiteral("无法连接数据库服务器：%1:%2（数据库 %3）\n").arg(s.host).arg(s.port).arg(s.name);
    }
    QTemporaryDir dir;
    ServerSettings server;
    QString database;  // made for the test, dropped at its end
    QList<ui::MessageRecord> shown;
};
} // namespace

TEST_F(StartUpServer, TheServersDatabaseIsNamedNoFileIsMadeAndTheExitCopyIsItsDump)
{
    database = test::createServerDatabase();
    server.name = database;
    writeSettings(server);
    ASSERT_TRUE(ui::startProgram(false));
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_TRUE(mainDb().isServer());

    const QString inUse = QStringLiteral("数据库：服务器 %1:%2 数据库 %3").arg(server.host).arg(server.port).arg(database);
    EXPECT_EQ(LoginForm->databaseLabel->text(), inUse);
    EXPECT_EQ(bqxxForm->findChild<QLabel*>("dataFolderLabel")->text(), inUse);
    EXPECT_EQ(LoginForm->operatorCombo->itemText(0), "超级用户");

    LoginForm->passwordEdit->setText(QStringLiteral("9627"));
    LoginForm->loginButton->click();
    mrtxForm->finishNow();
    ASSERT_TRUE(mainForm->isVisible());
    mainForm->requestExit();  // the question is answered yes
    EXPECT_FALSE(mainDb().isOpen());
    // The exit copy is the server database's dump, not a copy of a file.
    QFile dump(exitCopies() + exitCopyName(today()));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly)) << dump.fileName().toStdString();
    EXPECT_EQ(dump.read(5), QByteArray("PGDMP"));
    EXPECT_FALSE(QFileInfo::exists(databasePath())) << "a database file made beside the server's";
}

// The server answers but refuses: a wrong password, a database that is not there. One error box
// each, naming the server and saying what is wrong, and no window stays.
TEST_F(StartUpServer, ARefusedLoginOrAMissingDatabaseStopsBeforeAnyWindow)
{
    ServerSettings wrongPassword = server;
    wrongPassword.name = QStringLiteral("postgres");
    wrongPassword.password = QStringLiteral("not-the-password-7");
    ServerSettings missing = server;
    missing.name = QStringLiteral("qv_no_such_database");
    const struct {
        const char* name;
        ServerSettings settings;
        QString reason;
    } cases[] = {
        {"wrong password", wrongPassword,
         QStringLiteral("服务器拒绝了登录：用户名或密码不对。请检查 quorvia.conf 中 [database] 的 user 和 password。")},
        {"missing database", missing,
         QStringLiteral("服务器上没有这个数据库。请检查 quorvia.conf 中 [database] 的 name，或者请管理员在服务器上建立它。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        writeSettings(c.settings);
        EXPECT_FALSE(ui::startProgram(true));
        ASSERT_EQ(shown.size(), 1);
        const QString text = shown[0].text;
        EXPECT_TRUE(text.startsWith(headline(c.settings) + c.reason + QLatin1Char('\n'))) << text.toStdString();
        EXPECT_GT(text.size(), (headline(c.settings) + c.reason).size() + 1) << "the server's own text is missing";
        EXPECT_FALSE(text.contains(c.settings.password));
        EXPECT_EQ(shown[0].icon, ui::MessageIcon::Error);
        EXPECT_EQ(LoginForm, nullptr);
        EXPECT_FALSE(OstrelDMForm->mainADOC.isOpen());
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_FALSE(QFileInfo::exists(databasePath()));
    }
}
