// Every text box of every window and page, fed with hostile text as a cashier types or pastes it,
// then the window's confirming buttons pressed: no crash, no escaped exception, no provider error
// shown, no NaN or infinity stored, the file intact, and nothing changed when the window refused.
#include "app/TLoginForm.h"
#include "app/TchangemmForm.h"
#include "app/TgzrysingleForm.h"
#include "app/TmainForm.h"
#include "app/TreloginForm.h"
#include "app/TuserinfoForm.h"
#include "app/main_page.h"
#include "checkout/TlhjzForm.h"
#include "checkout/TxjjzForm.h"
#include "checkout/TygszForm.h"
#include "checkout/TygtcForm.h"
#include "checkout/TzjhyxfForm.h"
#include "checkout/TgzdForm.h"
#include "checkout/ThythForm.h"
#include "checkout/TxfcsForm.h"
#include "checkout/TxfcssForm.h"
#include "checkout/TzdydjForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/commissions.h"
#include "data/clock.h"
#include "data/values.h"
#include "goods/TspjthForm.h"
#include "goods/TsplbForm.h"
#include "goods/TspszForm.h"
#include "maintenance/TselctdirectoryForm.h"
#include "maintenance/TbackupForm.h"
#include "members/TczkdjForm.h"
#include "members/ThyhkForm.h"
#include "members/ThyjcczForm.h"
#include "members/ThykxxForm.h"
#include "members/ThykzzForm.h"
#include "members/ThymmForm.h"
#include "members/ThyxfForm.h"
#include "members/ThyxxForm.h"
#include "members/TjcxfForm.h"
#include "members/TyhfsForm.h"
#include "points/TdhspForm.h"
#include "points/TxzdhspForm.h"
#include "reminders/TdqtxForm.h"
#include "reminders/TdqtxszForm.h"
#include "reminders/TtxnrForm.h"
#include "reminders/TtxnrglForm.h"
#include "data/server_copy.h"
#include "support/ui_support.h"
#include "widgets/edits.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

using namespace qv;

namespace {

// The list is built once and shared by all cases. It covers empty and blank text, letters, signs,
// a number beyond the range of double (1e309), an integer beyond 64 bits, a comma, full-width
// digits, SQL, 10000 characters and a character outside the basic plane.
const QStringList& hostileTexts()
{
    static const QStringList texts = {
        "", " ", "abc", "-0", "-100", "1e309", "NaN", "99999999999999999999", "1,5", "１２",
        "1;DROP TABLE 会员信息", QString(10000, QChar(u'长')), "😀",
    };
    return texts;
}

// The buttons that carry out what a window is for; the others only close or open windows.
const QStringList kConfirming = {"确定", "保存", "收费确定", "查找", "查询", "确定挂单", "登陆", "用户登陆",
                                 "恢复", "备份", "增加", "确认退出", "统计"};

// Typed goes through an input-method commit and Pasted through the clipboard, so both meet the
// box's own input handling. Set writes the text directly, as program code does, and gets past a
// validator. Failure messages give the position here: 0 typed, 1 pasted, 2 set.
enum class Way { Typed, Pasted, Set };

using Dump = QMap<QString, QStringList>;

// What a cashier can type into: enabled, writable, shown boxes (not the line inside a spin or combo box).
QList<QWidget*> fieldsOf(QWidget* w)
{
    // The order of this list identifies a box: sweep() keeps names and first texts by position and
    // looks them up by the same position at the next opening.
    QList<QWidget*> out;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // isVisibleTo(w) asks whether the box would show if w did, so a box left out here is one
        // hidden within its own window.
        if (!c->isEnabled() || !c->isVisibleTo(w)) continue;
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            if (e->isReadOnly() || qobject_cast<QAbstractSpinBox*>(e->parent()) || qobject_cast<QComboBox*>(e->parent()))
                continue;
            out << e;
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
            if (!p->isReadOnly()) out << p;
        }
    }
    return out;
}

QList<QAbstractButton*> confirmingButtons(QWidget* w)
{
    // Buttons are matched by their exact text, so a changed caption drops out of the sweep until
    // kConfirming has it too.
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isEnabled() && b->isVisibleTo(w) && kConfirming.contains(b->text())) out << b;
    return out;
}

QString textOf(QWidget* f)
{
    // A cast that fails means a plain text box, since fieldsOf() lets in only these two types.
    if (auto* e = qobject_cast<QLineEdit*>(f)) return e->text();
    return static_cast<QPlainTextEdit*>(f)->toPlainText();
}

void setTextOf(QWidget* f, const QString& t)
{
    if (auto* e = qobject_cast<QLineEdit*>(f)) e->setText(t);
    else static_cast<QPlainTextEdit*>(f)->setPlainText(t);
}

void enter(QWidget* f, const QString& text, Way way)
{
    f->setFocus();
    auto* e = qobject_cast<QLineEdit*>(f);
    auto* p = qobject_cast<QPlainTextEdit*>(f);
    // The old content is selected whole, so that a commit or a paste replaces it; otherwise the
    // hostile text would join what the box already held.
    if (e) e->selectAll();
    else p->selectAll();
    switch (way) {
    case Way::Typed: test::typeText(f, text); break;
    case Way::Pasted:
        QApplication::clipboard()->setText(text);
        if (e) e->paste();
        else p->paste();
        break;
    case Way::Set: setTextOf(f, text); break;
    }
}

// The result, such as "AmountEdit 积分基数", also serves as a key: the unread list in sweep() is
// matched against it, so a new object name or accessible name must be changed there too.
QString describe(QWidget* f)
{
    QString name = f->objectName().isEmpty() ? f->accessibleName() : f->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(f->metaObject()->className()), name);
}

// How to reach one window or page. A page has a page number from 0 and no open function; a window
// keeps page at -1. In "hyxxForm modify" the part before the space is the window's object name,
// and the rest tells two entry points of the same window apart.
struct Target {
    // The defaults let target() leave out the trailing parts: {name, open} makes a window, {name,
    // {}, 3} makes page 3.
    Target(QString n = {}, std::function<void()> o = {}, int p = -1, std::function<void(QWidget*)> i = {})
        : name(std::move(n)), open(std::move(o)), page(p), inside(std::move(i)) {}
    QString name;                 // a window's object name, or "page N"
    std::function<void()> open;   // brings the window up through its entry point (empty for a page)
    int page = -1;
    std::function<void(QWidget*)> inside;  // what the cashier does in the window before typing
};

// Each name in kTargets becomes one test with its own database. target() says how the window is
// reached, withOpen() runs a body in it, and sweep() compares what dump() reads before and after
// each press.
class BadInputSweep : public test::UiFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // A backup into a typed relative folder lands in this run's own folder.
        oldCurrent = QDir::currentPath();
        QDir::setCurrent(work.path());
        UiFixture::SetUp();
        // Holds for the whole process, so TearDown() takes it back with an empty time.
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        // M1 has a balance of 200 and 50 points, M2 is a second member, P1 is an article at 9.99
        // with 5 in stock, S1 a service at 50, and L1 a gift for 30 points. The entries in
        // target() name M1 and P1 with these values, so change both together.
        Database& db = data->db();
        db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                "values('02','银卡',0.9,0.8,0,99999)");
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
                "[累计消费],[剩余次数],[自动升级],[联系电话],[联系地址]) values"
                "('M1','张三','银卡','','不优惠',50,'可用',200,0,0,0,'139','南街'),"
                "('M2','李四','银卡','','不优惠',0,'可用',10,0,0,0,'138','北街')");
        // The member's remaining count agrees with the five usable counts of the purchase inserted
        // next.
        db.exec("update [会员信息] set [剩余次数]=5 where [会员卡号]='M1'");
        db.exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) "
                "values('M1','F1','洗头',100,5,'2024-01-01 00:00:00')");
        db.exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
        db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
                "values('P1','咖啡',9.99,5,0.85,0.1,'饮料',1),('S1','按摩',50,0,0,5,'服务类',2)");
        db.exec("insert into [员工信息] ([员工姓名]) values('小李')");
        db.exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values('L1','毛巾',5,30)");
        // Read before any window has run, while the card number is still M1; card() finds the
        // member by this row afterwards.
        memberRow = db.scalar("select rowid from [会员信息] where [会员卡号]='M1'").toLongLong();
        login();
        mainForm->openMainLists();
        // Some entries, such as redeemForCurrentMember(), are given no card number, so M1 is
        // loaded before any target opens. If that fails, the assertion keeps the test body from
        // running.
        ASSERT_TRUE(cashierFront->loadMember("M1", true));
    }
    void TearDown() override
    {
        // The windows and the database go first, so the clock and the current folder change back
        // when no window is left to use them.
        UiFixture::TearDown();
        setFixedNow(QDateTime());
        // Leaves the work folder before its QTemporaryDir is destroyed, because some systems
        // cannot remove a folder that is current.
        QDir::setCurrent(oldCurrent);
    }

    // The database's tables: the file's own list (its counters' table too), the schema's on a server.
    QStringList tableNames()
    {
        if (test::onServer()) {
            QStringList names = shopTables();
            names.sort();
            return names;
        }
        QVector<QVector<QVariant>> tables;
        data->db().query("select [name] from [sqlite_master] where [type]='table' order by [name]", {}, nullptr, &tables);
        QStringList names;
        for (const auto& t : tables) names << t.value(0).toString();
        return names;
    }
    Dump dump()
    {
        // A copy of the tables as text, one string per row with the cells joined by "|". Null is
        // written as ∅, so that a change between null and an empty text still counts as a change.
        Dump d;
        for (const QString& name : tableNames()) {
            // Tables whose names start with 临时 are left out, so a refused action may still change
            // them.
            if (name.startsWith(QStringLiteral("临时"))) continue;
            QVector<QVector<QVariant>> rows;
            data->db().query("select * from [" + name + "]", {}, nullptr, &rows);
            // Makes the entry even when the table has no rows. changes() walks the tables of the
            // first dump, so a table that grows from 0 rows to 1 is noticed only because of this.
            QStringList& out = d[name];
            for (const auto& r : rows) {
                QStringList cells;
                for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("∅") : v.toString());
                out << cells.join(QChar(u'|'));
            }
        }
        return d;
    }
    // Stored numbers that no box may produce: NaN, infinities, and a negative zero that lists show as "-0".
    QString badNumbers()
    {
        // Returns the first bad cell as table.column, or an empty text when there is none. The
        // sign bit is needed because -0.0 == 0 is true. Only cells that come back as doubles are
        // examined, and unlike dump() this reads the 临时 tables too.
        for (const QString& name : tableNames()) {
            QVector<QVector<QVariant>> rows;
            QStringList cols;
            data->db().query("select * from [" + name + "]", {}, &cols, &rows);
            for (const auto& r : rows)
                for (int i = 0; i < r.size(); ++i)
                    if (r[i].typeId() == QMetaType::Double &&
                        (!std::isfinite(r[i].toDouble()) || (r[i].toDouble() == 0 && std::signbit(r[i].toDouble()))))
                        return name + "." + cols.value(i);
        }
        return {};
    }
    // The fixture member's card: a replacement in an earlier case gives it a new number.
    QString card()
    {
        return data->db().scalar("select [会员卡号] from [会员信息] where rowid=:r", {{"r", memberRow}}).toString();
    }
    // The file's own structure check; a server keeps its structure itself.
    QString integrity() { return test::onServer() ? QStringLiteral("ok") : data->db().scalar("pragma integrity_check").toString(); }

    Target target(const QString& name);
    // Runs `body` on the window while it is open through its entry point; false when it did not open.
    bool withOpen(const Target& t, const std::function<void(QWidget*)>& body);
    // filled: the other boxes hold plain valid values, so that the action reaches the box under test.
    void sweep(const Target& t, bool filled);

    QTemporaryDir work;
    QString oldCurrent;
    // Runs on through both sweeps of a test. It also numbers the fill texts, so the second sweep
    // does not repeat those of the first.
    int cases = 0;
    qint64 memberRow = 0;
};

// The tables whose rows differ, each with its first differing row.
QString changes(const Dump& before, const Dump& after)
{
    // Shows the first row of the later dump that the earlier one lacks, cut to 160 characters.
    // Before {r1} and after {r1, r2} gives "name (1 → 2 rows; r2)". When rows were only removed,
    // the row part stays empty.
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QStringList& b = it.value();
        // A table missing from the later dump reads as an empty list, so its lost rows are
        // reported as well.
        const QStringList a = after.value(it.key());
        if (a == b) continue;
        QString row;
        for (const QString& r : a)
            if (!b.contains(r)) {
                row = r.left(160);
                break;
            }
        out << QStringLiteral("%1 (%2 → %3 rows; %4)").arg(it.key()).arg(b.size()).arg(a.size()).arg(row);
    }
    return out.join(QStringLiteral("; "));
}

Target BadInputSweep::target(const QString& name)
{
    // Gives back a function instead of running the dialog at once, because withOpen() has to
    // register its script first.
    const auto modal = [](QDialog* d) { return [d] { ui::runModal(d); }; };
    // Windows that need a member, a line or a row come up the way the program brings them up.
    const QHash<QString, std::function<void()>> entries = {
        {"hyxxForm", [] { hyxxForm->openAdd(); }},
        {"hyxxForm modify", [this] { hyxxForm->openModify(card()); }},
        {"hyxfForm", [this] { hyxfForm->openFor(card()); }},
        {"hyhkForm", [this] { hyhkForm->openFor(card()); }},
        {"hykzzForm", [this] { hykzzForm->openFor(card()); }},
        {"hyjcczForm", [this] { hyjcczForm->openFor(card()); }},
        {"hykxxForm", [this] { hykxxForm->showFor(card()); }},
        {"hymmForm", [this] { hymmForm->verify(card(), "张三"); }},
        {"czkdjForm", [] { czkdjForm->openAdd(); }},
        {"yhfsForm", [] { yhfsForm->openAdd(); }},
        {"jcxfForm", [] { jcxfForm->openAdd(); }},
        {"changemmForm", [] { changemmForm->prepare("超级用户"); ui::runModal(changemmForm); }},
        {"gzrysingleForm", [] { gzrysingleForm->prepare(); ui::runModal(gzrysingleForm); }},
        {"reloginForm", [] { reloginForm->prepare(); ui::runModal(reloginForm); }},
        {"userinfoForm", [] { userinfoForm->openWindow(); }},
        {"ygszForm", [] { ygszForm->prepareAdd(); ui::runModal(ygszForm); }},
        {"splbForm", [] { splbForm->prepareAdd(); ui::runModal(splbForm); }},
        {"spszForm", [] { spszForm->prepareAdd(); ui::runModal(spszForm); }},
        {"dhspForm", [] { dhspForm->prepareAdd(); ui::runModal(dhspForm); }},
        {"spjthForm", [] { spjthForm->prepare(1, "P1", "咖啡", 5, 9.99, 5, "饮料"); ui::runModal(spjthForm); }},
        {"dqtxszForm", [] { dqtxszForm->prepareAdd("M1", DueDateCaller::MemberWindow); ui::runModal(dqtxszForm); }},
        {"zjhyxfForm", [] { zjhyxfForm->startNewBill(); }},
        {"xjjzForm", [] { xjjzForm->pay(100); }},
        {"lhjzForm", [] { lhjzForm->pay(100, 50); }},
        {"gzdForm", [] { gzdForm->hang({"M1", "张三", "139", "南街", ""}); }},
        {"zdydjForm", [] { zdydjForm->price("P1", "咖啡", 9.99, 0.85); }},
        {"ygtcForm", [] { ygtcForm->openSplitForItem("P1", "咖啡", 9.99, "1", 1, commissions::BillSearch); }},
        {"xzdhspForm", [] { xzdhspForm->redeemForCurrentMember(); }},
        {"xfcsForm", [] { xfcsForm->startCountBill(); }},
        {"hythForm", [] { hythForm->startReturn(); }},
        {"selctdirectoryForm", [] { selctdirectoryForm->openFor(backupForm->folderEdit); }},
        {"txnrForm", [] { txnrForm->prepareAddFor("M1", "张三"); ui::runModal(txnrForm); }},
        {"txnrForm page", [] { txnrForm->prepareAdd(EventListMode::Today); ui::runModal(txnrForm); }},
        {"txnrglForm", [] { txnrglForm->prepare(); ui::runModal(txnrglForm); }},
        {"dqtxForm", [] { dqtxForm->prepare(); ui::runModal(dqtxForm); }},
    };
    // Nested windows: the outer one opens through its entry and its button opens the inner one.
    if (name == "xzxfspForm")
        return {name, [this] {
                    // withOpen() registers a script for the inner window only, so the outer one
                    // gets its own here. The inner window opens and closes within click(), and the
                    // outer one is then rejected.
                    scripts["zjhyxfForm"] = [](QDialog*) { zjhyxfForm->browseButton->click(); return int(QDialog::Rejected); };
                    zjhyxfForm->startNewBill();
                }};
    if (name == "xfcssForm")
        return {name, [this] {
                    // This script stays registered after the window closes. Each test has its own
                    // fixture object, so it does not reach the test that sweeps xfcsForm itself.
                    scripts["xfcsForm"] = [](QDialog*) { xfcsForm->serviceClicked(); return int(QDialog::Rejected); };
                    xfcsForm->startCountBill();
                }};
    if (name == "tcszForm")
        return {name, [this] {
                    scripts["ygtcForm"] = [](QDialog*) { ygtcForm->addShareButton->click(); return int(QDialog::Rejected); };
                    ygtcForm->openSplitForItem("P1", "咖啡", 9.99, "1", 1, commissions::BillSearch);
                }};
    // The joint payment's boxes open when their parts are ticked.
    if (name == "lhjzForm")
        return {name, entries.value(name), -1, [](QWidget* w) {
                    // Runs at each opening before the body, since fieldsOf() passes over disabled
                    // boxes. Boxes already ticked are left alone, because another click would
                    // clear them.
                    for (QCheckBox* c : w->findChildren<QCheckBox*>())
                        if (!c->isChecked()) c->click();
                }};
    // The number starts after the five characters of "page ", so "page 4" gives 4.
    if (name.startsWith("page ")) return {name, {}, name.mid(5).toInt()};
    // The entries come before the search below, which brings a window up with no preparation.
    if (entries.contains(name)) return {name, entries.value(name)};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) {
            // Dialogs run modally, so that the script from withOpen() is called; a plain window is
            // just shown, and withOpen() runs the body on it afterwards.
            if (auto* d = qobject_cast<QDialog*>(w)) return {name, modal(d)};
            return {name, [w] { w->show(); }};
        }
    // An unknown name gets an empty open function. Calling that in withOpen() throws
    // std::bad_function_call, so a misspelled target does not pass unnoticed.
    return {name, {}};
}

bool BadInputSweep::withOpen(const Target& t, const std::function<void(QWidget*)>& body)
{
    // A page lives inside the main window, so no dialog script is involved and the body runs
    // straight away.
    if (t.page >= 0) {
        mainForm->showPage(t.page);
        body(mainForm->page(t.page));
        return true;
    }
    // Scripts are looked up by object name, so "hyxxForm modify" registers as "hyxxForm".
    const QString objectName = t.name.section(' ', 0, 0);
    bool ran = false;
    // The body runs while the window's opening function is still on the stack and waiting for the
    // dialog. The captures by reference hold because the script is removed before this function
    // returns.
    scripts[objectName] = [&](QDialog* d) {
        ran = true;
        if (t.inside) t.inside(d);
        body(d);
        // The runner sets the result to Rejected before it shows the dialog, so this is Rejected
        // unless something in the body changed it. The opening function thus goes on with what the
        // click decided.
        return d->result();
    };
    // A window that is no QDialog never reaches a dialog script. It is looked up beforehand, and
    // its body runs once open() has returned.
    QWidget* plain = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && !qobject_cast<QDialog*>(w)) plain = w;
    t.open();
    if (plain && !ran) {
        ran = true;
        body(plain);
        // The fixture hides dialogs itself; a plain window has to be hidden here, so that the next
        // opening starts from a closed one.
        plain->hide();
    }
    scripts.remove(objectName);
    // Stays false when the entry point returned without showing the window, for example after
    // refusing with a message.
    return ran;
}

// A first opening only learns the boxes, their first texts and which of them take numbers. Then
// each box meets the 13 texts in three ways with each confirming button: 2 boxes and 2 buttons
// make 2 × 13 × 3 × 2 = 156 cases, each in a new opening. Rows saved by one case stay for the
// next, so a case is judged by dumps taken around its own press.
void BadInputSweep::sweep(const Target& t, bool filled)
{
    QStringList names;
    QStringList initial;
    QList<bool> numeric;
    int refusals = 0, notOpened = 0;
    // Texts a number box may not take silently ("", " " and "-0" read as 0; "-100" is a signed box's own).
    // Boxes the action does not read in the fixture's state: the points base counts only when the bill earns points.
    const QStringList unread = {"zjhyxfForm / AmountEdit 积分基数", "hythForm / AmountEdit 积分基数"};
    const QStringList notANumber = {"abc", "1e309", "NaN", "99999999999999999999", "1,5", "１２", "1;DROP TABLE 会员信息",
                                    QString(10000, QChar(u'长')), "😀"};
    QList<QStringList> buttonTexts;
    // Stops the test if the window does not open. The list of names would be empty, and the loops
    // below would pass without a single case.
    ASSERT_TRUE(withOpen(t, [&](QWidget* w) {
        for (QWidget* f : fieldsOf(w)) {
            names << describe(f);
            initial << textOf(f);
            // A box whose keys refuse letters takes numbers only.
            enter(f, QStringLiteral("x"), Way::Typed);
            // The x is typed, not set, because setText() would put it into a number box as well. A
            // box that still shows anything but "x" counts as numeric.
            numeric << (textOf(f) != QLatin1String("x"));
            // Takes the x out again, so that the window does not carry it into the first case.
            setTextOf(f, initial.last());
        }
    })) << t.name.toStdString() << " did not open";
    const int casesBefore = cases;
    // Five Latin letters in a row count as the provider's own words: "constraint" matches, while
    // "NaN" does not.
    const QRegularExpression providerWords(QStringLiteral("[A-Za-z]{5,}"));
    for (int fi = 0; fi < names.size(); ++fi) {
        for (const QString& text : hostileTexts()) {
            for (Way way : {Way::Typed, Way::Pasted, Way::Set}) {
                // The number of buttons is known only once the window is open, so the loop starts
                // with one and the first pass sets the real count. A window without a confirming
                // button still gets one case, in which the text is only entered.
                int buttons = 1;
                for (int bi = 0; bi < buttons; ++bi) {
                    const std::string where = (t.name + (filled ? " filled" : "") + " / " + names[fi] + " / " + text.left(24) + " / way " +
                                               QString::number(int(way)) + " / button " + QString::number(bi))
                                                  .toStdString();
                    Dump before;
                    QString pressed;
                    const bool opened = withOpen(t, [&](QWidget* w) {
                        const QList<QWidget*> fields = fieldsOf(w);
                        // With another number of boxes the positions in names, initial and numeric
                        // no longer fit, so the case is given up instead of testing the wrong box.
                        if (fields.size() != names.size()) {
                            ADD_FAILURE() << where << ": the window's boxes changed between openings";
                            return;
                        }
                        for (int i = 0; i < fields.size(); ++i) {
                            QString v = initial[i];
                            // A fresh text per case, so that a saved row never makes the next one a duplicate.
                            if (filled && qobject_cast<DateEdit*>(fields[i])) {
                                // A date box keeps its own text when parseDate() accepts it;
                                // otherwise it gets the fixture's fixed day.
                                if (!parseDate(v)) v = QStringLiteral("2024-05-06");
                            } else if (filled) {
                                // In case 120, for example, a text box gets "B120" and a number
                                // box gets 1.
                                v = numeric[i] ? QStringLiteral("1") : QStringLiteral("B%1").arg(cases);
                            }
                            // The windows are created once per test and reused, so each box is put
                            // back, including the one under test, before the hostile text goes in.
                            setTextOf(fields[i], v);
                        }
                        enter(fields[fi], text, way);
                        // Gathered after the text is in, because the entry itself may enable or
                        // disable a button.
                        const QList<QAbstractButton*> confirm = confirmingButtons(w);
                        buttons = std::max<int>(1, confirm.size());
                        // Taken right before the click, so that rows changed by opening the window
                        // or entering the text are not blamed on the button. The messages are
                        // cleared here for the same reason.
                        before = dump();
                        messages.clear();
                        ++cases;
                        if (confirm.isEmpty()) return;
                        // Kept outside the body, because the failure texts below need the caption
                        // after the window has closed.
                        pressed = confirm[bi]->text();
                        // An exception is stopped here, before it can pass through the dialog's
                        // opening code and skip the clean-up in withOpen(). It is recorded with
                        // its case, and the sweep goes on.
                        try {
                            confirm[bi]->click();
                        } catch (const std::exception& e) {
                            ADD_FAILURE() << where << ": exception " << e.what();
                        } catch (...) {
                            ADD_FAILURE() << where << ": exception";
                        }
                    });
                    if (!opened) ++notOpened;
                    // An empty dump means that the body did not run or gave up, which is already
                    // recorded. A body that got as far as the dump leaves an entry for each table,
                    // even for those without rows.
                    if (before.isEmpty()) continue;
                    // The file's own check of its pages; a server keeps its pages itself.
                    if (!test::onServer()) ASSERT_EQ(integrity(), "ok") << where;
                    EXPECT_EQ(badNumbers(), QString()) << where;
                    bool refused = false;
                    for (const ui::MessageRecord& m : messages) {
                        EXPECT_FALSE(m.text.trimmed().isEmpty()) << where << ": an empty message";
                        // The entered text is cut out first, because a message may quote it: the
                        // SQL sample contains "TABLE", which is five letters and would match on
                        // its own.
                        EXPECT_FALSE(providerWords.match(QString(m.text).remove(text)).hasMatch())
                            << where << ": the provider's text reached the cashier: " << m.text.toStdString();
                        // One message with the error icon makes the case a refusal; other icons
                        // alone do not.
                        refused = refused || m.icon == ui::MessageIcon::Error;
                    }
                    const Dump after = dump();
                    // Only Set is judged here. A box may filter what is typed or pasted and end up
                    // holding a proper number, and saving that number is no mistake.
                    if (!refused && numeric[fi] && way == Way::Set && notANumber.contains(text) &&
                        !unread.contains(t.name + " / " + names[fi])) {
                        EXPECT_EQ(changes(before, after), QString())
                            << where << " (" << pressed.toStdString() << "): a number box took text that is no number without a word";
                    }
                    // Applies to every box and every way of entry. An action that writes some of
                    // its rows and then reports an error is caught here.
                    if (refused) {
                        ++refusals;
                        EXPECT_EQ(changes(before, after), QString())
                            << where << " (" << pressed.toStdString() << "): refused with \"" << messages.last().text.toStdString()
                            << "\" but rows changed";
                    }
                }
            }
        }
    }
    // Without this, a window that stopped opening halfway would lose its remaining cases silently.
    EXPECT_EQ(notOpened, 0) << t.name.toStdString() << ": the window stopped opening during the sweep";
    // The earlier count is taken off because cases runs on: after 156 cases in the first sweep and
    // 312 in total, the second line reports 156.
    std::printf("sweep %s%s: %lld boxes (%lld numeric), %d cases, %d refused\n", qPrintable(t.name),
                filled ? " (others filled)" : "", static_cast<long long>(names.size()), static_cast<long long>(numeric.count(true)), cases - casesBefore,
                refusals);
}

// Every window the program creates and every page of the main window is in this list.
const char* const kTargets[] = {
    "hyxxForm", "hyxxForm modify", "hyxfForm", "hyhkForm", "hykzzForm", "hyjcczForm", "hykxxForm", "hymmForm",
    "czkdjForm", "yhfsForm", "jcxfForm", "changemmForm", "gzrysingleForm", "reloginForm", "userinfoForm",
    "ygszForm", "splbForm", "spszForm", "dhspForm", "spjthForm", "dqtxszForm", "zjhyxfForm", "xjjzForm",
    "lhjzForm", "gzdForm", "zdydjForm", "ygtcForm", "xzdhspForm", "selctdirectoryForm", "xzxfspForm",
    "tcszForm", "LoginForm", "xtjsForm", "bqxxForm", "czszForm", "sjysForm", "backupForm", "restoreForm",
    "sjqlForm", "ysgcForm", "dhslForm", "photoForm", "srfForm", "xfcsForm", "xfcssForm", "hythForm",
    "txnrForm", "txnrForm page", "txnrglForm", "dqtxForm", "mrtxForm",
    "tjbbForm", "hyqktjForm", "hyxftjForm", "hycztjForm", "spxftjForm", "kcsptjForm", "ygtctjForm", "dhsptjForm", "zhtjForm",
    "page 0", "page 1", "page 2", "page 3", "page 4", "page 5", "page 6", "page 7", "page 8",
};

} // namespace

TEST_P(BadInputSweep, HostileTextInEveryBoxIsRefusedOrKeptWhole)
{
    // The filled sweep works on the rows that the plain one left behind. An assertion that fails
    // inside sweep() leaves only that call, so the second sweep still runs.
    const Target t = target(QString::fromUtf8(GetParam()));
    sweep(t, false);
    sweep(t, true);
}

INSTANTIATE_TEST_SUITE_P(Windows, BadInputSweep, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain spaces, so "page 3" becomes "page_3".
                             QString n = QString::fromUtf8(info.param);
                             n.replace(' ', '_');
                             return n.toStdString();
                         });

// A window another part of the program adds must join the sweep.
class SweepCoverage : public test::UiFixture {};

// Looks at dialogs whose object name ends in "Form"; a top-level window of another kind is not
// asked for. The plain name has to be listed: "hyxxForm modify" alone would not cover hyxxForm.
TEST_F(SweepCoverage, EveryWindowAndPageIsInTheBadInputSweep)
{
    QStringList listed;
    for (const char* t : kTargets) listed << QString::fromUtf8(t);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->objectName().endsWith("Form")) {
            EXPECT_TRUE(listed.contains(w->objectName())) << w->objectName().toStdString();
        }
    // The number of pages is written out here, so a tenth page needs both this bound and kTargets
    // changed by hand.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(listed.contains(QString("page %1").arg(i))) << i;
}
