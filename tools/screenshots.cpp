// Starts the program on a fresh database offscreen, logs in as the super user and writes PNGs
// of the login window and of every page of the main window.
//   quorvia_screenshots [output folder]   (default: ./screenshots)
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/startup.h"
#include "checkout/ThythForm.h"
#include "checkout/TxfcsForm.h"
#include "checkout/TxfcssForm.h"
#include "checkout/TxfdreportForm.h"
#include "checkout/TxjjzForm.h"
#include "checkout/TzjhyxfForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/goods_search_panel_ui.h"
#include "data/clock.h"
#include "data/OstrelDM.h"
#include "members/card_services_ui.h"
#include "reports/ThyqktjForm.h"
#include "reports/ThyxftjForm.h"
#include "reports/TtjbbForm.h"
#include "reports/stats_dialog_ui.h"
#include "widgets/dialog_runner.h"
#include "widgets/edits.h"
#include "widgets/messages.h"

#include "app/QvApplication_ui.h"
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

// Runs several rounds because handling one event, such as a layout change, can queue others, such
// as a repaint. It does not wait for timers that are due later.
static void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Draws the widget itself into the picture, so it works offscreen and leaves out the window frame.
// Pending layout is settled first, otherwise the picture could show the state before the last
// change.
static void save(QWidget* w, const QString& file)
{
    settle();
    w->grab().save(file);
    QTextStream(stdout) << file << '\n';
}

// The print preview of a receipt as the cashier sees it after a sale (and the whole screen when a
// real display is there, to show it under the window manager).
static void savePreview(const QString& out)
{
    // The receipt is filled by hand and needs no bill in the database, so this function does not
    // depend on the others.
    qv::Receipt r;
    r.billNumber = QStringLiteral("20261220003");
    r.shopName = QStringLiteral("丽人美发店");
    r.shopPhone = QStringLiteral("0571-88886666");
    r.shopAddress = QStringLiteral("杭州市文三路100号");
    r.card = QStringLiteral("1001");
    r.name = QStringLiteral("张三");
    r.time = QDateTime(QDate(2026, 12, 20), QTime(18, 5));
    // The amounts add up to the cash part below: 45 + 25.47 + 27 = 97.47, so 100 tendered leaves
    // 2.53 change. The unit price 12.74 is 25.47 / 2 rounded to cents.
    r.lines = {{QStringLiteral("洗发"), 1, 45, 45}, {QStringLiteral("护发素"), 2, 12.74, 25.47}, {QStringLiteral("精剪造型"), 1, 27, 27}};
    r.payment = QStringLiteral("现金");
    r.cashPart = 97.47;
    r.tendered = 100;
    r.balance = 152.5;
    r.showPoints = true;
    r.pointsEarned = 9;
    r.pointsTotal = 128;
    r.operatorName = QStringLiteral("超级用户");
    // Runs in place of the modal loop when preview() opens its dialog. It must show the dialog
    // itself and return at the end, or the program would wait for input.
    qv::ui::setDialogScript([&](QDialog* d) {
        d->show();
        save(d, out + QStringLiteral("/preview_receipt.png"));
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            // Give the window manager time to map and maximise the window before the screen is read.
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 800) QApplication::processEvents(QEventLoop::AllEvents, 50);
            QGuiApplication::primaryScreen()->grabWindow(0).save(out + QStringLiteral("/preview_receipt_screen.png"));
        }
        return int(QDialog::Rejected);
    });
    // The same receipt goes two ways: preview() opens a dialog, which the script above saves, and
    // writePdf() writes the page to a file.
    TxfdreportForm(r).preview();
    TxfdreportForm(r).writePdf(out + QStringLiteral("/receipt.pdf"));  // the printed page itself
    // Puts the rejecting script back, so that a dialog opened later is not saved under the name of
    // the preview.
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
}

// The card-service dialogs of one member, each saved as it opens.
static void saveCardDialogs(const QString& out)
{
    // The rows go in through the program's own connection, which exists once startProgram and the
    // login have run.
    qv::Database& db = OstrelDMForm->mainADOC;
    db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[当前状态],[卡内余额],[累计消费],[会员积分]) "
                           "values('8001','王芳','普通会员','1234','不优惠','可用',268.5,1024,86)"));
    // This second card, 8002, is the one that saveCountAndReturn and saveBill work with, so this
    // function has to run before them.
    db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[当前状态],[卡内余额],[累计消费],[会员积分]) "
                           "values('8002','李明','普通会员','','不优惠','可用',30,0,0)"));
    // One script serves all the dialogs, as the file name is taken from the object name. Each
    // dialog is rejected after its picture, so none is confirmed and the next one opens for the
    // same member.
    qv::ui::setDialogScript([&out](QDialog* d) {
        d->show();
        save(d, out + QStringLiteral("/dialog-") + d->objectName() + QStringLiteral(".png"));
        d->hide();
        return int(QDialog::Rejected);
    });
    const QString card = QStringLiteral("8001");
    qv::ui::verifyMemberPassword(card, QStringLiteral("王芳"));
    qv::ui::openRecharge(card);
    qv::ui::openTransfer(card);
    qv::ui::openReplacement(card);
    qv::ui::openCountRecharge(card);
    qv::ui::openCardInfo(card);
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
}

// Count consumption and a return of one member on the cashier front, each window saved with
// something entered in it.
static void saveCountAndReturn(const QString& out)
{
    qv::Database& db = OstrelDMForm->mainADOC;
    // The 13 is the sum of the uses in the two count rows inserted below, 10 for S01 and 3 for
    // S02. Change them together, or the member's total and its items disagree.
    db.exec(QStringLiteral("update [会员信息] set [剩余次数]=13 where [会员卡号]='8002'"));
    // Two services for the count bill and one product with 20 in stock. saveBill enters the code
    // G01 too and relies on this row.
    db.exec(QStringLiteral("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                           "('S01','精洗',80,0,0,0,'服务类',0),('S02','头部按摩',50,0,0,0,'服务类',0),('G01','洗发水',58,20,0,0,'洗护用品',0)"));
    db.exec(QStringLiteral("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) values"
                           "('8002','S01','精洗',300,10,'2026-11-01 10:00:00'),('8002','S02','头部按摩',150,3,'2026-12-01 10:00:00')"));
    mainForm->showPage(0);
    // Comes after the inserts, so the front reads the member with the new count.
    cashierFront->loadMember(QStringLiteral("8002"), true);
    // One script drives both flows and tells the windows apart by comparing pointers. A click
    // inside it can open a further dialog, which enters the script again while the first call is
    // still waiting.
    qv::ui::setDialogScript([&out](QDialog* d) {
        d->show();
        if (d == xfcsForm) {
            // Moves to the first record before serviceClicked(), which takes no argument and so
            // has to find its service some other way than from the call.
            OstrelDMForm->ADODS_tmpxfcs.setRecNo(1);
            xfcsForm->serviceClicked();
            save(d, out + QStringLiteral("/dialog-xfcsForm.png"));
            xfcsForm->okButton->click();
        } else if (d == xfcssForm) {
            xfcssForm->usesEdit->setText(QStringLiteral("2"));
            save(d, out + QStringLiteral("/dialog-xfcssForm.png"));
            xfcssForm->okButton->click();
        } else if (d == hythForm) {
            // Two pictures of one window: the first with the search result open, the second after
            // the line with quantity 2 has been taken over.
            hythForm->lines->goodsEdit->setText(QStringLiteral("洗发"));
            hythForm->lines->findButton->click();
            save(d, out + QStringLiteral("/dialog-hythForm-search.png"));
            hythForm->lines->quantityEdit->setText(QStringLiteral("2"));
            hythForm->lines->searchOkButton->click();
            save(d, out + QStringLiteral("/dialog-hythForm.png"));
            hythForm->okButton->click();
        }
        // Read after the clicks above, so the caller gets the result that the OK button left in
        // the dialog, as from a real modal run.
        const int r = d->result();
        d->hide();
        return r;
    });
    // The count bill comes first and the return second. Each call comes back only when its dialogs
    // have been answered, so the picture below shows the effect of both.
    xfcsForm->startCountBill();
    hythForm->startReturn();
    // The front after both: 剩余次数, balance and the two new bills.
    save(mainForm, out + QStringLiteral("/front-after-count-and-return.png"));
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
}

// A sale on the cashier front as the scanner makes it: a code that adds its goods at once, a
// name that opens the goods list, cash with change, and the receipt of the bill.
static void saveBill(const QString& out)
{
    mainForm->showPage(0);
    cashierFront->loadMember(QStringLiteral("8002"), true);
    // Does nothing offscreen, where no window manager places the windows. On a real display it
    // handles events for 800 ms before reading the screen, so that the dialog has been mapped and
    // painted.
    const auto screen = [&out](const QString& name) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 800) QApplication::processEvents(QEventLoop::AllEvents, 50);
        QGuiApplication::primaryScreen()->grabWindow(0).save(out + QStringLiteral("/") + name + QStringLiteral("_screen.png"));
    };
    qv::ui::setDialogScript([&](QDialog* d) {
        d->setWindowModality(Qt::ApplicationModal);  // as exec() shows it
        d->show();
        d->activateWindow();
        if (d == zjhyxfForm) {
            // The two entries take different ways through codeEntered(): the full code G01 adds
            // its line at once, while 精, part of the name 精洗, opens the goods list that the next
            // picture shows.
            zjhyxfForm->goodsEdit->setText(QStringLiteral("G01"));
            zjhyxfForm->lines->codeEntered();
            zjhyxfForm->goodsEdit->setText(QStringLiteral("精"));
            zjhyxfForm->lines->codeEntered();
            save(d, out + QStringLiteral("/dialog-zjhyxfForm-search.png"));
            screen(QStringLiteral("dialog-zjhyxfForm-search"));
            zjhyxfForm->lines->searchOkClicked();
            // Cash is chosen before OK so that the window for the money paid opens, which the next
            // branch answers.
            zjhyxfForm->cashRadio->setChecked(true);
            save(d, out + QStringLiteral("/dialog-zjhyxfForm.png"));
            screen(QStringLiteral("dialog-zjhyxfForm"));
            zjhyxfForm->okButton->click();
        } else if (d == xjjzForm) {
            // More than the 138 that G01 at 58 and 精洗 at 80 cost without a discount, so there is
            // change to show.
            xjjzForm->paidEdit->setText(QStringLiteral("200"));
            save(d, out + QStringLiteral("/dialog-xjjzForm.png"));
            xjjzForm->okButton->click();
        } else if (d->objectName() == QLatin1String("VarnPreview")) {
            // The preview is known here only by its object name, as no global pointer to it is
            // used.
            save(d, out + QStringLiteral("/preview_bill_receipt.png"));
            screen(QStringLiteral("preview_bill_receipt"));
        }
        const int r = d->result();
        d->hide();
        return r;
    });
    zjhyxfForm->startNewBill();
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
}

// The statistics after a day of sales: the hub, the member chart by level and by birth year, the
// consumption window and the printed goods summary.
static void saveStatistics(const QString& out)
{
    qv::Database& db = mainDb();
    // The 40 members and 12 bills go into one transaction, which spares a disk sync for each
    // insert. It is committed before any statistics window reads them.
    db.begin();
    const char* levels[] = {"普通卡", "银卡", "金卡"};
    for (int i = 0; i < 40; ++i) {
        // Every third member gets 金卡 and the others alternate by odd and even, which gives 14, 13
        // and 13 members. Birth years come from integer division in steps of five: member 4 has 28
        // / 5 * 5 = 25, so 1995. Every seventh member has no birth date, so the chart also meets
        // empty values.
        db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[出生日期],[加入日期],[会员积分],[单位职业]) "
                               "values(:k,:n,:l,'打折',:b,'2026-03-01 00:00:00',:p,:o)"),
                {{QStringLiteral("k"), QStringLiteral("10%1").arg(i, 2, 10, QLatin1Char('0'))}, {QStringLiteral("n"), QStringLiteral("会员%1").arg(i)},
                 {QStringLiteral("l"), QString::fromUtf8(levels[i % 3 == 0 ? 2 : i % 2])},
                 {QStringLiteral("b"), i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("%1-05-01 00:00:00").arg(1970 + (i * 7) % 30 / 5 * 5))},
                 {QStringLiteral("p"), i * 10}, {QStringLiteral("o"), i % 2 ? QStringLiteral("教师") : QStringLiteral("职员")}});
    }
    const char* goods[] = {"洗剪吹", "烫发", "染发", "护发素", "洗发水"};
    const double prices[] = {30, 180, 220, 25.5, 45};
    for (int b = 0; b < 12; ++b) {
        const QString no = QStringLiteral("20261220%1").arg(b + 1, 3, 10, QLatin1Char('0'));
        // Takes every third member: bill 0 belongs to card 1000, bill 1 to card 1003 and bill 11
        // to card 1033. All of them exist among the 40 above.
        const QString card = QStringLiteral("10%1").arg(b * 3 % 40, 2, 10, QLatin1Char('0'));
        const QString time = QStringLiteral("2026-12-20 %1:15:00").arg(9 + b % 10, 2, 10, QLatin1Char('0'));
        const int g = b % 5;
        const double qty = 1 + b % 2;
        // The amount is price times quantity times 0.9, rounded to cents: bill 3 has 25.5 * 2 *
        // 0.9 = 45.90. The price is stored without the discount.
        db.exec(QStringLiteral("insert into [消费商品] ([消费编号],[会员卡号],[会员姓名],[消费日期],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别],[操作员]) "
                               "values(:b,:k,:n,:t,:c,:g,:p,:q,0.9,:a,:cat,'超级用户')"),
                {{QStringLiteral("b"), no}, {QStringLiteral("k"), card}, {QStringLiteral("n"), QStringLiteral("会员%1").arg(b * 3 % 40)},
                 {QStringLiteral("t"), time}, {QStringLiteral("c"), QStringLiteral("S%1").arg(g + 1)}, {QStringLiteral("g"), QString::fromUtf8(goods[g])},
                 {QStringLiteral("p"), prices[g]}, {QStringLiteral("q"), qty}, {QStringLiteral("a"), std::nearbyint(prices[g] * qty * 0.9 * 100) / 100},
                 {QStringLiteral("cat"), g < 3 ? QStringLiteral("服务") : QStringLiteral("商品")}});
        // The bill repeats the number, card, time and amount of its single line, so totals taken
        // from the bills and from the lines agree.
        db.exec(QStringLiteral("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额],[所得积分],[操作员],[收款方式],[结帐状态],[消费次数]) "
                               "values(:b,:k,:n,'金卡',:t,:a,0,'超级用户','现金','已结帐',0)"),
                {{QStringLiteral("b"), no}, {QStringLiteral("k"), card}, {QStringLiteral("n"), QStringLiteral("会员%1").arg(b * 3 % 40)},
                 {QStringLiteral("t"), time}, {QStringLiteral("a"), std::nearbyint(prices[g] * qty * 0.9 * 100) / 100}});
    }
    db.commit();
    // Chooses by object name. A branch that casts the dialog relies on that name belonging to that
    // form, so renaming a form means changing it here too.
    qv::ui::setDialogScript([&](QDialog* d) {
        d->show();
        if (d->objectName() == QLatin1String("tjbbForm")) {
            save(d, out + QStringLiteral("/stats_hub.png"));
        } else if (d->objectName() == QLatin1String("hyqktjForm")) {
            auto* f = static_cast<ThyqktjForm*>(d);
            f->pagesTab->setCurrentIndex(1);
            f->chartCombo->setCurrentIndex(0);
            // Counted again after each change of the grouping, so that each picture shows the
            // chart of its own grouping.
            f->countClicked();
            save(d, out + QStringLiteral("/stats_member_chart_level.png"));
            f->chartCombo->setCurrentIndex(1);
            f->countClicked();
            save(d, out + QStringLiteral("/stats_member_chart_birth.png"));
        } else if (d->objectName() == QLatin1String("hyxftjForm")) {
            save(d, out + QStringLiteral("/stats_consumption.png"));
            static_cast<ThyxftjForm*>(d)->pagesTab->setCurrentIndex(2);
            save(d, out + QStringLiteral("/stats_ranking.png"));
            // Opens the print preview, which comes back into this script as VarnPreview while this
            // branch is still running.
            static_cast<ThyxftjForm*>(d)->rankButtons.printButton->click();
        } else if (d->objectName() == QLatin1String("VarnPreview")) {
            save(d, out + QStringLiteral("/stats_ranking_preview.png"));
        }
        return int(QDialog::Rejected);
    });
    tjbbForm->showModal();
    TtjbbForm::openStatistics(hyqktjForm);
    TtjbbForm::openStatistics(hyxftjForm);
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
}

static bool onScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// Lets the window manager map, place and paint what was just shown.
static void waitForWindowManager(int ms = 600)
{
    // Handles events for the whole time instead of sleeping, because the windows can only be
    // painted while the event loop turns.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

static void saveScreen(const QString& file)
{
    // The picture is read from the screen and not drawn by the widget, so a window not yet painted
    // would be missing or half drawn.
    waitForWindowManager();
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    QTextStream(stdout) << file << '\n';
}

static void saveScreens(const QString& out)
{
    // The screen size becomes part of each file name, so runs at several resolutions can share one
    // folder.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    // A member with long values on the cashier front: every value must stay in view.
    OstrelDMForm->mainADOC.exec(QStringLiteral(
        "insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[当前状态],[卡内余额],[累计消费],[会员积分],[剩余次数],[联系电话],[联系地址],[备注]) "
        "values('20261220880','欧阳晓明','钻石会员卡','会员价九五折','可用',12345.67,54321,98765,120,'13912345678','浙江省杭州市西湖区文三路100号','老顾客')"));
    mainForm->showPage(0);
    cashierFront->loadMember(QStringLiteral("20261220880"), true);
    for (int page = 0; page < 9; ++page) {
        mainForm->showPage(page);
        saveScreen(out + QStringLiteral("/screen%1-page%2.png").arg(size).arg(page));
    }
    mainForm->showPage(0);
    QTextStream(stdout) << "main window " << mainForm->frameGeometry().width() << 'x' << mainForm->frameGeometry().height() << '\n';
    // The list is made before any dialog is shown, so windows that appear during the loop are not
    // added to it. The login window is left out, as it has its own picture.
    QList<QDialog*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d != LoginForm) dialogs << d;
    for (QDialog* d : dialogs) {
        // Statistics windows are primed before they are shown, so the picture has their starting
        // contents.
        if (auto* stats = qobject_cast<StatsDialog*>(d)) stats->prime();
        d->show();
        saveScreen(out + QStringLiteral("/screen%1-%2.png").arg(size, d->objectName()));
        // The frame is measured with title bar and borders, since those must fit too: on a screen
        // 1024 wide, a frame 1000 wide placed at x = 30 is reported as outside.
        const QRect f = d->frameGeometry();
        const bool fits = QGuiApplication::primaryScreen()->geometry().contains(f);
        QTextStream(stdout) << d->objectName() << ' ' << f.width() << 'x' << f.height() << (fits ? "" : " OUTSIDE THE SCREEN") << '\n';
        // The other tabs of a statistics window: their filter rows differ.
        if (qobject_cast<StatsDialog*>(d))
            if (auto* tabs = d->findChild<QTabWidget*>()) {
                // Starts at 1 because the picture above already shows the first tab, which is
                // chosen again afterwards.
                for (int t = 1; t < tabs->count(); ++t) {
                    tabs->setCurrentIndex(t);
                    saveScreen(out + QStringLiteral("/screen%1-%2-tab%3.png").arg(size, d->objectName()).arg(t));
                }
                tabs->setCurrentIndex(0);
            }
        d->hide();
    }
}

int main(int argc, char** argv)
{
    // Has to be set before the application object is constructed, since Qt reads it then.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QvApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    const QString out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(out);

    QTemporaryDir home;
    // Makes the empty temporary folder the program's folder before startProgram, so the run does
    // not touch an existing database and leaves nothing behind but the pictures.
    qv::setExeDir(home.path());
    // Messages go to stderr, which leaves stdout as the list of files written.
    qv::ui::setMessageSink([](const qv::ui::MessageRecord& m) {
        QTextStream(stderr) << "message: " << m.title << ": " << m.text << '\n';
        return false;
    });
    // The answer for any dialog outside the save functions. Each of those sets its own script and
    // puts this one back when done.
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
    if (!qv::ui::startProgram(false)) return 1;

    QWidget* splash = createSplash();
    save(splash, out + QStringLiteral("/splash.png"));
    LoginForm->show();
    save(LoginForm, out + QStringLiteral("/login.png"));

    LoginForm->passwordEdit->setText(QStringLiteral("9627"));
    // The functions below use the main window, so the login has to come before them.
    LoginForm->loginButton->click();
    if (onScreen()) {
        // Under a window manager: the whole screen with the main window as the cashier gets it,
        // on each page, and every dialog over it.
        saveScreens(out);
        // A run on a real display ends here: the pages and functions below are for the offscreen
        // run.
        return 0;
    }
    mainForm->showNormal();  // the offscreen screen is small: show the window at a cashier's size
    mainForm->resize(1280, 800);
    for (int mode = 1; mode <= 4; ++mode) {
        mainForm->switchMode(mode);
        save(mainForm, out + QStringLiteral("/mode%1.png").arg(mode));
    }
    // Every page of the main window, as its shaped buttons show it.
    for (int page = 0; page < 9; ++page) {
        mainForm->showPage(page);
        save(mainForm, out + QStringLiteral("/page%1.png").arg(page));
    }
    // The order matters from here on: saveCardDialogs adds member 8002, saveCountAndReturn adds
    // the goods to it, and saveBill needs both.
    savePreview(out);
    saveCardDialogs(out);
    saveCountAndReturn(out);
    saveBill(out);
    // Sets the program's clock to the evening of the day whose bills saveStatistics inserts. The
    // latest of them is at 18:15, so none lies in the future.
    qv::setFixedNow(QDateTime(QDate(2026, 12, 20), QTime(19, 0)));
    saveStatistics(out);
    return 0;
}
