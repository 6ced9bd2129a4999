// Start-up with a database file that is empty or no complete database of ours.
#include "app/TLoginForm.h"
#include "app/startup.h"
#include "app/window_registry.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "support/test_db.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {
// An executable folder whose database file holds the given bytes (or a keyed file with one table).
class StartUpFile : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        OstrelDMForm->closeDatabase();
        QFile::remove(InstallSettings::defaultPath());
        setExeDir(QString());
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
    write({});
    ASSERT_TRUE(ui::startProgram(false));
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_NE(LoginForm, nullptr);
    EXPECT_EQ(LoginForm->operatorCombo->itemText(0), "超级用户");
    EXPECT_GT(QFileInfo(databasePath()).size(), 0);
}

TEST_F(StartUpFile, AFileThatIsNoCompleteDatabaseStopsWithTheFileAndTheReason)
{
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
