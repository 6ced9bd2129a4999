#include "app/TLoginForm.h"
#include "app/TchangemmForm.h"
#include "app/TczszForm.h"
#include "app/TczscForm.h"
#include "app/TgzrysingleForm.h"
#include "app/TmainForm.h"
#include "app/TreloginForm.h"
#include "app/TsrfForm.h"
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
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

using namespace qv;
using qv::ui::MessageIcon;

class Shell : public test::UiFixture {};

TEST_F(Shell, LoginWindowListsOperatorsAndTellsTheInitialPassword)
{
    EXPECT_EQ(LoginForm->windowTitle(), "欢迎使用Quorvia会员管理系统");
    EXPECT_EQ(LoginForm->operatorCombo->count(), 1);
    EXPECT_EQ(LoginForm->operatorCombo->currentText(), "超级用户");
    EXPECT_EQ(currentOperator(), "超级用户");
    EXPECT_TRUE(LoginForm->loginButton->isDefault());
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
    EXPECT_TRUE(LoginForm->passwordEdit->text().isEmpty());
    EXPECT_FALSE(mainForm->isVisible());
}

TEST_F(Shell, AnOperatorDeletedMeanwhileIsNotFound)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    LoginForm->FormCreate();
    LoginForm->operatorCombo->setCurrentIndex(1);
    deleteOperator(data->db(), "小李");
    LoginForm->show();
    login("小李", "1");
    EXPECT_EQ(lastMessage(), "查无此人！");
    EXPECT_EQ(LoginForm->operatorCombo->currentIndex(), 0);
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
    EXPECT_EQ(mainForm->statusLabels[1]->text(), " 操作人员：超级用户");
    EXPECT_EQ(mainForm->statusLabels[2]->text(), " 本软件使用单位：星光美发");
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
            EXPECT_EQ(mainForm->pageButtons[i]->isVisibleTo(mainForm), i < e.captions.size()) << e.mode << " " << i;
            if (i < e.captions.size()) { EXPECT_EQ(mainForm->pageButtons[i]->text(), e.captions[i]); }
        }
    }
    mainForm->switchMode(4);
    mainForm->pageButtons[4]->click();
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
    reloginForm->operatorCombo->setCurrentText("小李");
    reloginForm->passwordEdit->setText("1");
    reloginForm->loginButton->click();
    EXPECT_EQ(currentOperator(), "小李");
    EXPECT_EQ(mainForm->statusLabels[1]->text(), " 操作人员：小李");
    EXPECT_EQ(mainForm->currentPage(), 1);

    EXPECT_FALSE(mainForm->switchMode(4));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "对不起，您无权进行系统设置操作！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(mainForm->mode(), 2);
    EXPECT_EQ(mainForm->currentPage(), 1);
    EXPECT_FALSE(mainForm->pageButtons[2]->isVisibleTo(mainForm));
    mainForm->StatisticsClick();
    EXPECT_EQ(lastMessage(), "对不起，您无权进行统计报表操作！");
}

TEST_F(Shell, ReloginRefusals)
{
    login();
    reloginForm->prepare();
    reloginForm->passwordEdit->setText("bad");
    reloginForm->loginButton->click();
    EXPECT_EQ(lastMessage(), "输入的密码不正确不能登陆！");
    EXPECT_TRUE(reloginForm->passwordEdit->text().isEmpty());
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    reloginForm->prepare();
    reloginForm->operatorCombo->setCurrentIndex(1);
    deleteOperator(data->db(), "小李");
    reloginForm->loginButton->click();
    EXPECT_EQ(lastMessage(), "查无此人！");
    EXPECT_EQ(reloginForm->operatorCombo->currentIndex(), -1);
    EXPECT_EQ(currentOperator(), "超级用户");
}

TEST_F(Shell, EnterMovesOnAndNeverSubmits)
{
    login();
    changemmForm->prepare("超级用户");
    changemmForm->show();
    QApplication::setActiveWindow(changemmForm);
    changemmForm->oldPasswordEdit->setFocus();
    QTest::keyClicks(changemmForm->oldPasswordEdit, "9627");
    QTest::keyClick(changemmForm->oldPasswordEdit, Qt::Key_Return);
    EXPECT_TRUE(changemmForm->newPasswordEdit->hasFocus());
    QTest::keyClicks(changemmForm->newPasswordEdit, "abcd");
    QTest::keyClick(changemmForm->newPasswordEdit, Qt::Key_Enter);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(changemmForm->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), changemmForm->okButton);
    EXPECT_EQ(checkLogin(data->db(), "超级用户", "9627"), LoginResult::Ok);
    // The focused box takes the focus colours.
    EXPECT_TRUE(changemmForm->newPasswordEdit->styleSheet().contains("rgb(0,255,255)"));
    EXPECT_TRUE(changemmForm->oldPasswordEdit->styleSheet().isEmpty());
    changemmForm->okButton->click();
    EXPECT_FALSE(changemmForm->isVisible());
    EXPECT_EQ(checkLogin(data->db(), "超级用户", "abcd"), LoginResult::Ok);
}

TEST_F(Shell, ChangePasswordRefusalsKeepTheWindowOpen)
{
    login();
    changemmForm->prepare("超级用户");
    changemmForm->show();
    changemmForm->oldPasswordEdit->setText("wrong");
    changemmForm->newPasswordEdit->setText("new");
    changemmForm->okButton->click();
    EXPECT_EQ(lastMessage(), "原密码不正确无法更改！");
    EXPECT_TRUE(changemmForm->oldPasswordEdit->text().isEmpty());
    EXPECT_TRUE(changemmForm->isVisible());
}

TEST_F(Shell, RightsWindowAddsTogglesAndDeletesOperators)
{
    login();
    scripts["gzrysingleForm"] = [](QDialog* d) {
        auto* f = static_cast<TgzrysingleForm*>(d);
        f->operatorEdit->setText(" 小李 ");
        f->passwordEdit->setText("1");
        f->repeatEdit->setText("2");
        f->okButton->click();  // refused: passwords differ
        f->passwordEdit->setText("1");
        f->repeatEdit->setText("1");
        f->okButton->click();
        return f->result();
    };
    scripts["czszForm"] = [this](QDialog* d) {
        auto* f = static_cast<TczszForm*>(d);
        EXPECT_EQ(f->operatorsGrid->dataSet()->recordCount(), 0);
        f->addButton->click();
        EXPECT_EQ(f->operatorsGrid->dataSet()->recordCount(), 1);
        EXPECT_EQ(f->rightsGrid->dataSet()->recordCount(), 10);
        EXPECT_TRUE(f->rightsGrid->isColumnHidden(0));
        // Clicking the right column of the fifth row ticks 系统设置.
        f->rightsGrid->dataSet()->setRecNo(4);
        f->rightClicked("系统设置");
        f->rightClicked("操作权限");
        EXPECT_EQ(f->rightsGrid->dataSet()->text("系统功能名称"), "系统设置");
        EXPECT_TRUE(f->rightsGrid->dataSet()->toBool("操作权限"));
        EXPECT_TRUE(operatorHasRight(data->db(), "小李", "系统设置"));
        answers = {false};
        f->deleteClicked();
        EXPECT_EQ(f->operatorsGrid->dataSet()->recordCount(), 1);
        f->deleteClicked();  // OK: the last operator goes and the window closes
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
    EXPECT_EQ(mainForm->statusLabels[2]->text(), " 本软件使用单位：星光美发");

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
    LoginForm->closeButton->click();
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

TEST_F(Shell, WithoutABrowserTheManualIsShownInTheProgram)
{
    login();
    const QString path = exeDir() + "readme.htm";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<html><body><h1>收银键盘</h1><p>F2 增加消费</p></body></html>");
    f.close();
    QList<QUrl> asked;
    bool browserOpens = false;
    ui::setDocumentOpener([&](const QUrl& u) {
        asked << u;
        return browserOpens;
    });
    QString shown;
    scripts["czscForm"] = [&](QDialog* d) {
        auto* w = static_cast<TczscForm*>(d);
        EXPECT_EQ(d->windowTitle(), "操作手册");
        shown = w->browser->toPlainText();
        w->closeButton->click();
        return d->result();
    };
    mainForm->ManualClick();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QUrl::fromLocalFile(path));
    EXPECT_TRUE(shown.contains("收银键盘") && shown.contains("F2 增加消费")) << shown.toStdString();
    EXPECT_TRUE(messages.isEmpty());
    // A browser that takes it: nothing else opens.
    browserOpens = true;
    dialogsShown.clear();
    mainForm->ManualClick();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(dialogsShown.isEmpty());
    ui::setDocumentOpener({});
}

TEST(StartUp, AWrongDatabasePasswordStopsWithTheError)
{
    QV_FILE_ONLY();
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
    EXPECT_EQ(shown[0].text, "无法打开数据库文件：" + databasePath() +
                                 "\n该文件不是本系统的数据库，或者它的数据库密码与本机的设置不同。\nfile is encrypted or is not a database");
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
    const QList<QLineEdit*> boxes{LoginForm->passwordEdit, reloginForm->passwordEdit, changemmForm->oldPasswordEdit, changemmForm->newPasswordEdit,
                                  gzrysingleForm->passwordEdit, gzrysingleForm->repeatEdit};
    for (QLineEdit* e : boxes) {
        e->setText("9627");
        EXPECT_EQ(e->displayText(), "****") << e->window()->windowTitle().toStdString();
    }
    // The focus colours replace the box's style sheet; the stars stay.
    changemmForm->show();
    QApplication::setActiveWindow(changemmForm);
    changemmForm->newPasswordEdit->setFocus();
    ASSERT_FALSE(changemmForm->newPasswordEdit->styleSheet().isEmpty());
    EXPECT_EQ(changemmForm->newPasswordEdit->displayText(), "****");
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
        qv::DataSet* rights = f->rightsGrid->dataSet();
        auto cell = [](DataGrid* g, int row, int col) { return g->visualRect(g->model()->index(row, col)).center(); };
        EXPECT_EQ(rights->text("操作人员"), "小李");
        // The keyboard moves the operator list only; the rights stay those of the clicked operator.
        f->operatorsGrid->setFocus();
        QTest::keyClick(f->operatorsGrid, Qt::Key_Down);
        EXPECT_EQ(f->operatorsGrid->dataSet()->text("操作人员"), "小王");
        EXPECT_EQ(rights->text("操作人员"), "小李");
        QTest::mouseClick(f->operatorsGrid->viewport(), Qt::LeftButton, {}, cell(f->operatorsGrid, 1, 0));
        EXPECT_EQ(rights->text("操作人员"), "小王");
        // A click on the function name changes nothing; one on the check box inverts and writes it.
        QTest::mouseClick(f->rightsGrid->viewport(), Qt::LeftButton, {}, cell(f->rightsGrid, 2, 1));
        EXPECT_FALSE(operatorHasRight(data->db(), "小王", "事件提醒"));
        QTest::mouseClick(f->rightsGrid->viewport(), Qt::LeftButton, {}, cell(f->rightsGrid, 2, 2));
        EXPECT_TRUE(operatorHasRight(data->db(), "小王", "事件提醒"));
        EXPECT_FALSE(operatorHasRight(data->db(), "小李", "事件提醒"));
        // Keys on the check box column do not edit it.
        f->rightsGrid->setFocus();
        QTest::keyClick(f->rightsGrid, Qt::Key_Space);
        QTest::keyClick(f->rightsGrid, Qt::Key_F2);
        EXPECT_TRUE(operatorHasRight(data->db(), "小王", "事件提醒"));
        QTest::mouseClick(f->rightsGrid->viewport(), Qt::LeftButton, {}, cell(f->rightsGrid, 2, 2));
        EXPECT_FALSE(operatorHasRight(data->db(), "小王", "事件提醒"));
        f->reject();  // the close box
        return f->result();
    };
    mainForm->RightsClick();
    EXPECT_EQ(dialogsShown, QStringList{"czszForm"});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(OstrelDMForm->ADOQ_czqx.isOpen());
}

namespace {
// The last message is the refusal: its text, the standard title, the error icon; the focus is on
// the field the cashier has to correct.
void expectRefusal(QList<ui::MessageRecord>& messages, const QString& text, QWidget* focused)
{
    ASSERT_EQ(messages.size(), 1) << text.toStdString();
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].title, "提示信息");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(QApplication::focusWidget(), focused) << text.toStdString();
    messages.clear();
}

void activate(QWidget* w, QWidget* focusFirst)
{
    w->show();
    QApplication::setActiveWindow(w);
    focusFirst->setFocus();  // somewhere else than the field the refusal must focus
}
} // namespace

TEST_F(Shell, LoginRefusalsEmptyAndFocusTheirField)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    LoginForm->FormCreate();
    activate(LoginForm, LoginForm->closeButton);
    LoginForm->passwordEdit->setText("9628");
    LoginForm->loginButton->click();
    expectRefusal(messages, "您输入的密码不对，不能登陆！", LoginForm->passwordEdit);
    EXPECT_TRUE(LoginForm->passwordEdit->text().isEmpty());

    LoginForm->operatorCombo->setCurrentIndex(1);
    deleteOperator(data->db(), "小李");
    LoginForm->closeButton->setFocus();
    LoginForm->passwordEdit->setText("1");
    LoginForm->loginButton->click();
    expectRefusal(messages, "查无此人！", LoginForm->operatorCombo);
    EXPECT_EQ(LoginForm->operatorCombo->currentText(), "超级用户");
    EXPECT_EQ(currentOperator(), "超级用户");
    EXPECT_FALSE(mainForm->isVisible());
    LoginForm->hide();
}

TEST_F(Shell, ChangePasswordRefusalsFocusTheirFieldAndCancelChangesNothing)
{
    login();
    changemmForm->prepare("超级用户");
    activate(changemmForm, changemmForm->cancelButton);
    changemmForm->oldPasswordEdit->setText("9627");
    changemmForm->newPasswordEdit->setText("   ");
    changemmForm->okButton->click();
    expectRefusal(messages, "操作密码不能为空！", changemmForm->newPasswordEdit);
    EXPECT_EQ(changemmForm->oldPasswordEdit->text(), "9627");

    changemmForm->oldPasswordEdit->setText("9627 ");  // the old password is compared as typed
    changemmForm->newPasswordEdit->setText("abc");
    changemmForm->cancelButton->setFocus();
    changemmForm->okButton->click();
    expectRefusal(messages, "原密码不正确无法更改！", changemmForm->oldPasswordEdit);
    EXPECT_TRUE(changemmForm->oldPasswordEdit->text().isEmpty());
    EXPECT_TRUE(changemmForm->isVisible());

    changemmForm->oldPasswordEdit->setText("9627");
    changemmForm->cancelButton->click();  // 取消
    EXPECT_FALSE(changemmForm->isVisible());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(checkLogin(data->db(), "超级用户", "9627"), LoginResult::Ok);
}

TEST_F(Shell, ReloginRefusalsFocusTheirFieldAndKeepTheOperator)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    login();
    reloginForm->prepare();
    activate(reloginForm, reloginForm->cancelButton);
    reloginForm->operatorCombo->setCurrentIndex(1);
    reloginForm->passwordEdit->setText("2");
    reloginForm->loginButton->click();
    expectRefusal(messages, "输入的密码不正确不能登陆！", reloginForm->passwordEdit);
    EXPECT_TRUE(reloginForm->passwordEdit->text().isEmpty());

    deleteOperator(data->db(), "小李");
    reloginForm->cancelButton->setFocus();
    reloginForm->passwordEdit->setText("1");
    reloginForm->loginButton->click();
    expectRefusal(messages, "查无此人！", reloginForm->operatorCombo);
    EXPECT_EQ(reloginForm->operatorCombo->currentIndex(), -1);
    EXPECT_TRUE(reloginForm->isVisible());
    EXPECT_EQ(currentOperator(), "超级用户");
    EXPECT_EQ(mainForm->statusLabels[1]->text(), " 操作人员：超级用户");
    reloginForm->hide();
}

TEST_F(Shell, AddOperatorRefusalsEmptyWhatTheyShouldAndFocusTheirField)
{
    struct Case {
        const char* name;
        const char* pass;
        const char* repeat;
        const char* message;
        int focus;  // 0 name box, 1 password box
        QStringList boxesAfter;
    };
    const Case cases[] = {
        {"  ", "1", "1", "操作人员不能为空！", 0, {"  ", "1", "1"}},
        {"小李", " ", " ", "操作密码不能为空！", 1, {"小李", " ", " "}},
        {" 超级用户 ", "1", "1", "请输入不同的操作人员！", 0, {"", "", ""}},
        {"小李", "1", "2", "两次密码不同,请重新输入！", 1, {"小李", "", ""}},
    };
    TgzrysingleForm* f = gzrysingleForm;
    for (const Case& c : cases) {
        f->prepare();
        activate(f, f->cancelButton);
        f->operatorEdit->setText(QString::fromUtf8(c.name));
        f->passwordEdit->setText(QString::fromUtf8(c.pass));
        f->repeatEdit->setText(QString::fromUtf8(c.repeat));
        f->okButton->click();
        expectRefusal(messages, QString::fromUtf8(c.message), c.focus == 0 ? f->operatorEdit : f->passwordEdit);
        EXPECT_EQ(QStringList({f->operatorEdit->text(), f->passwordEdit->text(), f->repeatEdit->text()}), c.boxesAfter) << c.message;
        EXPECT_TRUE(f->isVisible()) << c.message;
    }
    f->hide();
    EXPECT_EQ(operatorNames(data->db()), QStringList{"超级用户"});
    EXPECT_EQ(data->db().scalar("select count(*) from [工作人员操作权限]").toInt(), 0);
}

TEST_F(Shell, TheSuperUserCannotBeDeletedFromTheRightsWindow)
{
    login();
    bool shownOpen = false;
    scripts["czszForm"] = [&](QDialog* d) {
        auto* f = static_cast<TczszForm*>(d);
        EXPECT_EQ(f->operatorsGrid->dataSet()->recordCount(), 0);
        EXPECT_EQ(f->rightsGrid->dataSet()->recordCount(), 0);
        f->deleteClicked();  // nothing to delete: no question, the window stays
        f->rightClicked("操作权限");
        shownOpen = f->isVisible();
        f->reject();
        return f->result();
    };
    mainForm->RightsClick();
    EXPECT_TRUE(shownOpen);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(operatorNames(data->db()), QStringList{"超级用户"});
}

TEST_F(Shell, DeletingTheLastOperatorClosesTheRightsWindow)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    login();
    bool openBefore = false, openAfter = true;
    scripts["czszForm"] = [&](QDialog* d) {
        auto* f = static_cast<TczszForm*>(d);
        openBefore = f->isVisible();
        f->deleteClicked();
        openAfter = f->isVisible();
        return f->result();
    };
    mainForm->RightsClick();
    EXPECT_TRUE(openBefore);
    EXPECT_FALSE(openAfter);
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    EXPECT_EQ(operatorNames(data->db()), QStringList{"超级用户"});
    EXPECT_FALSE(OstrelDMForm->ADODS_gzry.isOpen());
    EXPECT_FALSE(OstrelDMForm->ADOQ_czqx.isOpen());
}

TEST_F(Shell, EveryWayOutAsksTheSameAndCancelKeepsTheSession)
{
    login();
    QAction* toolbarExit = nullptr;
    for (QAction* a : mainForm->findChild<QToolBar*>("ToolBar1")->actions())
        if (a->text() == "退出系统") toolbarExit = a;
    QAction* menuExit = nullptr;
    for (QAction* a : mainForm->menuBar()->actions())
        if (a->text() == "退出系统") menuExit = a;
    ASSERT_TRUE(toolbarExit && menuExit);
    mainForm->switchMode(2);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"close box", [] { mainForm->close(); }},
        {"menu", [menuExit] { menuExit->trigger(); }},
        {"toolbar", [toolbarExit] { toolbarExit->trigger(); }},
    };
    for (const auto& [way, leave] : ways) {
        answers = {false};
        leave();
        ASSERT_EQ(messages.size(), 1) << way;
        EXPECT_EQ(messages[0].text, "您确定退出本系统吗？") << way;
        EXPECT_EQ(messages[0].title, "提示信息") << way;
        EXPECT_EQ(messages[0].icon, MessageIcon::Question) << way;
        messages.clear();
        EXPECT_TRUE(mainForm->isVisible()) << way;
        EXPECT_TRUE(data->db().isOpen()) << way;
        EXPECT_EQ(currentOperator(), "超级用户") << way;
        EXPECT_EQ(mainForm->currentPage(), 1) << way;
    }
    EXPECT_FALSE(QDir(installSettings().exitCopyFolder).exists());
}

TEST_F(Shell, AnExitCopyFolderThatCannotBeMadeDoesNotStopTheExit)
{
    login();
    installSettings().exitCopyFolder = "/proc/no-such-place/qvbak/";
    mainForm->requestExit();  // answered OK
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "您确定退出本系统吗？");
    EXPECT_FALSE(data->db().isOpen());
    EXPECT_FALSE(mainForm->isVisible());
    EXPECT_FALSE(LoginForm->isVisible());
}

TEST_F(Shell, ADatabaseErrorShowsTheProviderTextAndStopsTheAction)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    LoginForm->FormCreate();
    login("小李", "1");
    ASSERT_TRUE(mainForm->isVisible());
    data->db().exec("drop table [工作人员操作权限]");
    EXPECT_FALSE(mainForm->switchMode(4));
    ASSERT_EQ(messages.size(), 1);
    // The database's own text, as the file or the server words it.
    const auto missing = [](const QString& table) {
        return test::onServer() ? "relation \"" + table + "\" does not exist" : "no such table: " + table;
    };
    EXPECT_EQ(messages[0].text, missing("工作人员操作权限"));
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(mainForm->mode(), 1);
    EXPECT_EQ(mainForm->currentPage(), 0);
    messages.clear();

    data->db().exec("drop table [用户信息]");
    mainForm->UserInfoClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, missing("用户信息"));
    EXPECT_TRUE(dialogsShown.isEmpty());
}

TEST_F(Shell, ShopInformationOpenedAndClosedUntouchedIsWrittenBackTrimmed)
{
    data->db().exec("update [用户信息] set [用户名称]=' 星光美发 ',[联系地址]='人民路1号  ',[联系电话]=' 12345',[邮政编码]='100000',[Email]=''");
    login();
    QStringList seen;
    scripts["userinfoForm"] = [&](QDialog* d) {
        auto* f = static_cast<TuserinfoForm*>(d);
        for (QLineEdit* e : f->Edit) seen << e->text();
        f->close();
        return f->result();
    };
    mainForm->UserInfoClick();
    EXPECT_EQ(seen, QStringList({" 星光美发 ", "人民路1号  ", " 12345", "100000", ""}));
    QVector<QVector<QVariant>> rows;
    data->db().query("select [用户名称],[联系地址],[联系电话],[邮政编码],[Email] from [用户信息]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 1);
    QStringList stored;
    for (const QVariant& v : rows[0]) stored << v.toString();
    EXPECT_EQ(stored, QStringList({"星光美发", "人民路1号", "12345", "100000", ""}));
    EXPECT_EQ(mainForm->windowTitle(), "Quorvia会员管理系统5.0版     用户名称：星光美发");
    EXPECT_EQ(currentShopName(), "星光美发");
}

namespace {
// A fresh installation in its own folder, started as the program starts.
struct Installation {
    QTemporaryDir dir;
    Installation()
    {
        setExeDir(dir.path());
        QFile conf(InstallSettings::defaultPath());
        if (conf.open(QIODevice::WriteOnly)) conf.write("[security]\nhash_cost=minimum\n");
    }
    ~Installation() { setExeDir(QString()); }
    static void stop()
    {
        ui::destroyAllWindows();
        OstrelDMForm->closeDatabase();
    }
};
} // namespace

TEST(StartUp, WithoutTheIniFileOrItsKeyTheFieldsTakeNoInputMethod)
{
    for (const char* ini : {"", "[rurudazo]\nOther=1\n", "[other]\nInput=pinyin\n"}) {
        Installation inst;
        if (*ini) {
            QFile f(iniPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        QList<ui::MessageRecord> shown;
        ui::setMessageSink([&](const ui::MessageRecord& m) { shown << m; return true; });
        ASSERT_TRUE(ui::startProgram(false)) << ini;
        ui::setMessageSink({});
        EXPECT_TRUE(shown.isEmpty()) << ini;
        EXPECT_TRUE(userinfoForm->Edit[0]->property("inputMethodName").toString().isEmpty()) << ini;
        Installation::stop();
    }
}

TEST(StartUp, ChoosingNoInputMethodStoresAnEmptyNameForTheNextStart)
{
    Installation inst;
    writeInputMethodName(iniPath(), "pinyin");
    ASSERT_TRUE(ui::startProgram(false));
    ASSERT_EQ(userinfoForm->Edit[0]->property("inputMethodName").toString(), "pinyin");
    srfForm->inputMethodCombo->setCurrentIndex(-1);
    srfForm->okButton->click();
    EXPECT_EQ(readInputMethodName(iniPath()), "");
    EXPECT_TRUE(QSettings(iniPath(), QSettings::IniFormat).contains("rurudazo/Input"));
    // The choice waits for the next start.
    EXPECT_EQ(userinfoForm->Edit[0]->property("inputMethodName").toString(), "pinyin");
    Installation::stop();

    ASSERT_TRUE(ui::startProgram(false));
    EXPECT_TRUE(userinfoForm->Edit[0]->property("inputMethodName").toString().isEmpty());
    Installation::stop();
}
