// Several tills on one database file: for each number of processes, a fresh shop file, that many
// child processes of this program each with its own connection through the data module, running
// random business actions through the rules for a bounded time; then the file is checked against
// the journals and against what every till was told had happened, and the actions per second are
// printed.
//
//   quorvia_concurrency [--procs 2,4,8] [--seconds 20] [--think-ms 2] [--seed 1] [--skip action,…] [--keep]
//   quorvia_concurrency --selftest     proves the checks report a file spoilt by hand
//
// A lock that does not clear in time is a clean refusal; a failed action, a stuck connection or a
// fault in the file fails the run (exit code 1).
#include "checks.h"
#include "shop.h"
#include "work_log.h"
#include "worker.h"

#include "data/db.h"
#include "data/password.h"
#include "data/schema.h"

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

// A fresh shop file; returns what the journals start from.
Snapshot createShop(const QString& path)
{
    Database db;
    db.open(path, kKey, true);
    createSchema(db, kSuperPassword);
    seedShop(db);
    return readSnapshot(db);
}

// Runs the tills on the file and reads their logs; a till that crashed or hung is a fault.
QVector<WorkerLog> runTills(const Options& o, const QString& path, int procs, QStringList* problems)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Every till opens its connection first; they all start working at the same moment.
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500 + 100 * procs;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 1; i <= procs; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), path, QString::number(i), QString::number(o.seconds), QString::number(o.seed * 1000 + quint32(i)),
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
    const QString path = folder + QStringLiteral("/member.zmd");
    const Snapshot initial = createShop(path);
    const QVector<WorkerLog> logs = runTills(o, path, procs, &result.problems);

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
        db.open(path, kKey);
        result.problems += checkShop(db, initial, logs);
    } catch (const DbError& e) {
        result.problems << QStringLiteral("the file does not open after the run: ") + e.text();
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
        out(QStringLiteral("  the file holds: journals, balances, points, uses, stock, bill numbers, integrity_check ok"));
    } else {
        out(QStringLiteral("  %1 faults:").arg(result.problems.size()));
        for (int i = 0; i < result.problems.size() && i < 40; ++i) out(QStringLiteral("    ") + result.problems[i]);
        if (result.problems.size() > 40) out(QStringLiteral("    … and %1 more").arg(result.problems.size() - 40));
    }
    if (o.keep) out(QStringLiteral("  kept: ") + folder);
    return result;
}

// Proves the checks find what they are there for: one till works for a few seconds, the file then
// holds; each fault below, made by hand on a copy of it, must be reported.
int selfTest(const Options& o)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/member.zmd");
    const Snapshot initial = createShop(path);
    QStringList problems;
    const QVector<WorkerLog> logs = runTills(o, path, 1, &problems);
    {
        Database db;
        db.open(path, kKey);
        problems += checkShop(db, initial, logs);
    }
    if (!problems.isEmpty()) {
        out(QStringLiteral("the untouched file is reported faulty:"));
        for (const QString& p : problems) out(QStringLiteral("  ") + p);
        return 1;
    }
    struct Fault {
        const char* what;
        const char* sql;
        const char* reported;
    };
    static const Fault faults[] = {
        {"a balance changed without a journal row", "update [会员信息] set [卡内余额]=[卡内余额]+0.01 where [会员卡号]='6001'",
         "member 6001: 卡内余额"},
        {"points changed without a bill", "update [会员信息] set [会员积分]=[会员积分]+1 where [会员卡号]='6002'", "member 6002: 会员积分"},
        {"a count use spent without a bill", "update [会员计次充值] set [可用次数]=[可用次数]-1 where [会员卡号]='6001' and [服务编号]='C01'",
         "count card C01 of 6001"},
        {"stock moved without a journal row", "update [商品信息] set [数量]=[数量]+1 where [商品编号]='G01'", "goods G01: 数量"},
        {"a bill number given twice", "insert into [会员消费] select * from [会员消费] where rowid=(select min(rowid) from [会员消费])",
         "is held by 2 bills"},
        {"a line on another till's bill",
         "update [消费商品] set [消费编号]=(select max([消费编号]) from [会员消费]) where rowid=(select min(rowid) from [消费商品] "
         "where [消费编号]<>(select max([消费编号]) from [会员消费]))",
         "holds the lines"},
        {"a bill reported stored but lost", "delete from [会员消费] where rowid=(select max(rowid) from [会员消费])", "is not in the file"},
        {"a bill stored though no till was told", "update [会员消费] set [消费备注]='?' where rowid=(select max(rowid) from [会员消费])",
         "no till was told"},
        {"a hang-bill row without its bill",
         "insert into [挂帐单] ([挂帐单号],[会员卡号],[挂帐金额]) values('20000101001','6001',10)", "has no bill"},
        {"a recharge no till booked",
         "insert into [会员充值] ([会员卡号],[会员姓名],[交费金额],[优惠金额],[备注]) values('6003','韩梅',100,0,'')", "recharges of 6003"},
    };
    int missed = 0;
    for (const Fault& f : faults) {
        const QString copy = folder + QStringLiteral("/tampered.zmd");
        QFile::remove(copy);
        QFile::copy(path, copy);
        QStringList found;
        {
            Database db;
            db.open(copy, kKey);
            db.exec(QString::fromUtf8(f.sql));
            found = checkShop(db, initial, logs);
        }
        const QString expected = QString::fromUtf8(f.reported);
        const bool seen = std::any_of(found.cbegin(), found.cend(), [&](const QString& p) { return p.contains(expected); });
        out(QStringLiteral("%1: %2").arg(QString::fromUtf8(f.what), seen ? QStringLiteral("found") : QStringLiteral("MISSED")));
        if (!seen) {
            ++missed;
            for (const QString& p : found) out(QStringLiteral("  reported instead: ") + p);
        }
    }
    return missed == 0 ? 0 : 1;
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
        } else {
            return false;
        }
    }
    return !o->procs.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    setHashCost(HashCost::Minimum);
    if (args.size() == 9 && args[0] == QLatin1String("--worker")) {
        WorkerOptions w;
        w.dbPath = args[1];
        w.worker = args[2].toInt();
        w.seconds = args[3].toDouble();
        w.seed = args[4].toUInt();
        w.thinkMs = args[5].toInt();
        w.startAtMs = args[6].toLongLong();
        w.logPath = args[7];
        if (args[8] != QLatin1String("-")) w.skip = args[8].split(QLatin1Char(','), Qt::SkipEmptyParts);
        return runWorker(w);
    }
    Options o;
    if (args.value(0) == QLatin1String("--selftest")) {
        o.seconds = 3;
        o.skip = QStringList{QStringLiteral("replacement"), QStringLiteral("redemption-fix"), QStringLiteral("redemption-cancel")};
        return selfTest(o);
    }
    if (!parseOptions(args, &o)) {
        out(QStringLiteral("usage: quorvia_concurrency [--procs 2,4,8] [--seconds 20] [--think-ms 2] [--seed 1] [--skip action,…] [--keep]"));
        return 2;
    }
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
