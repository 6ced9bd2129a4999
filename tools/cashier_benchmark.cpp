// Measures what a cashier feels on a large database made by quorvia_generate, each figure beside
// the same work done straight through the SQLCipher C API (the floor) and beside the same program
// on an empty database.
//
//   quorvia_cashier_benchmark <generated file> [--runs N] [--typing-ms MS] [--compare OTHER] [--new-day] [--server CONF]
//
// --new-day: each run of this build logs in on the next day (the first login of a day), instead of
// on today every time.
//
// --compare runs the children of another build of this tool (an earlier version of the program)
// on the same copy, interleaved with this build's, so both see the same machine load.
// --server runs the same children, interleaved too, on the PostgreSQL server of the settings file
// CONF ([database] lines), whose database must already hold the same shop (quorvia copy-to-server).
//
// Every run starts the program afresh as a child process (QT_QPA_PLATFORM=offscreen) in a
// temporary program folder holding a copy of the file (data/member.zmd): start-up, the login window,
// a typed password, the main window, the cashier front's lookup and member list, the member list
// and its filter, the hierarchy page, and the peak memory. The parent measures the time from
// starting the child to the login window being painted; the child measures the rest.
// Figures are medians over the runs. Lines starting with "raw" are the parent's own reads.
#include "app/QvApplication_ui.h"
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/main_page.h"
#include "app/startup.h"
#include "reminders/TmrtxForm.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "data/password.h"
#include "data/schema.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_runner.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Peak and current resident memory of this process, in MB.
double statusMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The child: the program itself, driven as a cashier would.

void report(const char* key, double value)
{
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

// The input box whose caption (its buddy label) reads `caption`, or whose accessible name it is.
QLineEdit* boxCaptioned(QWidget* in, const QString& caption)
{
    for (QLabel* l : in->findChildren<QLabel*>())
        if (l->text() == caption && qobject_cast<QLineEdit*>(l->buddy())) return qobject_cast<QLineEdit*>(l->buddy());
    for (QLineEdit* e : in->findChildren<QLineEdit*>())
        if (e->accessibleName() == caption) return e;
    return nullptr;
}

QPushButton* buttonCaptioned(QWidget* in, const QString& caption)
{
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == caption && b->isVisible()) return b;
    return nullptr;
}

void pressEnter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// What the cashier sees after an action: pending layouts done and what changed painted (the
// window system's update requests handled, as the event loop would next).
void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// Times one action until its result is on screen.
double timed(const std::function<void()>& action)
{
    QElapsedTimer t;
    t.start();
    action();
    settle();
    return msSince(t);
}

class Session : public QObject {
public:
    Session(QStringList cards, int typingMs) : m_cards(std::move(cards)), m_typingMs(typingMs) { m_sinceMain.start(); }

    void start()
    {
        if (!qv::ui::startProgram(true)) { report("failed", 1); std::_Exit(1); }
        // A build whose start-up does not read the server from the settings would open the file of
        // the folder instead, and its figures would pass for the server's.
        if ((qv::installSettings().backend == qv::Backend::Server) != OstrelDMForm->mainADOC.isServer()) {
            err << "the program opened " << (OstrelDMForm->mainADOC.isServer() ? "a server" : "a file") << ", not the database of its settings\n";
            err.flush();
            report("failed", 3);
            std::_Exit(1);
        }
        LoginForm->installEventFilter(this);
        LoginForm->show();
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == LoginForm && e->type() == QEvent::Paint && !m_loginShown) {
            m_loginShown = true;
            report("child_main_to_login_ms", msSince(m_sinceMain));
            QTimer::singleShot(0, this, [this] { typePassword(); });
        }
        if (o == mainForm && e->type() == QEvent::Paint && m_loginPressed && !m_mainPainted) {
            m_mainPainted = true;
            // The main window answers when the next event after its first paint is handled.
            QTimer::singleShot(0, this, [this] {
                report("login_to_main_ready_ms", msSince(m_loginClock));
                report("hwm_after_login_mb", statusMb("VmHWM:"));
                report("rss_after_login_mb", statusMb("VmRSS:"));
                awaitDailyReminders();
            });
        }
        return false;
    }

private:
    // The day's reminders are read after the main window answers; meanwhile it must keep answering.
    void awaitDailyReminders()
    {
        auto* tick = new QTimer(this);
        auto* lateness = new QElapsedTimer;
        lateness->start();
        m_worstDelay = 0;
        tick->setInterval(1);
        connect(tick, &QTimer::timeout, this, [this, tick, lateness] {
            m_worstDelay = std::max(m_worstDelay, msSince(*lateness) - 1.0);
            lateness->restart();
            if (mrtxForm->busy()) return;
            tick->stop();
            delete lateness;
            report("login_to_daily_reminders_ms", msSince(m_loginClock));
            report("worst_event_delay_after_login_ms", std::max(0.0, m_worstDelay));
            report("hwm_after_daily_reminders_mb", statusMb("VmHWM:"));
            QTimer::singleShot(200, this, [this] { runSteps(); });
        });
        tick->start();
    }

    // The cashier types the password for typingMs; meanwhile the login window must answer.
    void typePassword()
    {
        auto* tick = new QTimer(this);
        auto* lateness = new QElapsedTimer;
        lateness->start();
        tick->setInterval(10);
        connect(tick, &QTimer::timeout, this, [this, lateness] {
            m_worstDelay = std::max(m_worstDelay, msSince(*lateness) - 10.0);
            lateness->restart();
        });
        tick->start();
        QTimer::singleShot(m_typingMs, this, [this, tick, lateness] {
            tick->stop();
            delete lateness;
            report("worst_event_delay_while_typing_ms", std::max(0.0, m_worstDelay));
            QLineEdit* password = nullptr;
            for (QLineEdit* e : LoginForm->findChildren<QLineEdit*>())
                if (e->echoMode() == QLineEdit::Password) password = e;
            if (!password) { report("failed", 2); std::_Exit(1); }
            password->setText(qv::installSettings().initialSuperPassword);
            mainForm->installEventFilter(this);
            m_loginPressed = true;
            m_loginClock.start();
            pressEnter(password);
        });
    }

    void runSteps()
    {
        QMap<QString, double> r;
        MainPage* front = mainForm->page(0);
        // Cashier front: a card number typed and Enter.
        if (mainForm->mode() != 1) mainForm->switchMode(1);
        settle();
        QLineEdit* card = boxCaptioned(front, QStringLiteral("请输入会员卡号或姓名："));
        QVector<double> lookups;
        for (const QString& c : m_cards) {
            if (!card) break;
            card->setText(c);
            lookups.append(timed([&] { pressEnter(card); }));
        }
        // The walk-in card, which holds the shop's anonymous bills (a large part of them).
        if (card) {
            card->setText(QStringLiteral("0000"));
            report("front_walk_in_ms", timed([&] { pressEnter(card); }));
        }
        std::sort(lookups.begin(), lookups.end());
        if (!lookups.isEmpty()) {
            report("front_lookup_first_ms", lookups.first());
            report("front_lookup_median_ms", lookups[lookups.size() / 2]);
        }
        if (QPushButton* browse = buttonCaptioned(front, QStringLiteral("浏览"))) {
            if (card) card->clear();
            report("front_member_list_first_screen_ms", timed([&] { browse->click(); }));
        }
        // 会员管理: the member list page.
        report("member_list_first_screen_ms", timed([] { mainForm->switchMode(2); }));
        MainPage* list = mainForm->page(1);
        QLineEdit* filter = boxCaptioned(list, QStringLiteral("输入会员卡号或姓名："));
        if (filter) {
            filter->setText(QStringLiteral("88"));
            report("member_filter_88_ms", timed([&] { pressEnter(filter); }));
            filter->setText(QStringLiteral("王"));
            report("member_filter_wang_ms", timed([&] { pressEnter(filter); }));
            filter->clear();
            report("member_filter_cleared_ms", timed([&] { pressEnter(filter); }));
        }
        // 会员多级显示, then back to the list and to the hierarchy again.
        report("hierarchy_first_visit_ms", timed([] { mainForm->pageButtonClicked(1); }));
        report("hwm_after_hierarchy_mb", statusMb("VmHWM:"));
        timed([] { mainForm->pageButtonClicked(0); });
        report("hierarchy_revisit_ms", timed([] { mainForm->pageButtonClicked(1); }));
        report("rss_at_end_mb", statusMb("VmRSS:"));
        report("done", 1);
        std::_Exit(0);  // no exit copy, no clean-up: the next run starts afresh
    }

    QStringList m_cards;
    int m_typingMs;
    QElapsedTimer m_sinceMain, m_loginClock;
    bool m_loginShown = false, m_loginPressed = false, m_mainPainted = false;
    double m_worstDelay = 0;
};

// With QUORVIA_BENCH_SLOW_EVENTS=ms set, every event of the child's loop that takes longer is
// named on stderr (receiver class and name, event type, time since the child started): where a
// worst delay comes from.
class TimedApplication : public QvApplication {
public:
    TimedApplication(int& argc, char** argv) : QvApplication(argc, argv), m_slowMs(qEnvironmentVariable("QUORVIA_BENCH_SLOW_EVENTS").toDouble())
    {
        m_clock.start();
    }
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_slowMs <= 0 || m_depth > 0) return QvApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer t;
        t.start();
        const int type = int(event->type());
        // Named before: the event may delete its receiver.
        const char* cls = receiver->metaObject()->className();
        const QString name = receiver->objectName().isEmpty() && receiver->parent() ? QStringLiteral("in ") + QString::fromLatin1(receiver->parent()->metaObject()->className())
                                                                                    : receiver->objectName();
        const bool r = QvApplication::notify(receiver, event);
        --m_depth;
        const double ms = msSince(t);
        if (ms >= m_slowMs)
            QTextStream(stderr) << "slow event: " << QString::number(ms, 'f', 1) << " ms at " << QString::number(msSince(m_clock), 'f', 0) << " ms, "
                                << cls << " '" << name << "' type " << type << '\n';
        return r;
    }

private:
    double m_slowMs;
    int m_depth = 0;
    QElapsedTimer m_clock;
};

int childMain(int argc, char** argv, const QString& home, const QStringList& cards, int typingMs, int dayOffset)
{
    TimedApplication app(argc, argv);
    if (dayOffset != 0) qv::setFixedNow(QDateTime::currentDateTime().addDays(dayOffset));
    qv::ui::prepareApplication(app);
    qv::setExeDir(home);
    qv::ui::setMessageSink([](const qv::ui::MessageRecord& m) {
        QTextStream(stderr) << "message: " << m.title << ": " << m.text << '\n';
        return false;
    });
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
    Session s(cards, typingMs);
    QTimer::singleShot(0, &s, [&s] { s.start(); });
    return app.exec();
}

// ---------------------------------------------------------------------------------------------
// The parent: runs the children, reads the floors, prints the table.

using Figures = QMap<QString, QVector<double>>;

double median(QVector<double> v)
{
    if (v.isEmpty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool runChild(const QString& self, const QString& home, const QStringList& cards, int typingMs, Figures* figures, int dayOffset = 0)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    QStringList args{QStringLiteral("--child"), home, QStringLiteral("--cards"), cards.join(QLatin1Char(',')), QStringLiteral("--typing-ms"),
                     QString::number(typingMs)};
    if (dayOffset != 0) args << QStringLiteral("--day-offset") << QString::number(dayOffset);
    p.start(self, args);
    QByteArray buffer;
    bool done = false;
    while (!done && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(60000);
        buffer += p.readAllStandardOutput();
        int nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(nl);
            buffer.remove(0, nl + 1);
            const QList<QByteArray> kv = line.split(' ');
            if (kv.size() != 2) continue;
            const QString key = QString::fromLatin1(kv[0]);
            if (key == QLatin1String("child_main_to_login_ms")) (*figures)[QStringLiteral("start_to_login_ms")].append(msSince(t));
            if (key == QLatin1String("done")) done = true;
            if (key == QLatin1String("failed")) return false;
            (*figures)[key].append(kv[1].toDouble());
        }
    }
    p.waitForFinished(10000);
    return done;
}

volatile qint64 g_sink = 0;  // keeps the raw reads from being optimised away

// A raw connection and the same reads the program makes, timed as medians of `runs`.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& path, const QString& key)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray k = key.toUtf8();
        sqlite3_key(db, k.constData(), int(k.size()));
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close(db); }

    // Steps at most `limit` rows reading every column; returns the rows read.
    qint64 run(const char* sql, const QList<QByteArray>& texts = {}, qint64 limit = -1) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            err << "raw: " << sqlite3_errmsg(db) << '\n';
            return -1;
        }
        for (int i = 0; i < texts.size(); ++i) sqlite3_bind_text(st, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
        const int n = sqlite3_column_count(st);
        qint64 rows = 0, sink = 0;
        while ((limit < 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < n; ++c) sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
        }
        sqlite3_finalize(st);
        g_sink = g_sink + sink;
        return rows;
    }
};

double timeMedian(int runs, const std::function<void()>& fn)
{
    QVector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        v.append(msSince(t));
    }
    return median(v);
}

const char* const kMemberList =
    "select [会员卡号],[加入日期],[会员姓名],[性别],[优惠方式],[会员卡等级],[联系地址],[其它信息],[会员积分],[累计消费],[卡内余额],"
    "[剩余次数],[联系电话],[固定电话],[证件号码],[出生日期],[单位职业],[电子邮件],[备注] from [会员信息]  order by [会员卡号]";

QString programFolder(QTemporaryDir& dir, const QString& source)
{
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString path = dir.path() + QStringLiteral("/data/member.zmd");
    if (!source.isEmpty() && !QFile::copy(source, path)) return {};
    return path;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

// A program folder whose settings file names the server: the program opens the server at start-up.
bool serverFolder(QTemporaryDir& dir, const QString& conf)
{
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString target = dir.path() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".conf");
    if (!QFile::copy(conf, target)) return false;
    return QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int parentMain(int argc, char** argv, const QString& source, int runs, int typingMs, const QString& compare, bool newDay, const QString& serverConf)
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString key = qEnvironmentVariableIsSet("QUORVIA_BENCH_KEY") ? qEnvironmentVariable("QUORVIA_BENCH_KEY")
                                                                       : qv::InstallSettings().databasePassword;
    QTemporaryDir bigHome, emptyHome, serverHome;
    const bool onServer = !serverConf.isEmpty();
    if (onServer) {
        const qv::InstallSettings s = qv::InstallSettings::load(serverConf);
        if (s.backend != qv::Backend::Server || !serverFolder(serverHome, serverConf)) { err << serverConf << " 中没有服务器的设置\n"; return 1; }
        try {
            qv::Database db;
            db.openServer(s.server);
            out << "服务器: " << s.server.describe() << "  会员 " << db.scalar(QStringLiteral("select count(*) from [会员信息]")).toLongLong() << '\n';
        } catch (const qv::DbError& e) {
            err << "无法连接服务器: " << e.text() << '\n';
            return 1;
        }
    }
    const QString bigPath = programFolder(bigHome, source);
    const QString emptyPath = programFolder(emptyHome, {});
    if (bigPath.isEmpty()) { err << "无法复制 " << source << '\n'; return 1; }
    {
        // The empty database as the program makes it at its first start.
        qv::setHashCost(qv::HashCost::Interactive);
        qv::Database db;
        db.open(emptyPath, key, true);
        qv::createSchema(db, qv::InstallSettings().initialSuperPassword);
    }
    QStringList cards;
    qint64 members = 0, lines = 0, bills = 0;
    {
        // The same file as the program opens it once first, so that indexes it adds are there
        // for the floors too.
        qv::Database db;
        db.open(bigPath, key);
        qv::upgradeSchema(db);
        QVector<QVector<QVariant>> rows;
        db.query(QStringLiteral("select [会员卡号] from [会员信息] where [会员卡号]<>'0000' order by random() limit 20"), {}, nullptr, &rows);
        for (const auto& r : rows) cards << r.value(0).toString();
        members = db.scalar(QStringLiteral("select count(*) from [会员信息]")).toLongLong();
        bills = db.scalar(QStringLiteral("select count(*) from [会员消费]")).toLongLong();
        lines = db.scalar(QStringLiteral("select count(*) from [消费商品]")).toLongLong();
    }
    out << "数据库: " << source << "  会员 " << members << "  消费单 " << bills << "  消费商品 " << lines << "  文件 "
        << QString::number(QFileInfo(source).size() / 1048576.0, 'f', 1) << " MB\n";
    out << "每项为 " << runs << " 次的中位数; 输入密码用时 " << typingMs << " ms; 负载 " << loadAverage() << '\n';
    if (!compare.isEmpty()) out << "对照程序: " << compare << '\n';
    if (newDay) out << "每次运行为新的一天的第一次登录 (今天 + 1, + 2, …)\n";
    out.flush();

    Figures big, empty, before, server;
    for (int i = 0; i < runs; ++i) {
        if (!compare.isEmpty() && !runChild(compare, bigHome.path(), cards, typingMs, &before)) { err << "子进程失败 (对照程序)\n"; return 1; }
        const int day = newDay ? i + 1 : 0;
        if (!runChild(self, bigHome.path(), cards, typingMs, &big, day)) { err << "子进程失败 (大数据库)\n"; return 1; }
        if (onServer && !runChild(self, serverHome.path(), cards, typingMs, &server, day)) { err << "子进程失败 (服务器)\n"; return 1; }
        // The empty database's lookups are of the walk-in card, the one member it has.
        if (!runChild(self, emptyHome.path(), QStringList(cards.size(), QStringLiteral("0000")), typingMs, &empty, day)) { err << "子进程失败 (空数据库)\n"; return 1; }
    }

    // The floors: the same rows read straight through SQLCipher, on the page-cached file.
    Raw raw(bigPath, key);
    QMap<QString, double> floor;
    floor[QStringLiteral("start_to_login_ms")] = timeMedian(runs, [&] { Raw r(bigPath, key); });
    floor[QStringLiteral("member_list_first_screen_ms")] = timeMedian(runs, [&] { raw.run(kMemberList, {}, 40); });
    floor[QStringLiteral("front_member_list_first_screen_ms")] = timeMedian(runs, [&] {
        raw.run("select [会员卡号],[会员姓名],[会员卡等级] as [会员等级],[联系电话],[联系地址] from [会员信息] order by [会员卡号]", {}, 40);
    });
    floor[QStringLiteral("member_filter_88_ms")] = timeMedian(runs, [&] {
        raw.run("select [会员卡号] from [会员信息] where instr([会员卡号],?1)>0 or instr([会员姓名],?1)>0 order by [会员卡号]", {"88"});
    });
    floor[QStringLiteral("member_filter_wang_ms")] = timeMedian(runs, [&] {
        raw.run("select [会员卡号] from [会员信息] where instr([会员卡号],?1)>0 or instr([会员姓名],?1)>0 order by [会员卡号]", {"王"});
    });
    const auto hierarchyFloor = timeMedian(runs, [&] {
        raw.run("select [会员卡号],[会员姓名],[介绍人] from [会员信息] where [会员卡号]<>'0000' order by [会员卡号]");
    });
    floor[QStringLiteral("hierarchy_first_visit_ms")] = hierarchyFloor;
    floor[QStringLiteral("hierarchy_revisit_ms")] = hierarchyFloor;
    int ci = 0;
    floor[QStringLiteral("front_lookup_median_ms")] = timeMedian(std::max(runs, 20), [&] {
        raw.run("select * from [会员信息] where [会员卡号]=?", {cards.value(ci++ % std::max(1, int(cards.size()))).toUtf8()});
    });

    const QList<QPair<QString, QString>> rows{
        {"start_to_login_ms", "start → login window painted (ms)"},
        {"child_main_to_login_ms", "  of which main() → login window (ms)"},
        {"worst_event_delay_while_typing_ms", "login window: worst event delay while the password is typed (ms)"},
        {"login_to_main_ready_ms", "login → main window answers (ms)"},
        {"login_to_daily_reminders_ms", "login → the day's reminders read and written (ms)"},
        {"worst_event_delay_after_login_ms", "main window: worst event delay meanwhile (ms)"},
        {"front_lookup_median_ms", "cashier front: Enter on a card → member shown, median of 20 (ms)"},
        {"front_lookup_first_ms", "cashier front: fastest lookup (ms)"},
        {"front_walk_in_ms", "cashier front: the walk-in card \"0000\" (ms)"},
        {"front_member_list_first_screen_ms", "cashier front: 浏览 member list, first screen (ms)"},
        {"member_list_first_screen_ms", "会员管理: member list, first screen (ms)"},
        {"member_filter_88_ms", "member list filter \"88\" (ms)"},
        {"member_filter_wang_ms", "member list filter \"王\" (ms)"},
        {"member_filter_cleared_ms", "member list filter cleared (ms)"},
        {"hierarchy_first_visit_ms", "hierarchy page, first visit (ms)"},
        {"hierarchy_revisit_ms", "hierarchy page, revisit (ms)"},
        {"hwm_after_login_mb", "peak memory (VmHWM) after login (MB)"},
        {"hwm_after_daily_reminders_mb", "peak memory (VmHWM) after the day's reminders (MB)"},
        {"hwm_after_hierarchy_mb", "peak memory (VmHWM) after the hierarchy (MB)"},
        {"rss_at_end_mb", "resident memory at the end (MB)"},
    };
    const bool compared = !compare.isEmpty();
    out << "\n| step |" << (compared ? " earlier build |" : "") << " this build | empty database | raw SQLCipher |"
        << (onServer ? " server | server / file |" : "") << "\n|---|---|---|---|" << (compared ? "---|" : "") << (onServer ? "---|---|" : "") << '\n';
    for (const auto& [k, caption] : rows) {
        const auto cell = [](double v) { return v < 0 ? QStringLiteral("—") : QString::number(v, 'f', v < 10 ? 2 : 1); };
        out << "| " << caption << " | ";
        if (compared) out << cell(median(before.value(k))) << " | ";
        out << cell(median(big.value(k))) << " | " << cell(median(empty.value(k))) << " | "
            << (floor.contains(k) ? cell(floor.value(k)) : QStringLiteral("—")) << " |";
        if (onServer) {
            const double f = median(big.value(k)), sv = median(server.value(k));
            out << ' ' << cell(sv) << " | " << (f > 0 && sv >= 0 ? QString::number(sv / f, 'f', 2) : QStringLiteral("—")) << " |";
        }
        out << '\n';
    }
    out << "\n原始数据 (每次运行):\n";
    for (auto it = big.begin(); it != big.end(); ++it) {
        out << "  " << it.key() << ":";
        for (double v : it.value()) out << ' ' << QString::number(v, 'f', 2);
        out << "   | 空:";
        for (double v : empty.value(it.key())) out << ' ' << QString::number(v, 'f', 2);
        if (compared) {
            out << "   | 对照:";
            for (double v : before.value(it.key())) out << ' ' << QString::number(v, 'f', 2);
        }
        if (onServer) {
            out << "   | 服务器:";
            for (double v : server.value(it.key())) out << ' ' << QString::number(v, 'f', 2);
        }
        out << '\n';
    }
    out << "负载 (结束时): " << loadAverage() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QString child, source, compare, serverConf;
    QStringList cards;
    int runs = 5, typingMs = 1000, dayOffset = 0;
    bool newDay = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == QLatin1String("--child")) { child = next; ++i; }
        else if (a == QLatin1String("--cards")) { cards = next.split(QLatin1Char(','), Qt::SkipEmptyParts); ++i; }
        else if (a == QLatin1String("--typing-ms")) { typingMs = next.toInt(); ++i; }
        else if (a == QLatin1String("--runs")) { runs = std::max(1, next.toInt()); ++i; }
        else if (a == QLatin1String("--compare")) { compare = next; ++i; }
        else if (a == QLatin1String("--day-offset")) { dayOffset = next.toInt(); ++i; }
        else if (a == QLatin1String("--new-day")) newDay = true;
        else if (a == QLatin1String("--server")) { serverConf = next; ++i; }
        else source = a;
    }
    if (!child.isEmpty()) return childMain(argc, argv, child, cards, typingMs, dayOffset);
    if (source.isEmpty()) source = qEnvironmentVariable("QUORVIA_BENCH_DB");
    if (source.isEmpty() || !QFile::exists(source)) {
        err << "用法: quorvia_cashier_benchmark <quorvia_generate 生成的数据库> [--runs N] [--typing-ms MS] [--compare 另一版本] [--new-day] [--server 设置文件]  (或设置 QUORVIA_BENCH_DB)\n";
        return 2;
    }
    return parentMain(argc, argv, source, runs, typingMs, compare, newDay, serverConf);
}
