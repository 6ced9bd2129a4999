// Several tills on one database: for each number of processes, a fresh shop (a file, or a database
// of its own on a PostgreSQL server), that many child processes of this program each with its own
// connection through the data module, running random business actions through the rules for a
// bounded time; then the database is checked against the journals and against what every till was
// told had happened, and the actions per second are printed.
//
//   quorvia_concurrency [--procs 2,4,8] [--seconds 20] [--think-ms 2] [--seed 1] [--skip action,…] [--keep]
//                       [--server CONF | --test-server]
//   quorvia_concurrency --selftest [--server CONF | --test-server]
//                                      proves the checks report a database spoilt by hand
//
// --server CONF: on the server of the settings file CONF ([database] lines; its user may create
// databases), a database made for each run; --test-server: the settings file named by
// QV_TEST_SERVER, as the tests find their server (not set: the run fails).
//
// A lock that does not clear in time is a clean refusal; a failed action, a stuck connection or a
// fault in the database fails the run (exit code 1).
#include "checks.h"
#include "shop.h"
#include "work_log.h"
#include "worker.h"

#include "data/db.h"
#include "data/password.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace qv;
using namespace qv::conc;

namespace {

struct Options {
    QList<int> procs{2, 4, 8};
    double seconds = 20;
    int thinkMs = 2;
    quint32 seed = 1;
    bool keep = false;
    QStringList skip;
    QString serverConf;  // empty: a file
    std::optional<ServerSettings> server;
};

void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct RunResult {
    int procs = 0;
    double seconds = 0;
    Tally total;
    QStringList problems;
};

// A fresh shop; returns what the journals start from.
Snapshot createShop(const Target& t)
{
    makeShop(t, kKey, kSuperPassword);
    Database db;
    openPlain(db, t, kKey);
    return readSnapshot(db);
}

// Where one run works: a file in folder, or a database of its own on the server (kept in *scratch
// for the length of the run).
Target makeTarget(const Options& o, const QString& folder, std::unique_ptr<ServerScratch>* scratch)
{
    Target t;
    if (!o.server) {
        t.file = folder + QStringLiteral("/member.zmd");
        return t;
    }
    *scratch = std::make_unique<ServerScratch>(*o.server, scratchName(QStringLiteral("qv_conc")), o.keep);
    t.confPath = o.serverConf;
    t.server = (*scratch)->settings();
    return t;
}

// Runs the tills on the database and reads their logs (in folder); a till that crashed or hung is
// a fault.
QVector<WorkerLog> runTills(const Options& o, const Target& target, const QString& folder, int procs, QStringList* problems)
{
    // Every till opens its connection first; they all start working at the same moment.
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500 + 100 * procs;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 1; i <= procs; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), target.isServer() ? QStringLiteral("-") : target.file,
                  target.isServer() ? target.confPath : QStringLiteral("-"), target.isServer() ? target.server.name : QStringLiteral("-"),
                  QString::number(i), QString::number(o.seconds), QString::number(o.seed * 1000 + quint32(i)),
                  QString::number(o.thinkMs), QString::number(startAt), folder + QStringLiteral("/till%1.log").arg(i),
                  o.skip.isEmpty() ? QStringLiteral("-") : o.skip.join(QLatin1Char(','))});
        children.push_back(std::move(p));
    }
    const int timeoutMs = int((o.seconds + 60) * 1000);
    QElapsedTimer wall;
    wall.start();
    QVector<WorkerLog> logs;
    for (int i = 1; i <= procs; ++i) {
        QProcess& p = *children[i - 1];
        const int left = std::max(1000, timeoutMs - int(wall.elapsed()));
        if (!p.waitForFinished(left)) {
            p.kill();
            p.waitForFinished(5000);
            *problems << QStringLiteral("till %1 did not end in time").arg(i);
        } else if (p.exitStatus() != QProcess::NormalExit) {
            *problems << QStringLiteral("till %1 crashed: %2").arg(i).arg(QString::fromUtf8(p.readAll()).trimmed());
        } else if (const QString said = QString::fromUtf8(p.readAll()).trimmed(); !said.isEmpty()) {
            out(QStringLiteral("  till %1 said: %2").arg(i).arg(said.left(600)));
        }
        logs.push_back(readWorkerLog(folder + QStringLiteral("/till%1.log").arg(i), i));
    }

    return logs;
}

RunResult runOnce(const Options& o, int procs)
{
    RunResult result;
    result.procs = procs;
    QTemporaryDir dir;
    dir.setAutoRemove(!o.keep);
    const QString folder = dir.path() + QStringLiteral("/data");
    QDir().mkpath(folder);
    std::unique_ptr<ServerScratch> scratch;
    Target target;
    Snapshot initial;
    try {
        target = makeTarget(o, folder, &scratch);
        initial = createShop(target);
    } catch (const DbError& e) {
        result.problems << QStringLiteral("the shop could not be made: ") + e.text();
        out(QStringLiteral("%1 processes: the shop could not be made: %2").arg(procs).arg(e.text()));
        return result;
    }
    const QVector<WorkerLog> logs = runTills(o, target, folder, procs, &result.problems);

    QMap<QString, Tally> byAction;
    double longest = 0;
    for (const WorkerLog& w : logs) {
        result.total.add(w.total);
        longest = std::max(longest, w.seconds);
        for (auto it = w.byAction.cbegin(); it != w.byAction.cend(); ++it) byAction[it.key()].add(it.value());
    }
    result.seconds = longest > 0 ? longest : o.seconds;

    try {
        Database db;
        openPlain(db, target, kKey);
        result.problems += checkShop(db, initial, logs);
    } catch (const DbError& e) {
        result.problems << QStringLiteral("the database does not open after the run: ") + e.text();
    }

    out(QStringLiteral("%1 processes, %2 s: %3 actions done (%4 per second), %5 refused by the rules, %6 refused on a lock, %7 stuck, %8 failed")
            .arg(procs)
            .arg(result.seconds, 0, 'f', 1)
            .arg(result.total.done)
            .arg(double(result.total.done) / result.seconds, 0, 'f', 1)
            .arg(result.total.refused)
            .arg(result.total.busy)
            .arg(result.total.stuck)
            .arg(result.total.failed));
    for (auto it = byAction.cbegin(); it != byAction.cend(); ++it)
        out(QStringLiteral("  %1: %2 done, %3 refused, %4 on a lock, %5 stuck, %6 failed")
                .arg(it.key(), -17)
                .arg(it.value().done)
                .arg(it.value().refused)
                .arg(it.value().busy)
                .arg(it.value().stuck)
                .arg(it.value().failed));
    QMap<QString, int> reasons;
    for (const WorkerLog& w : logs)
        for (auto it = w.refusals.cbegin(); it != w.refusals.cend(); ++it) reasons[it.key()] += it.value();
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) {
        const QStringList f = it.key().split(QLatin1Char('\t'));
        out(QStringLiteral("  refused %1× %2: %3").arg(it.value()).arg(f.value(0), f.value(1)));
    }
    for (const WorkerLog& w : logs)
        out(QStringLiteral("  till %1: %2 done, %3 refused, %4 on a lock, %5 stuck, %6 failed")
                .arg(w.worker)
                .arg(w.total.done)
                .arg(w.total.refused)
                .arg(w.total.busy)
                .arg(w.total.stuck)
                .arg(w.total.failed));
    if (result.problems.isEmpty()) {
        out(target.isServer() ? QStringLiteral("  the database holds: journals, balances, points, uses, stock, bill numbers (%1)").arg(target.describe())
                              : QStringLiteral("  the file holds: journals, balances, points, uses, stock, bill numbers, integrity_check ok"));
    } else {
        out(QStringLiteral("  %1 faults:").arg(result.problems.size()));
        for (int i = 0; i < result.problems.size() && i < 40; ++i) out(QStringLiteral("    ") + result.problems[i]);
        if (result.problems.size() > 40) out(QStringLiteral("    … and %1 more").arg(result.problems.size() - 40));
    }
    if (o.keep) out(QStringLiteral("  kept: ") + folder + (target.isServer() ? QStringLiteral(" and ") + target.describe() : QString()));
    return result;
}

// Proves the checks find what they are there for: one till works for a few seconds, the database
// then holds; each fault below, made by hand inside a transaction that is rolled back afterwards,
// must be reported. The faults are plain SQL that both engines run.
int selfTest(const Options& o)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data");
    QDir().mkpath(folder);
    std::unique_ptr<ServerScratch> scratch;
    Target target;
    Snapshot initial;
    try {
        target = makeTarget(o, folder, &scratch);
        initial = createShop(target);
    } catch (const DbError& e) {
        out(QStringLiteral("the shop could not be made: ") + e.text());
        return 1;
    }
    QStringList problems;
    const QVector<WorkerLog> logs = runTills(o, target, folder, 1, &problems);
    Database db;
    try {
        openPlain(db, target, kKey);
        problems += checkShop(db, initial, logs);
    } catch (const DbError& e) {
        problems << QStringLiteral("the database does not open after the run: ") + e.text();
    }
    if (!problems.isEmpty()) {
        out(QStringLiteral("the untouched database is reported faulty:"));
        for (const QString& p : problems) out(QStringLiteral("  ") + p);
        return 1;
    }
    struct Fault {
        const char* what;
        const char* sql;
        const char* reported;
    };
    static const char* const billColumns =
        "[消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额],[所得积分],[操作员],[消费备注],[收款方式],[结帐状态],"
        "[储值卡],[现金],[信用卡],[消费次数]";
    const QString twice = QStringLiteral("insert into [会员消费] (%1) select %1 from [会员消费] where [消费编号]=(select min([消费编号]) from [会员消费])")
                              .arg(QString::fromUtf8(billColumns));
    const QByteArray twiceSql = twice.toUtf8();
    const Fault faults[] = {
        {"a balance changed without a journal row", "update [会员信息] set [卡内余额]=[卡内余额]+0.01 where [会员卡号]='6001'",
         "member 6001: 卡内余额"},
        {"points changed without a bill", "update [会员信息] set [会员积分]=[会员积分]+1 where [会员卡号]='6002'", "member 6002: 会员积分"},
        {"a count use spent without a bill", "update [会员计次充值] set [可用次数]=[可用次数]-1 where [会员卡号]='6001' and [服务编号]='C01'",
         "count card C01 of 6001"},
        {"stock moved without a journal row", "update [商品信息] set [数量]=[数量]+1 where [商品编号]='G01'", "goods G01: 数量"},
        {"a bill number given twice", twiceSql.constData(), "is held by 2 bills"},
        {"lines moved onto another till's bill",
         "update [消费商品] set [消费编号]=(select max([消费编号]) from [会员消费]) where [消费编号]=(select min([消费编号]) from [消费商品] "
         "where [消费编号]<>(select max([消费编号]) from [会员消费]))",
         "holds the lines"},
        {"a bill reported stored but lost", "delete from [会员消费] where [消费编号]=(select max([消费编号]) from [会员消费])", "is not in the file"},
        {"a bill stored though no till was told", "update [会员消费] set [消费备注]='?' where [消费编号]=(select max([消费编号]) from [会员消费])",
         "no till was told"},
        {"a hang-bill row without its bill",
         "insert into [挂帐单] ([挂帐单号],[会员卡号],[挂帐金额]) values('20000101001','6001',10)", "has no bill"},
        {"a recharge no till booked",
         "insert into [会员充值] ([会员卡号],[会员姓名],[交费金额],[优惠金额],[备注]) values('6003','韩梅',100,0,'')", "recharges of 6003"},
    };
    int missed = 0;
    for (const Fault& f : faults) {
        QStringList found;
        try {
            Transaction tx(db);  // never committed: the next fault starts from the untouched database
            if (db.exec(QString::fromUtf8(f.sql)) < 1) found << QStringLiteral("(the fault changed no row)");
            found += checkShop(db, initial, logs);
        } catch (const DbError& e) {
            found << QStringLiteral("(the fault could not be made: %1)").arg(e.text());
        }
        const QString expected = QString::fromUtf8(f.reported);
        const bool seen = std::any_of(found.cbegin(), found.cend(), [&](const QString& p) { return p.contains(expected); });
        out(QStringLiteral("%1: %2").arg(QString::fromUtf8(f.what), seen ? QStringLiteral("found") : QStringLiteral("MISSED")));
        if (!seen) {
            ++missed;
            for (const QString& p : found) out(QStringLiteral("  reported instead: ") + p);
        }
    }
    // The rollbacks left the database as the run did.
    const QStringList after = checkShop(db, initial, logs);
    for (const QString& p : after) out(QStringLiteral("after the faults were rolled back: ") + p);
    return missed == 0 && after.isEmpty() ? 0 : 1;
}

bool parseOptions(const QStringList& args, Options* o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--procs")) {
            o->procs.clear();
            for (const QString& n : next.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int v = n.toInt();
                if (v < 1) return false;
                o->procs << v;
            }
            ++i;
        } else if (a == QLatin1String("--seconds")) {
            o->seconds = next.toDouble();
            if (!(o->seconds > 0)) return false;
            ++i;
        } else if (a == QLatin1String("--think-ms")) {
            o->thinkMs = next.toInt();
            ++i;
        } else if (a == QLatin1String("--seed")) {
            o->seed = next.toUInt();
            ++i;
        } else if (a == QLatin1String("--skip")) {
            o->skip = next.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ++i;
        } else if (a == QLatin1String("--keep")) {
            o->keep = true;
        } else if (a == QLatin1String("--server") && !next.isEmpty()) {
            o->serverConf = next;
            ++i;
        } else if (a == QLatin1String("--test-server")) {
            QString why;
            o->serverConf = testServerConf(&why);
            if (o->serverConf.isEmpty()) {
                out(why);
                return false;
            }
        } else {
            return false;
        }
    }
    return !o->procs.isEmpty();
}

// The server of --server or --test-server; false, having said why, when the settings name none.
bool readServer(Options* o)
{
    if (o->serverConf.isEmpty()) return true;
    QString why;
    o->server = readServerSettings(o->serverConf, &why);
    if (!o->server) out(QStringLiteral("no server to run against: ") + why);
    return o->server.has_value();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    setHashCost(HashCost::Minimum);
    if (args.size() == 11 && args[0] == QLatin1String("--worker")) {
        WorkerOptions w;
        // A file, or the settings file of the server and the run's database on it (the password is
        // read from the settings file, never passed on a command line).
        if (args[2] != QLatin1String("-")) {
            QString why;
            const auto server = readServerSettings(args[2], &why);
            if (!server) {
                out(why);
                return 2;
            }
            w.target.confPath = args[2];
            w.target.server = *server;
            w.target.server.name = args[3];
        } else {
            w.target.file = args[1];
        }
        w.worker = args[4].toInt();
        w.seconds = args[5].toDouble();
        w.seed = args[6].toUInt();
        w.thinkMs = args[7].toInt();
        w.startAtMs = args[8].toLongLong();
        w.logPath = args[9];
        if (args[10] != QLatin1String("-")) w.skip = args[10].split(QLatin1Char(','), Qt::SkipEmptyParts);
        return runWorker(w);
    }
    Options o;
    const QString usage = QStringLiteral("usage: quorvia_concurrency [--procs 2,4,8] [--seconds 20] [--think-ms 2] [--seed 1] [--skip action,…] [--keep] "
                                         "[--server CONF | --test-server]\n       quorvia_concurrency --selftest [--server CONF | --test-server]");
    if (args.value(0) == QLatin1String("--selftest")) {
        if (!parseOptions(args.mid(1), &o)) {
            out(usage);
            return 2;
        }
        if (!readServer(&o)) return 1;
        o.seconds = 3;
        o.skip = QStringList{QStringLiteral("replacement"), QStringLiteral("redemption-fix"), QStringLiteral("redemption-cancel")};
        return selfTest(o);
    }
    if (!parseOptions(args, &o)) {
        out(usage);
        return 2;
    }
    if (!readServer(&o)) return 1;
    QVector<RunResult> results;
    for (int n : o.procs) results.push_back(runOnce(o, n));
    out(QString());
    out(QStringLiteral("| processes | seconds | actions done | per second | refused by rules | refused on a lock | stuck | failed | faults |"));
    out(QStringLiteral("|---|---|---|---|---|---|---|---|---|"));
    bool ok = true;
    for (const RunResult& r : results) {
        out(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |")
                .arg(r.procs)
                .arg(r.seconds, 0, 'f', 1)
                .arg(r.total.done)
                .arg(double(r.total.done) / r.seconds, 0, 'f', 1)
                .arg(r.total.refused)
                .arg(r.total.busy)
                .arg(r.total.stuck)
                .arg(r.total.failed)
                .arg(r.problems.size()));
        ok = ok && r.problems.isEmpty();
    }
    return ok ? 0 : 1;
}
