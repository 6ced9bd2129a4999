// Crash injection: runs one business action on a real database file in a child process and kills
// it (SIGKILL) at every statement boundary in turn, before and after the statement, through a
// preloaded shim; then checks the file: integrity_check ok, and every non-work table exactly as
// before the action or exactly as after it — never a mix.
//
//   quorvia_crash sweep [--all] [action ...]  every boundary of each action, killed before and after
//                                           (of a long action only the file moves and a spread,
//                                           unless --all)
//   quorvia_crash random <count> [seed]     random actions killed at random boundaries or moments
//   quorvia_crash list                      the actions
//   quorvia_crash fulldisk [action ...]     each action on a read-only file and with 0 … 16 KiB of disk left
//   quorvia_crash selftest                  proves the check finds a half-written action
// The shim is found beside the executable (libqv_killshim.so) or in QV_KILL_SHIM.
#include "crash_actions.h"

#include "app/session.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/password.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <csignal>
#include <dlfcn.h>
#include <future>

using namespace qv;

namespace {

const QString kKey = QStringLiteral("qe37nd52vakp");
const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 30, 0));

void unwrappedTransfer(Database& db)
{
    db.exec("update [会员信息] set [卡内余额]=[卡内余额]-40 where [会员卡号]='A'");
    db.exec("update [会员信息] set [卡内余额]=[卡内余额]+40 where [会员卡号]='B'");
}

const crash::Action* findAction(const QString& name)
{
    static const crash::Action selfTestAction{QStringLiteral("unwrapped-transfer"), nullptr, unwrappedTransfer};
    if (name == selfTestAction.name) return &selfTestAction;
    for (const auto& a : crash::actions())
        if (a.name == name) return &a;
    return nullptr;
}

// Every table but the work tables, each row as text, in a stable order.
QByteArray dumpState(Database& db)
{
    QByteArray out;
    for (const QString& table : schemaTables()) {
        if (table.startsWith(QStringLiteral("临时"))) continue;
        QStringList columns;
        QVector<QVector<QVariant>> rows;
        db.query(QStringLiteral("select * from [%1]").arg(table), {}, &columns, &rows);
        QStringList lines;
        for (const auto& r : rows) {
            QStringList cells;
            for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("∅") : v.toString());
            lines << cells.join(QLatin1Char('|'));
        }
        lines.sort();
        out += table.toUtf8() + ":\n" + lines.join(QLatin1Char('\n')).toUtf8() + "\n";
    }
    return out;
}

QByteArray hashOf(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

struct Probe {
    bool intact = false;
    QString problem;
    QByteArray stateHash;
};

Probe probeFile(const QString& path)
{
    Probe p;
    try {
        Database db;
        db.open(path, kKey);
        const QString integrity = db.scalar(QStringLiteral("pragma integrity_check")).toString();
        if (integrity != QLatin1String("ok")) {
            p.problem = QStringLiteral("integrity_check: ") + integrity;
            return p;
        }
        p.stateHash = hashOf(dumpState(db));
        p.intact = true;
    } catch (const DbError& e) {
        p.problem = e.text();
    }
    return p;
}

// One copy of the prepared fixture per run, with any journal the kill leaves beside it.
struct Fixture {
    QTemporaryDir dir;
    QString base;
    QByteArray before, after;
    long boundaries = 0;
    QByteArray kinds;  // per boundary: 's' statement, 'm' file moved or linked, 'u' file removed
};

QString shimPath()
{
    const QString env = qEnvironmentVariable("QV_KILL_SHIM");
    if (!env.isEmpty()) return env;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libqv_killshim.so");
}

// Runs the action in a child; killAt 0 = no kill (the count of boundaries is written), delayUs > 0
// kills after that many microseconds instead of at a boundary.
struct ChildResult {
    bool killed = false;
    bool finished = false;
    int exitCode = 0;
    QString output;
};
ChildResult runChild(const QString& action, const QString& db, long killAt, bool after, const QString& countFile, int delayUs = 0,
                     long long diskLeft = -1, bool readOnly = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), shimPath());
    if (killAt > 0) env.insert(QStringLiteral("QV_KILL_AT"), QString::number(killAt));
    if (after) env.insert(QStringLiteral("QV_KILL_AFTER"), QStringLiteral("1"));
    if (!countFile.isEmpty()) {
        env.insert(QStringLiteral("QV_COUNT_FILE"), countFile);
        env.insert(QStringLiteral("QV_TRACE_FILE"), countFile + QStringLiteral(".trace"));
    }
    if (diskLeft >= 0) env.insert(QStringLiteral("QV_DISK_LEFT"), QString::number(diskLeft));
    if (readOnly) env.insert(QStringLiteral("QV_READ_ONLY"), db);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), action, db});
    p.waitForStarted();
    if (delayUs > 0) {
        QThread::usleep(delayUs);
        ::kill(p.processId(), SIGKILL);
    }
    p.waitForFinished(60000);
    ChildResult r;
    r.output = QString::fromUtf8(p.readAll());
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    return r;
}

// A fresh folder holding a copy of the prepared file, as the data folder of one run.
QString freshCopy(Fixture& f, const QString& folder)
{
    const QString dir = f.dir.path() + QLatin1Char('/') + folder;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/member.zmd");
    QFile::copy(f.base, path);
    return path;
}

bool prepare(const crash::Action& a, Fixture& f)
{
    QDir().mkpath(f.dir.path() + QStringLiteral("/base"));
    f.base = f.dir.path() + QStringLiteral("/base/member.zmd");
    {
        Database db;
        db.open(f.base, kKey, true);
        createSchema(db, QStringLiteral("9627"));
        a.prepare(db);
        f.before = hashOf(dumpState(db));
    }
    const QString work = freshCopy(f, QStringLiteral("clean"));
    const QString countFile = f.dir.path() + QStringLiteral("/count");
    const ChildResult r = runChild(a.name, work, 0, false, countFile);
    if (!r.finished || r.exitCode != 0) {
        std::fprintf(stderr, "%s: the action fails without a kill: %s\n", qPrintable(a.name), qPrintable(r.output));
        return false;
    }
    QFile c(countFile);
    c.open(QIODevice::ReadOnly);
    f.boundaries = c.readAll().trimmed().toLong();
    QFile trace(countFile + QStringLiteral(".trace"));
    trace.open(QIODevice::ReadOnly);
    f.kinds = trace.readAll();
    const Probe p = probeFile(work);
    f.after = p.stateHash;
    if (f.after == f.before && a.changesState) {
        std::fprintf(stderr, "%s: the action changes nothing; the check would prove nothing\n", qPrintable(a.name));
        return false;
    }
    return true;
}

// A resumable action left half way: run again on what was left, it must end with the state after.
bool finishedByRerun(const crash::Action& a, const Fixture& f, const QString& work)
{
    if (!a.resumable) return false;
    const ChildResult r = runChild(a.name, work, 0, false, {});
    return r.finished && r.exitCode == 0 && probeFile(work).stateHash == f.after;
}

// Kills one run and checks the file. Returns false on an inconsistent file.
bool killAndCheck(const crash::Action& a, Fixture& f, long killAt, bool after, int delayUs, QString* report,
                  const QString& folder = QStringLiteral("run"))
{
    const QString work = freshCopy(f, folder);
    runChild(a.name, work, killAt, after, {}, delayUs);
    const Probe p = probeFile(work);
    if (!p.intact) {
        *report = QStringLiteral("%1 kill %2%3: %4").arg(a.name).arg(killAt).arg(after ? "+" : "").arg(p.problem);
        return false;
    }
    if (p.stateHash != f.before && p.stateHash != f.after && !finishedByRerun(a, f, work)) {
        *report = QStringLiteral("%1 kill %2%3: half-written (neither before nor after)").arg(a.name).arg(killAt).arg(after ? "+" : "");
        return false;
    }
    if (a.verify) {
        const QString problem = a.verify(work);
        if (!problem.isEmpty()) {
            *report = QStringLiteral("%1 kill %2%3: %4").arg(a.name).arg(killAt).arg(after ? "+" : "").arg(problem);
            return false;
        }
    }
    return true;
}

int childMain(const QString& action, const QString& db)
{
    const crash::Action* a = findAction(action);
    if (!a) return 3;
    setFixedNow(kNow);
    setHashCost(HashCost::Minimum);
    setCurrentOperator(QStringLiteral("收银员"));
    try {
        // The program's own connection: the data module, opened as at start-up.
        OstrelDMForm = new TOstrelDMForm;
        OstrelDMForm->openDatabase(db, kKey, QStringLiteral("9627"));
        Database& d = OstrelDMForm->mainADOC;
        // From here on every statement and file move is a boundary where the shim may kill.
        if (auto arm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "qv_shim_arm"))) arm();
        // Refused by the database (a full disk) or by the action itself: the program must still
        // read and work afterwards.
        auto refused = [](const QString& text) {
            std::printf("REFUSED %s\n", qPrintable(text));
            std::fflush(stdout);
            if (!OstrelDMForm->mainADOC.isOpen()) throw std::runtime_error("left without a connection");
            OstrelDMForm->mainADOC.scalar(QStringLiteral("select count(*) from [会员信息]"));
            return 10;
        };
        try {
            a->run(d);
        } catch (const DbError& e) {
            return refused(e.text());
        } catch (const crash::Refused& e) {
            return refused(QString::fromStdString(e.what()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

struct SweepResult {
    bool prepared = false;
    long boundaries = 0, kills = 0, bad = 0;
    QStringList reports;
};

// The boundaries to kill at: all of them, or for a long action (a compaction writes page after
// page) every file move with its neighbours, the first and last statements and an even spread.
QVector<long> chosenBoundaries(const Fixture& f, bool all)
{
    const long kLongAction = 120, kSpread = 24;
    QVector<long> chosen;
    if (all || f.boundaries <= kLongAction) {
        for (long n = 1; n <= f.boundaries; ++n) chosen << n;
        return chosen;
    }
    QSet<long> pick;
    for (long n = 1; n <= f.boundaries; ++n) {
        const bool fileMove = n - 1 < f.kinds.size() && f.kinds.at(int(n - 1)) == 'm';
        if (fileMove) pick << n - 1 << n << n + 1;
        if (n <= 10 || n > f.boundaries - 10) pick << n;
    }
    for (long i = 0; i < kSpread; ++i) pick << 1 + i * (f.boundaries - 1) / (kSpread - 1);
    for (long n : pick)
        if (n >= 1 && n <= f.boundaries) chosen << n;
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// Kills of one action, in a few workers with their own run folders.
SweepResult sweepAction(const crash::Action& a, bool all)
{
    SweepResult r;
    Fixture f;
    if (!prepare(a, f)) return r;
    r.prepared = true;
    r.boundaries = f.boundaries;
    const QVector<long> chosen = chosenBoundaries(f, all);
    const int kWorkers = 4;
    std::vector<std::future<SweepResult>> parts;
    for (int w = 0; w < kWorkers; ++w) {
        parts.push_back(std::async(std::launch::async, [&, w] {
            SweepResult part;
            for (int i = w; i < chosen.size(); i += kWorkers) {
                for (bool after : {false, true}) {
                    QString report;
                    ++part.kills;
                    if (!killAndCheck(a, f, chosen[i], after, 0, &report, QStringLiteral("run%1").arg(w))) {
                        ++part.bad;
                        part.reports << report;
                    }
                }
            }
            return part;
        }));
    }
    for (auto& p : parts) {
        const SweepResult part = p.get();
        r.kills += part.kills;
        r.bad += part.bad;
        r.reports << part.reports;
    }
    return r;
}

// The actions run side by side, each in its own folder; the figures are printed in action order.
int sweep(QStringList names)
{
    const bool all = names.removeAll(QStringLiteral("--all")) > 0;
    std::vector<const crash::Action*> chosen;
    for (const auto& a : crash::actions())
        if (names.isEmpty() || names.contains(a.name)) chosen.push_back(&a);
    std::vector<std::future<SweepResult>> running;
    for (const crash::Action* a : chosen) running.push_back(std::async(std::launch::async, sweepAction, std::cref(*a), all));
    long kills = 0, bad = 0;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const SweepResult r = running[i].get();
        if (!r.prepared) return 2;
        for (const QString& report : r.reports) std::printf("INCONSISTENT %s\n", qPrintable(report));
        std::printf("%-18s boundaries %4ld  kills %5ld  inconsistent %ld\n", qPrintable(chosen[i]->name), r.boundaries, r.kills, r.bad);
        kills += r.kills;
        bad += r.bad;
    }
    std::printf("total kills %ld, inconsistent files %ld\n", kills, bad);
    return bad == 0 ? 0 : 1;
}

// The harness must see a half-written action: two updates of a transfer without a transaction.
int selfTest()
{
    const crash::Action unwrapped{QStringLiteral("unwrapped-transfer"), [](Database& db) {
        db.exec("insert into [会员信息] ([会员卡号],[卡内余额]) values('A',100)");
        db.exec("insert into [会员信息] ([会员卡号],[卡内余额]) values('B',0)");
    }, nullptr};
    Fixture f;
    if (!prepare(unwrapped, f)) return 2;
    long bad = 0;
    for (long n = 1; n <= f.boundaries; ++n) {
        QString report;
        if (!killAndCheck(unwrapped, f, n, true, 0, &report)) ++bad;
    }
    std::printf("unwrapped transfer: %ld boundaries, %ld half-written files found\n", f.boundaries, bad);
    return bad > 0 ? 0 : 1;
}

// Each action on a read-only file and on a disk with little space left: it either completes or is
// refused with the provider's text, the connection still reads, and the file is whole (before or
// after). On the read-only file it must be refused.
int fullDisk(const QStringList& names)
{
    long runs = 0, bad = 0, refused = 0;
    for (const auto& a : crash::actions()) {
        if (!names.isEmpty() && !names.contains(a.name)) continue;
        Fixture f;
        if (!prepare(a, f)) return 2;
        // -1: a read-only file instead of a full disk.
        for (long long left : {-1LL, 0LL, 100LL, 1024LL, 4096LL, 8192LL, 16384LL}) {
            ++runs;
            const QString work = freshCopy(f, QStringLiteral("full"));
            const bool readOnly = left < 0;
            const ChildResult r = runChild(a.name, work, 0, false, {}, 0, readOnly ? -1 : left, readOnly);
            if (readOnly && a.writesInPlace && r.exitCode != 10) {
                ++bad;
                std::printf("READ-ONLY %s: not refused: %s\n", qPrintable(a.name), qPrintable(r.output.trimmed()));
                continue;
            }
            const Probe p = probeFile(work);
            QString problem;
            if (!r.finished || (r.exitCode != 0 && r.exitCode != 10)) problem = QStringLiteral("ended badly: ") + r.output.trimmed();
            else if (r.exitCode == 10 && !r.output.contains(QStringLiteral("REFUSED "))) problem = QStringLiteral("no provider text");
            else if (!p.intact) problem = p.problem;
            else if (p.stateHash != f.before && p.stateHash != f.after && !finishedByRerun(a, f, work)) problem = QStringLiteral("half-written");
            if (r.exitCode == 10) ++refused;
            if (!problem.isEmpty()) {
                ++bad;
                std::printf("%s %s with %lld bytes left: %s\n", readOnly ? "READ-ONLY" : "FULL DISK", qPrintable(a.name), left,
                            qPrintable(problem));
            }
        }
    }
    std::printf("full-disk runs %ld, refused cleanly %ld, faults %ld\n", runs, refused, bad);
    return bad == 0 ? 0 : 1;
}

int randomRun(long count, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<std::unique_ptr<Fixture>> fixtures;
    for (const auto& a : crash::actions()) {
        fixtures.push_back(std::make_unique<Fixture>());
        if (!prepare(a, *fixtures.back())) return 2;
    }
    long bad = 0;
    for (long i = 0; i < count; ++i) {
        const size_t k = rng.bounded(static_cast<quint32>(crash::actions().size()));
        const auto& a = crash::actions()[k];
        Fixture& f = *fixtures[k];
        QString report;
        const bool atMoment = rng.bounded(2) == 0;
        const bool ok = atMoment ? killAndCheck(a, f, 0, false, 1 + rng.bounded(60000), &report)
                                 : killAndCheck(a, f, 1 + rng.bounded(static_cast<quint32>(f.boundaries)), rng.bounded(2) == 1, 0, &report);
        if (!ok) {
            ++bad;
            std::printf("INCONSISTENT %s\n", qPrintable(report));
        }
    }
    std::printf("random kills %ld (seed %u), inconsistent files %ld\n", count, seed, bad);
    return bad == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--child")) return childMain(args[1], args[2]);
    if (!args.isEmpty() && args[0] == QLatin1String("list")) {
        // Each action with its number of boundaries.
        for (const auto& a : crash::actions()) {
            Fixture f;
            if (!prepare(a, f)) return 2;
            std::printf("%-18s %ld\n", qPrintable(a.name), f.boundaries);
        }
        return 0;
    }
    if (!args.isEmpty() && args[0] == QLatin1String("sweep")) return sweep(args.mid(1));
    if (!args.isEmpty() && args[0] == QLatin1String("selftest")) return selfTest();
    if (!args.isEmpty() && args[0] == QLatin1String("fulldisk")) return fullDisk(args.mid(1));
    if (args.size() >= 2 && args[0] == QLatin1String("random"))
        return randomRun(args[1].toLong(), args.size() > 2 ? args[2].toUInt() : QRandomGenerator::system()->generate());
    std::fprintf(stderr, "usage: quorvia_crash sweep [action ...] | random <count> [seed] | list\n");
    return 2;
}
