#include "app/TLoginForm.h"
#include "app/TchangemmForm.h"
#include "app/TczszForm.h"
#include "app/TgzrysingleForm.h"
#include "app/TmainForm.h"
#include "app/TreloginForm.h"
#include "app/TuserinfoForm.h"
#include "app/exit_copy.h"
#include "app/ini_file.h"
#include "app/operators.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/window_registry.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "data/password.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/shape_button.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace qv;
using qv::ui::MessageIcon;

class Shell : public test::UiFixture {};

TEST_F(Shell, LoginWindowListsOperatorsAndTellsTheInitialPassword)
{
    EXPECT_EQ(LoginForm->windowTitle(), "欢迎使用Quorvia会员管理系统");
    EXPECT_EQ(LoginForm->ComboBox1->count(), 1);
    EXPECT_EQ(LoginForm->ComboBox1->currentText(), "超级用户");
    EXPECT_EQ(currentOperator(), "超级用户");
    EXPECT_TRUE(LoginForm->BitBtn1->isDefault());
    bool noticeFound = false;
    for (QLabel* l : LoginForm->findChildren<QLabel*>())
        noticeFound |= l->text() == "系统超级用户初始密码为\"9627\"，请更改此密码。";
    EXPECT_TRUE(noticeFound);
}

TEST_F(Shell, WrongPasswordIsRefusedAndTheBoxEmptied)
{
    LoginForm->show();
    login("超级用户", "9628");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "您输入的密码不对，不能登陆！");
    EXPECT_EQ(messages[0].title, "提示信息");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(LoginForm->Edit1->text().isEmpty());
    EXPECT_FALSE(mainForm->isVisible());
}

TEST_F(Shell, AnOperatorDeletedMeanwhileIsNotFound)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    LoginForm->FormCreate();
    LoginForm->ComboBox1->setCurrentIndex(1);
    deleteOperator(data->db(), "小李");
    LoginForm->show();
    login("小李", "1");
    EXPECT_EQ(lastMessage(), "查无此人！");
    EXPECT_EQ(LoginForm->ComboBox1->currentIndex(), 0);
}

TEST_F(Shell, SuccessfulLoginShowsTheMainWindowWithShopAndOperator)
{
    data->db().exec("update [用户信息] set [用户名称]='星光美发'");
    LoginForm->show();
    login();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(LoginForm->isVisible());
    EXPECT_TRUE(mainForm->isVisible());
    EXPECT_EQ(mainForm->windowTitle(), "Quorvia会员管理系统5.0版     用户名称：星光美发");
    EXPECT_EQ(mainForm->StatusPanel[1]->text(), " 操作人员：超级用户");
    EXPECT_EQ(mainForm->StatusPanel[2]->text(), " 本软件使用单位：星光美发");
    EXPECT_EQ(currentShopName(), "星光美发");
    const QString stored = data->db().scalar("select [操作密码] from [操作人员]").toString();
    EXPECT_NE(stored, "9627");
    EXPECT_TRUE(isPasswordHash(stored));
}

TEST_F(Shell, ModesSetTheShapedButtonsAndPages)
{
    login();
    struct Expect { int mode; QStringList captions; int page; };
    const Expect cases[] = {
        {2, {"会员管理", "会员多级显示"}, 1},
        {3, {"事件提醒", "到期提醒"}, 3},
        {4, {"会员卡设置", "商品设置", "其它设置", "积分设置", "员工设置"}, 4},
        {1, {"消费开单", "会员统计"}, 0},
    };
    for (const Expect& e : cases) {
        ASSERT_TRUE(mainForm->switchMode(e.mode));
        EXPECT_EQ(mainForm->currentPage(), e.page);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(mainForm->fcShapeBtn[i]->isVisibleTo(mainForm), i < e.captions.size()) << e.mode << " " << i;
            if (i < e.captions.size()) { EXPECT_EQ(mainForm->fcShapeBtn[i]->text(), e.captions[i]); }
        }
    }
    mainForm->switchMode(4);
    mainForm->fcShapeBtn[4]->click();
    EXPECT_EQ(mainForm->currentPage(), 8);
}

TEST_F(Shell, ARefusedModeLeavesModeAndPageUnchanged)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    toggleRight(data->db(), "小李", "会员管理");
    login();
    mainForm->switchMode(2);
    // Re-login as the new operator: the page stays, the operator changes.
    reloginForm->prepare();
    reloginForm->ComboBox1->setCurrentText("小李");
    reloginForm->Edit1->setText("1");
    reloginForm->BitBtn1->click();
    EXPECT_EQ(currentOperator(), "小李");
    EXPECT_EQ(mainForm->StatusPanel[1]->text(), " 操作人员：小李");
    EXPECT_EQ(mainForm->currentPage(), 1);

    EXPECT_FALSE(mainForm->switchMode(4));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "对不起，您无权进行系统设置操作！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(mainForm->mode(), 2);
    EXPECT_EQ(mainForm->currentPage(), 1);
    EXPECT_FALSE(mainForm->fcShapeBtn[2]->isVisibleTo(mainForm));
    mainForm->StatisticsClick();
    EXPECT_EQ(lastMessage(), "对不起，您无权进行统计报表操作！");
}

TEST_F(Shell, ReloginRefusals)
{
    login();
    reloginForm->prepare();
    reloginForm->Edit1->setText("bad");
    reloginForm->BitBtn1->click();
    EXPECT_EQ(lastMessage(), "输入的密码不正确不能登陆！");
    EXPECT_TRUE(reloginForm->Edit1->text().isEmpty());
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    reloginForm->prepare();
    reloginForm->ComboBox1->setCurrentIndex(1);
    deleteOperator(data->db(), "小李");
    reloginForm->BitBtn1->click();
    EXPECT_EQ(lastMessage(), "查无此人！");
    EXPECT_EQ(reloginForm->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(currentOperator(), "超级用户");
}

TEST_F(Shell, EnterMovesOnAndNeverSubmits)
{
    login();
    changemmForm->prepare("超级用户");
    changemmForm->show();
    QApplication::setActiveWindow(changemmForm);
    changemmForm->Edit1->setFocus();
    QTest::keyClicks(changemmForm->Edit1, "9627");
    QTest::keyClick(changemmForm->Edit1, Qt::Key_Return);
    EXPECT_TRUE(changemmForm->Edit2->hasFocus());
    QTest::keyClicks(changemmForm->Edit2, "abcd");
    QTest::keyClick(changemmForm->Edit2, Qt::Key_Enter);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(changemmForm->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), changemmForm->BitBtn1);
    EXPECT_EQ(checkLogin(data->db(), "超级用户", "9627"), LoginResult::Ok);
    // The focused box takes the focus colours.
    EXPECT_TRUE(changemmForm->Edit2->styleSheet().contains("rgb(0,255,255)"));
    EXPECT_TRUE(changemmForm->Edit1->styleSheet().isEmpty());
    changemmForm->BitBtn1->click();
    EXPECT_FALSE(changemmForm->isVisible());
    EXPECT_EQ(checkLogin(data->db(), "超级用户", "abcd"), LoginResult::Ok);
}

TEST_F(Shell, ChangePasswordRefusalsKeepTheWindowOpen)
{
    login();
    changemmForm->prepare("超级用户");
    changemmForm->show();
    changemmForm->Edit1->setText("wrong");
    changemmForm->Edit2->setText("new");
    changemmForm->BitBtn1->click();
    EXPECT_EQ(lastMessage(), "原密码不正确无法更改！");
    EXPECT_TRUE(changemmForm->Edit1->text().isEmpty());
    EXPECT_TRUE(changemmForm->isVisible());
}

TEST_F(Shell, RightsWindowAddsTogglesAndDeletesOperators)
{
    login();
    scripts["gzrysingleForm"] = [](QDialog* d) {
        auto* f = static_cast<TgzrysingleForm*>(d);
        f->Edit1->setText(" 小李 ");
        f->Edit2->setText("1");
        f->Edit3->setText("2");
        f->BitBtn1->click();  // refused: passwords differ
        f->Edit2->setText("1");
        f->Edit3->setText("1");
        f->BitBtn1->click();
        return f->result();
    };
    scripts["czszForm"] = [this](QDialog* d) {
        auto* f = static_cast<TczszForm*>(d);
        EXPECT_EQ(f->DBGrid1->dataSet()->recordCount(), 0);
        f->BitBtn1->click();
        EXPECT_EQ(f->DBGrid1->dataSet()->recordCount(), 1);
        EXPECT_EQ(f->DBGrid2->dataSet()->recordCount(), 10);
        EXPECT_TRUE(f->DBGrid2->isColumnHidden(0));
        // Clicking the right column of the fifth row ticks 系统设置.
        f->DBGrid2->dataSet()->setRecNo(4);
        f->DBGrid2CellClick("系统设置");
        f->DBGrid2CellClick("操作权限");
        EXPECT_EQ(f->DBGrid2->dataSet()->text("系统功能名称"), "系统设置");
        EXPECT_TRUE(f->DBGrid2->dataSet()->toBool("操作权限"));
        EXPECT_TRUE(operatorHasRight(data->db(), "小李", "系统设置"));
        answers = {false};
        f->BitBtn2Click();
        EXPECT_EQ(f->DBGrid1->dataSet()->recordCount(), 1);
        f->BitBtn2Click();  // OK: the last operator goes and the window closes
        return f->result();
    };
    mainForm->RightsClick();
    EXPECT_EQ(dialogsShown, QStringList({"czszForm", "gzrysingleForm"}));
    QStringList texts;
    for (const auto& m : messages) texts << m.text + "|" + m.title;
    EXPECT_EQ(texts, QStringList({"两次密码不同,请重新输入！|提示信息", "您确定删除本记录吗？|删除", "您确定删除本记录吗？|删除"}));
    EXPECT_EQ(operatorNames(data->db()), QStringList{"超级用户"});
    EXPECT_EQ(data->db().scalar("select count(*) from [工作人员操作权限]").toInt(), 0);
}

TEST_F(Shell, ShopInformationIsSavedTrimmedOnClose)
{
    login();
    scripts["userinfoForm"] = [](QDialog* d) {
        auto* f = static_cast<TuserinfoForm*>(d);
        test::typeText(f->Edit[0], " 星光美发 ");
        f->Edit[4]->setText(" a@b.cn ");
        f->close();
        return f->result();
    };
    mainForm->UserInfoClick();
    EXPECT_EQ(data->db().scalar("select [用户名称] from [用户信息]").toString(), "星光美发");
    EXPECT_EQ(data->db().scalar("select [Email] from [用户信息]").toString(), "a@b.cn");
    EXPECT_EQ(mainForm->windowTitle(), "Quorvia会员管理系统5.0版     用户名称：星光美发");
    EXPECT_EQ(mainForm->StatusPanel[2]->text(), " 本软件使用单位：星光美发");

    scripts["userinfoForm"] = [](QDialog* d) {
        static_cast<TuserinfoForm*>(d)->Edit[0]->clear();
        d->close();
        return d->result();
    };
    mainForm->UserInfoClick();
    EXPECT_EQ(mainForm->windowTitle(), "Quorvia会员管理系统5.0版     用户名称：");
}

TEST_F(Shell, ExitAsksThenCopiesAndClosesTheConnection)
{
    login();
    answers = {false};
    mainForm->requestExit();
    EXPECT_EQ(lastMessage(), "您确定退出本系统吗？");
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    EXPECT_TRUE(data->db().isOpen());
    EXPECT_TRUE(mainForm->isVisible());
    EXPECT_EQ(currentOperator(), "超级用户");

    mainForm->requestExit();
    EXPECT_FALSE(data->db().isOpen());
    const QString copy = installSettings().exitCopyFolder + exitCopyName(today());
    EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();
}

TEST_F(Shell, ClosingTheLoginWindowEndsWithoutACopy)
{
    LoginForm->show();
    LoginForm->BitBtn2->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(data->db().isOpen());
    EXPECT_FALSE(QDir(installSettings().exitCopyFolder).exists());
}

TEST_F(Shell, MissingManualIsReported)
{
    login();
    QFile::remove(exeDir() + "readme.htm");
    mainForm->ManualClick();
    EXPECT_EQ(lastMessage(), "操作手册不存在！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
}

TEST(StartUp, AWrongDatabasePasswordStopsWithTheError)
{
    test::TestDataModule data;  // a database file exists in the exe folder
    OstrelDMForm->closeDatabase();
    QList<ui::MessageRecord> shown;
    ui::setMessageSink([&](const ui::MessageRecord& m) { shown << m; return true; });
    QFile conf(InstallSettings::defaultPath());
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[database]\npassword=abcdefghijkl\n");
    conf.close();
    EXPECT_FALSE(ui::startProgram(false));
    ui::setMessageSink({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "无法打开数据库文件：" + databasePath() + "\nfile is encrypted or is not a database");
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(LoginForm, nullptr);
    QFile::remove(InstallSettings::defaultPath());
}

TEST(StartUp, CreatesTheDatabaseAndAppliesTheInputMethodName)
{
    QTemporaryDir dir;
    setExeDir(dir.path());
    QList<ui::MessageRecord> shown;
    ui::setMessageSink([&](const ui::MessageRecord& m) { shown << m; return true; });
    writeInputMethodName(iniPath(), " pinyin ");
    QFile conf(InstallSettings::defaultPath());
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[security]\nhash_cost=minimum\n");
    conf.close();
    ASSERT_TRUE(ui::startProgram(false));
    ui::setMessageSink({});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.path() + "/data/member.zmd"));
    EXPECT_EQ(readInputMethodName(iniPath()), "pinyin");
    EXPECT_EQ(userinfoForm->Edit[0]->property("inputMethodName").toString(), "pinyin");
    ui::destroyAllWindows();
    OstrelDMForm->closeDatabase();
    setExeDir(QString());
}

TEST_F(Shell, PasswordBoxesShowStars)
{
    const QList<QLineEdit*> boxes{LoginForm->Edit1, reloginForm->Edit1, changemmForm->Edit1, changemmForm->Edit2,
                                  gzrysingleForm->Edit2, gzrysingleForm->Edit3};
    for (QLineEdit* e : boxes) {
        e->setText("9627");
        EXPECT_EQ(e->displayText(), "****") << e->window()->windowTitle().toStdString();
    }
    // The focus colours replace the box's style sheet; the stars stay.
    changemmForm->show();
    QApplication::setActiveWindow(changemmForm);
    changemmForm->Edit2->setFocus();
    ASSERT_FALSE(changemmForm->Edit2->styleSheet().isEmpty());
    EXPECT_EQ(changemmForm->Edit2->displayText(), "****");
    changemmForm->hide();
}

TEST_F(Shell, RightsFollowClicksNotTheKeyboardAndOnlyTheRightColumnToggles)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    ASSERT_FALSE(addOperator(data->db(), "小王", "1", "1"));
    login();
    scripts["czszForm"] = [this](QDialog* d) {
        auto* f = static_cast<TczszForm*>(d);
        QApplication::setActiveWindow(f);
        qv::DataSet* rights = f->DBGrid2->dataSet();
        auto cell = [](DataGrid* g, int row, int col) { return g->visualRect(g->model()->index(row, col)).center(); };
        EXPECT_EQ(rights->text("操作人员"), "小李");
        // The keyboard moves the operator list only; the rights stay those of the clicked operator.
        f->DBGrid1->setFocus();
        QTest::keyClick(f->DBGrid1, Qt::Key_Down);
        EXPECT_EQ(f->DBGrid1->dataSet()->text("操作人员"), "小王");
        EXPECT_EQ(rights->text("操作人员"), "小李");
        QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell(f->DBGrid1, 1, 0));
        EXPECT_EQ(rights->text("操作人员"), "小王");
        // A click on the function name changes nothing; one on the check box inverts and writes it.
        QTest::mouseClick(f->DBGrid2->viewport(), Qt::LeftButton, {}, cell(f->DBGrid2, 2, 1));
        EXPECT_FALSE(operatorHasRight(data->db(), "小王", "事件提醒"));
        QTest::mouseClick(f->DBGrid2->viewport(), Qt::LeftButton, {}, cell(f->DBGrid2, 2, 2));
        EXPECT_TRUE(operatorHasRight(data->db(), "小王", "事件提醒"));
        EXPECT_FALSE(operatorHasRight(data->db(), "小李", "事件提醒"));
        // Keys on the check box column do not edit it.
        f->DBGrid2->setFocus();
        QTest::keyClick(f->DBGrid2, Qt::Key_Space);
        QTest::keyClick(f->DBGrid2, Qt::Key_F2);
        EXPECT_TRUE(operatorHasRight(data->db(), "小王", "事件提醒"));
        QTest::mouseClick(f->DBGrid2->viewport(), Qt::LeftButton, {}, cell(f->DBGrid2, 2, 2));
        EXPECT_FALSE(operatorHasRight(data->db(), "小王", "事件提醒"));
        f->reject();  // the close box
        return f->result();
    };
    mainForm->RightsClick();
    EXPECT_EQ(dialogsShown, QStringList{"czszForm"});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(OstrelDMForm->ADOQ_czqx.isOpen());
}
