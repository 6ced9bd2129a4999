// The till driven by the keyboard and a scanner alone: every key goes to the widget that has the
// focus, as it would for a cashier, so a focus in the wrong place fails the test.
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "checkout/TgzdForm.h"
#include "checkout/ThythForm.h"
#include "checkout/TxfcsForm.h"
#include "checkout/TxfcssForm.h"
#include "checkout/TtcszForm.h"
#include "checkout/TxjjzForm.h"
#include "checkout/TygtcForm.h"
#include "checkout/TzjhyxfForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/goods_search_panel_ui.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "members/pick_list_ui.h"
#include "reminders/TmrtxForm.h"
#include "reports/TVarnPreview.h"
#include "reports/report_engine_ui.h"
#include "support/pdf_tools.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qv;
using qv::ui::MessageIcon;

namespace {

class Keyboard : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        Database& db = data->db();
        db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                "values('02','银卡',0.9,0.8,0,99999)");
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],"
                "[剩余次数],[自动升级],[联系电话],[联系地址]) values('M1','张三','银卡','','不优惠',0,'可用',200,0,8,0,'139','南街')");
        db.exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
        db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                "('P1','咖啡',9.99,5,0.85,0,'饮料',0),('P2','茶叶',30,10,0,0,'饮料',0),('P21','花茶',20,10,0,0,'饮料',0),"
                "('S1','按摩',50,0,0,10,'服务类',1),('S2','足浴',80,0,0,0,'服务类',0)");
        db.exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) values"
                "('M1','S1','按摩',250,5,'2024-01-01 10:00:00'),('M1','S2','足浴',240,3,'2024-02-01 10:00:00')");
        db.exec("insert into [员工信息] ([员工姓名]) values('小王')");
        scripts["VarnPreview"] = [this](QDialog* d) {
            receipts << data->db().scalar("select max([消费编号]) from [会员消费]").toString();
            receipt = static_cast<TVarnPreview*>(d)->report();
            return int(QDialog::Accepted);
        };
        login();
        QApplication::setActiveWindow(mainForm);
    }

    // A key to whatever has the focus, as a keyboard sends it.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w) << "no widget has the focus";
        QTest::keyClick(w, k, m);
    }
    // ASCII typed or scanned into the focused widget.
    static void type(const char* text)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w) << "no widget has the focus";
        QTest::keyClicks(w, QString::fromLatin1(text));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }

    // A dialog's script: the dialog becomes the active window (as the window manager makes it),
    // then the body runs; when it has closed, the window under it is active again.
    void onDialog(const QString& name, std::function<void(QDialog*)> body)
    {
        scripts[name] = [body](QDialog* d) {
            QWidget* under = QApplication::activeWindow();
            QApplication::setActiveWindow(d);
            body(d);
            const int r = d->result();
            d->hide();
            if (under) QApplication::setActiveWindow(under);
            return r;
        };
    }
    // The card scanned into the front's card box (it has the focus) and Enter.
    void scanCard(const char* card)
    {
        ASSERT_EQ(focus(), cashierFront->cardEdit);
        type(card);
        key(Qt::Key_Return);
    }

    QVariant value(const QString& sql) { return data->db().scalar(sql); }
    // The text of the last receipt shown, as its PDF holds it.
    QString receiptText()
    {
        const QString path = dir.filePath("receipt.pdf");
        QString error;
        EXPECT_TRUE(report::writePdf(receipt, path, &error)) << error.toStdString();
        return test::pdfText(path);
    }
    QStringList receipts;
    report::Report receipt;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Keyboard, LoginStartsInThePasswordBoxAndTheFrontInTheCardBox)
{
    // A second login window as start-up shows it: the focus waits in the password box.
    mainForm->hide();
    LoginForm->FormCreate();
    LoginForm->show();
    QApplication::setActiveWindow(LoginForm);
    EXPECT_EQ(focus(), LoginForm->passwordEdit);
    type("9627");
    key(Qt::Key_Return);  // 用户登陆 is the default button
    mrtxForm->finishNow();
    EXPECT_FALSE(LoginForm->isVisible());
    EXPECT_TRUE(mainForm->isVisible());
    EXPECT_EQ(mainForm->focusWidget(), cashierFront->cardEdit);

    // A lookup leaves the focus in the box with the card selected: the next scan replaces it.
    QApplication::setActiveWindow(mainForm);
    scanCard("M1");
    EXPECT_EQ(cashierFront->nameLabel->text(), "张三");
    EXPECT_EQ(focus(), cashierFront->cardEdit);
    EXPECT_EQ(cashierFront->cardEdit->selectedText(), "M1");
    type("M9");
    key(Qt::Key_Return);
    EXPECT_EQ(lastMessage(), "会员卡号不存在！");
    EXPECT_EQ(cashierFront->cardEdit->text(), "M9");
    EXPECT_EQ(focus(), cashierFront->cardEdit);

    // A name searched with 查询 by keyboard: the list takes the focus, Enter takes the member and
    // the focus comes back to the card box.
    cashierFront->cardEdit->clear();
    test::typeText(cashierFront->cardEdit, QStringLiteral("张"));
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), cashierFront->searchButton);
    key(Qt::Key_Return);  // Enter presses the focused button
    ASSERT_TRUE(cashierFront->selectionList->isVisible());
    EXPECT_EQ(focus(), cashierFront->selectionList->grid);
    key(Qt::Key_Return);
    EXPECT_FALSE(cashierFront->selectionList->isVisible());
    EXPECT_EQ(focus(), cashierFront->cardEdit);
}

TEST_F(Keyboard, ASaleByScannerAndKeysPaidInCash)
{
    scanCard("M1");
    onDialog("zjhyxfForm", [this](QDialog* d) {
        TzjhyxfForm* w = zjhyxfForm;
        EXPECT_EQ(focus(), w->goodsEdit);
        // A scanned code adds its goods with quantity 1 at once.
        type("P2");
        key(Qt::Key_Return);
        EXPECT_FALSE(w->searchPanel->isVisible());
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 1);
        EXPECT_EQ(w->totalLabel->text(), "24元");
        EXPECT_EQ(focus(), w->goodsEdit);
        // A name opens the list on its first row; Tab to the quantity, 3, Enter takes it.
        test::typeText(w->goodsEdit, QStringLiteral("咖啡"));
        EXPECT_EQ(w->goodsEdit->text(), "咖啡");  // the scanned code was selected and replaced
        key(Qt::Key_Return);
        ASSERT_TRUE(w->searchPanel->isVisible());
        EXPECT_EQ(focus(), w->searchGrid);
        EXPECT_EQ(OstrelDMForm->ADODS_spxx1.text("商品编号"), "P1");
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), w->quantityEdit);
        type("3");
        key(Qt::Key_Return);
        EXPECT_FALSE(w->searchPanel->isVisible());
        EXPECT_EQ(w->totalLabel->text(), "49.47元");
        // Cash by its key, paid by F9; the cash window takes the tendered amount and Enter.
        key(Qt::Key_2, Qt::AltModifier);
        EXPECT_TRUE(w->cashRadio->isChecked());
        EXPECT_EQ(focus(), w->cashRadio);
        onDialog("xjjzForm", [this](QDialog*) {
            EXPECT_EQ(focus(), xjjzForm->paidEdit);
            type("40");
            key(Qt::Key_Return);
            EXPECT_EQ(lastMessage(), "付款金额小于应付金额，请重新输入！");
            EXPECT_TRUE(xjjzForm->isVisible());
            EXPECT_EQ(focus(), xjjzForm->paidEdit);
            key(Qt::Key_A, Qt::ControlModifier);
            type("100");
            EXPECT_EQ(xjjzForm->changeEdit->text(), "50.53");
            key(Qt::Key_Return);
        });
        key(Qt::Key_F9);
        EXPECT_FALSE(d->isVisible());
    });
    key(Qt::Key_F2);
    EXPECT_EQ(receipts, QStringList{"20240506001"});
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "现金");
    EXPECT_DOUBLE_EQ(value("select [现金] from [会员消费]").toDouble(), 49.47);
    EXPECT_EQ(value("select count(*) from [消费商品]").toInt(), 2);
    EXPECT_DOUBLE_EQ(value("select [数量] from [消费商品] where [商品编号]='P2'").toDouble(), 1);
    EXPECT_EQ(focus(), cashierFront->cardEdit);
    // The receipt says what was paid, what came back and what is left on the card.
    const QString text = receiptText();
    for (const char* s : {"单号：20240506001", "茶叶", "24.00", "咖啡", "8.49", "25.47", "49.47", "付款方式：现金", "实收：100.00",
                          "找零：50.53", "卡内余额：200.00", "操作员：超级用户"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("积分"));  // points are off
}

TEST_F(Keyboard, ArrowKeysChooseThePaymentAndEnterInAFieldNeverSettles)
{
    scanCard("M1");
    onDialog("zjhyxfForm", [this](QDialog* d) {
        TzjhyxfForm* w = zjhyxfForm;
        type("P2");
        key(Qt::Key_Return);
        // Into the payment buttons by Tab: the checked one takes the focus, arrows move the choice.
        w->noteEdit->setFocus();
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), w->cardRadio);
        key(Qt::Key_Right);
        EXPECT_TRUE(w->cashRadio->isChecked());
        key(Qt::Key_Right);
        EXPECT_TRUE(w->creditRadio->isChecked());
        // Enter in the note or the amount does not settle.
        w->noteEdit->setFocus();
        key(Qt::Key_Return);
        w->amountEdit->setFocus();
        key(Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(value("select count(*) from [会员消费]").toInt(), 0);
        key(Qt::Key_F9);
    });
    key(Qt::Key_F2);
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "信用卡");
    EXPECT_DOUBLE_EQ(value("select [信用卡] from [会员消费]").toDouble(), 24);
}

TEST_F(Keyboard, ACodeAddsAtOnceOnlyWhenOneItemHasItExactly)
{
    // Two items under one code: neither is taken at once.
    data->db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
                    "values('D1','甲',5,1,0,0,'饮料',0),('D1','乙',6,1,0,0,'饮料',0)");
    scanCard("M1");
    struct Case {
        const char* typed;
        bool addedAtOnce;
        const char* firstRow;  // the list's first row when the list opens
    };
    const Case cases[] = {{"P2", true, ""}, {" P2 ", true, ""}, {"P", false, "P1"}, {"D1", false, "D1"}, {"X9", false, ""}};
    onDialog("zjhyxfForm", [&](QDialog*) {
        TzjhyxfForm* w = zjhyxfForm;
        for (const Case& c : cases) {
            const int before = OstrelDMForm->ADODS_tmpxfsp.recordCount();
            w->goodsEdit->setFocus();
            w->goodsEdit->selectAll();
            type(c.typed);
            key(Qt::Key_Return);
            EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), before + (c.addedAtOnce ? 1 : 0)) << c.typed;
            EXPECT_EQ(w->searchPanel->isVisible(), !c.addedAtOnce) << c.typed;
            if (!c.addedAtOnce) {
                EXPECT_EQ(focus(), w->searchGrid) << c.typed;
                const DataSet& goods = OstrelDMForm->ADODS_spxx1;
                EXPECT_EQ(goods.isEmpty() ? QString() : goods.text("商品编号"), QString(c.firstRow)) << c.typed;
                // Enter on an empty list adds nothing; Esc closes the list alone.
                if (goods.isEmpty()) {
                    key(Qt::Key_Return);
                    EXPECT_TRUE(w->searchPanel->isVisible());
                }
                key(Qt::Key_Escape);
                EXPECT_FALSE(w->searchPanel->isVisible()) << c.typed;
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(focus(), w->goodsEdit);
            }
        }
        w->reject();
    });
    key(Qt::Key_F2);
    EXPECT_EQ(value("select count(*) from [会员消费]").toInt(), 0);
}

TEST_F(Keyboard, AScannedServiceWithACommissionStillOpensItsSplitAndItIsDoneByKeys)
{
    scanCard("M1");
    onDialog("zjhyxfForm", [this](QDialog*) {
        // Enter on the employee: his share (the whole pool proposed), Enter to 确定 and Enter;
        // F9 confirms the split.
        onDialog("ygtcForm", [this](QDialog* d) {
            EXPECT_EQ(focus(), ygtcForm->employeesGrid);
            onDialog("tcszForm", [](QDialog*) {
                EXPECT_EQ(focus(), tcszForm->shareEdit);
                key(Qt::Key_Return);
                EXPECT_EQ(focus(), tcszForm->okButton);
                key(Qt::Key_Return);
            });
            key(Qt::Key_Return);
            EXPECT_EQ(OstrelDMForm->ADODS_tmptc.recordCount(), 1);
            key(Qt::Key_F9);
            EXPECT_FALSE(d->isVisible());
        });
        type("S1");
        key(Qt::Key_Return);
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfsp.recordCount(), 1);
        EXPECT_EQ(zjhyxfForm->totalLabel->text(), "45元");
        key(Qt::Key_F9);
    });
    key(Qt::Key_F2);
    EXPECT_EQ(dialogsShown.count("ygtcForm"), 1);
    EXPECT_EQ(value("select count(*) from [员工提成]").toInt(), 1);
    EXPECT_EQ(value("select [员工姓名] from [员工提成]").toString(), "小王");
}

TEST_F(Keyboard, EscClosesTheBillWithoutSavingAndAsksWhenItHasLines)
{
    scanCard("M1");
    // An empty bill closes at once.
    onDialog("zjhyxfForm", [](QDialog* d) {
        key(Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    key(Qt::Key_F2);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(focus(), cashierFront->cardEdit);

    onDialog("zjhyxfForm", [this](QDialog* d) {
        type("P2");
        key(Qt::Key_Return);
        answers << false;
        key(Qt::Key_Escape);
        EXPECT_EQ(lastMessage(), "本单尚未结帐，确定放弃本单吗？");
        EXPECT_EQ(messages.last().icon, MessageIcon::Question);
        EXPECT_TRUE(d->isVisible());
        key(Qt::Key_Escape);  // answered OK
        EXPECT_FALSE(d->isVisible());
    });
    key(Qt::Key_F2);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(value("select count(*) from [会员消费]").toInt(), 0);
    EXPECT_EQ(focus(), cashierFront->cardEdit);
}

TEST_F(Keyboard, ACountUseByKeys)
{
    scanCard("M1");
    int splits = 0;
    scripts["ygtcForm"] = [&](QDialog* d) {
        ++splits;
        return int(d->result());
    };
    onDialog("xfcsForm", [&](QDialog* d) {
        EXPECT_EQ(focus(), xfcsForm->servicesGrid);
        // Enter on a row is its per-service window: 2 uses, Enter to 确定, Enter presses it.
        onDialog("xfcssForm", [](QDialog* s) {
            EXPECT_EQ(focus(), xfcssForm->usesEdit);
            type("2");
            key(Qt::Key_Return);
            EXPECT_EQ(focus(), xfcssForm->okButton);
            key(Qt::Key_Return);
            EXPECT_FALSE(s->isVisible());
        });
        key(Qt::Key_Return);
        EXPECT_EQ(splits, 1);  // 按摩 has a commission pool
        EXPECT_EQ(focus(), xfcsForm->servicesGrid);
        // Down to the second service; 1 use as preset.
        key(Qt::Key_Down);
        onDialog("xfcssForm", [](QDialog*) {
            key(Qt::Key_Return);
            key(Qt::Key_Return);
        });
        key(Qt::Key_Return);
        // Esc asks now that services are ticked; Cancel keeps the window.
        answers << false;
        key(Qt::Key_Escape);
        EXPECT_EQ(lastMessage(), "本次计次消费尚未确定，确定放弃吗？");
        EXPECT_TRUE(d->isVisible());
        key(Qt::Key_F9);
        EXPECT_FALSE(d->isVisible());
    });
    key(Qt::Key_F3);
    EXPECT_EQ(value("select [消费次数] from [会员消费]").toInt(), 3);
    EXPECT_EQ(value("select [可用次数] from [会员计次充值] where [服务编号]='S1'").toInt(), 3);
    EXPECT_EQ(value("select [可用次数] from [会员计次充值] where [服务编号]='S2'").toInt(), 2);
    EXPECT_EQ(cashierFront->remainingLabel->text(), "5次");
    EXPECT_EQ(focus(), cashierFront->cardEdit);
}

TEST_F(Keyboard, AReturnByKeys)
{
    scanCard("M1");
    onDialog("hythForm", [this](QDialog* d) {
        ThythForm* w = hythForm;
        EXPECT_EQ(focus(), w->lines->goodsEdit);
        type("P2");
        key(Qt::Key_Return);
        EXPECT_EQ(w->lines->totalLabel->text(), "24元");
        // A second line by its name, taken from the list with Enter.
        test::typeText(w->lines->goodsEdit, QStringLiteral("花茶"));
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->lines->searchGrid);
        key(Qt::Key_Return);
        EXPECT_EQ(w->lines->totalLabel->text(), "40元");
        answers << false;
        key(Qt::Key_Escape);
        EXPECT_EQ(lastMessage(), "本单退货尚未确定，确定放弃本单吗？");
        EXPECT_TRUE(d->isVisible());
        key(Qt::Key_F9);
        EXPECT_FALSE(d->isVisible());
    });
    key(Qt::Key_F4);
    EXPECT_DOUBLE_EQ(value("select [消费金额] from [会员消费]").toDouble(), -40);
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P2'").toDouble(), 11);
    EXPECT_EQ(cashierFront->balanceLabel->text(), "240元");
    EXPECT_EQ(focus(), cashierFront->cardEdit);
}

TEST_F(Keyboard, AHangBillIsHungAndTakenBackByKeys)
{
    scanCard("M1");
    onDialog("zjhyxfForm", [this](QDialog*) {
        type("P2");
        key(Qt::Key_Return);
        key(Qt::Key_5, Qt::AltModifier);
        EXPECT_TRUE(zjhyxfForm->hangRadio->isChecked());
        // The hang-bill window: Enter moves through its fields to 确定挂单 and presses it.
        onDialog("gzdForm", [](QDialog* g) {
            EXPECT_EQ(focus(), gzdForm->nameEdit);
            for (int i = 0; i < 4; ++i) key(Qt::Key_Return);
            EXPECT_EQ(focus(), gzdForm->okButton);
            key(Qt::Key_Return);
            EXPECT_FALSE(g->isVisible());
        });
        key(Qt::Key_F9);
    });
    key(Qt::Key_F2);
    ASSERT_EQ(value("select [结帐状态] from [会员消费]").toString(), "挂单");
    EXPECT_EQ(receipts.size(), 1);
    const QString text = receiptText();
    EXPECT_TRUE(text.contains("付款方式：挂单（未结帐）")) << text.toStdString();
    EXPECT_TRUE(text.contains("挂单时间：2024-05-06 09:30"));
    EXPECT_FALSE(text.contains("结账时间"));

    // F5: the hang-bill list with the focus on its row; Enter takes the bill back, F9 pays it
    // from the card.
    key(Qt::Key_F5);
    EXPECT_EQ(cashierFront->detailsTab->currentIndex(), 4);
    EXPECT_EQ(focus(), cashierFront->hangBillsGrid);
    onDialog("zjhyxfForm", [](QDialog* d) {
        EXPECT_EQ(zjhyxfForm->mode(), TzjhyxfForm::Mode::HangTaken);
        EXPECT_FALSE(zjhyxfForm->hangRadio->isEnabled());
        key(Qt::Key_5, Qt::AltModifier);  // hanging again is not offered
        EXPECT_TRUE(zjhyxfForm->cardRadio->isChecked());
        key(Qt::Key_F9);
        EXPECT_FALSE(d->isVisible());
    });
    key(Qt::Key_Return);
    EXPECT_EQ(value("select [结帐状态] from [会员消费]").toString(), "已结帐");
    EXPECT_EQ(value("select count(*) from [挂帐单]").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 176);
    EXPECT_EQ(focus(), cashierFront->cardEdit);
    // F5 twice with an empty list: nothing opens, the card box comes back.
    key(Qt::Key_F5);
    key(Qt::Key_F5);
    EXPECT_EQ(dialogsShown.count("zjhyxfForm"), 2);
    EXPECT_EQ(focus(), cashierFront->cardEdit);
}

TEST_F(Keyboard, TheKeysStandOnTheButtonsAndTheMenu)
{
    struct Case {
        QWidget* widget;
        const char* key;
    };
    const Case cases[] = {{cashierFront->addBillButton, "F2"},   {cashierFront->countBillButton, "F3"},
                          {cashierFront->returnButton, "F4"},    {cashierFront->takeHangBillButton, "F5"},
                          {zjhyxfForm->okButton, "F9"},          {zjhyxfForm->closeButton, "Esc"},
                          {zjhyxfForm->cashRadio, "Alt+2"},      {hythForm->okButton, "F9"},
                          {xfcsForm->okButton, "F9"}};
    for (const Case& c : cases) EXPECT_TRUE(c.widget->toolTip().contains(c.key)) << c.widget->toolTip().toStdString();
    EXPECT_EQ(cashierFront->addBillAction->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(cashierFront->countBillAction->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(cashierFront->returnAction->shortcut(), QKeySequence(Qt::Key_F4));
    // The confirming button of a dialog is its default.
    for (QPushButton* b : {xjjzForm->okButton, gzdForm->okButton, xfcsForm->okButton, xfcssForm->okButton})
        EXPECT_TRUE(b->isDefault()) << b->window()->objectName().toStdString();
}

TEST_F(Keyboard, EnterOnAFocusedButtonOfTheMainWindowPressesIt)
{
    scanCard("M1");
    cashierFront->clearButton->setFocus();
    key(Qt::Key_Return);
    EXPECT_TRUE(cashierFront->cardLabel->text().isEmpty());
    EXPECT_EQ(focus(), cashierFront->cardEdit);
}
