// Settlements per second and how long one takes, with 1, 4 and 16 tills at once: each till a child
// process with its own connection through the data module, settling cash bills through the real
// rules back to back for a fixed time (startBill, one to three lines, settleNewBill), on a fresh
// database file and, with a server, on a fresh database of the server.
//
//   quorvia_till_throughput [--tills 1,4,16] [--seconds 10] [--server CONF | --test-server] [--server-only] [--keep]
//
// Each settlement is timed in three parts, so that a run that does not grow with the tills shows
// where its time goes: the begin of its transaction (where a till waits for the one writer's lock:
// "begin immediate" on the file, the lock the server's write transactions take), the statements of
// settleNewBill inside it, and the commit. The bill's start and lines (their own short transactions
// on the work tables) are timed apart and are not part of a settlement's latency.
#include "concurrency/shop.h"
#include "concurrency/target.h"

#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/settlement.h"
#include "data/OstrelDM.h"
#include "data/db.h"
#include "data/password.h"
#include "data/values.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

using namespace qv;
using namespace qv::conc;

namespace {

// Writes the line as UTF-8, which is what runOnce decodes when it quotes a failed till's output.
// The flush puts each line out at once even when stdout is a pipe, so progress shows during long
// runs.
void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// One settlement, in microseconds.
struct Timing {
    // The field order is a rule: runTill writes its S line in this order and runOnce builds a
    // Timing from the columns by position.
    qint64 begin = 0, statements = 0, commit = 0, prepare = 0;
    qint64 total() const { return begin + statements + commit; }
};

// ---- a till

int runTill(const Target& target, int till, double seconds, qint64 startAtMs, const QString& outPath)
{
    QFile file(outPath);
    // Exit code 3 is the only sign of this failure, since there is no log to write it to. The
    // parent reports the code.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return 3;
    QTextStream log(&file);
    setCurrentOperator(QStringLiteral("收银员%1").arg(till));
    OstrelDMForm = new TOstrelDMForm;
    try {
        openShop(*OstrelDMForm, target, kKey, kSuperPassword);
    } catch (const DbError& e) {
        log << "OPENFAIL\t" << e.text() << '\n';
        return 2;
    }
    Database& db = OstrelDMForm->mainADOC;
    // All tills start on the same wall-clock moment, which separate processes can share. A till
    // that is ready too late does not wait and starts at once.
    const qint64 wait = startAtMs - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0) QThread::msleep(wait);

    // A fixed seed for each till, 1001 for till 1, gives different draws between tills but the
    // same sequence from run to run, so runs stay comparable.
    QRandomGenerator rng(quint32(1000 + till));
    const QVector<ShopMember>& shop = members();
    const QStringList codes = saleCodes();
    int done = 0, refused = 0, busy = 0, failed = 0;
    qint64 busyUs = 0;  // time spent in attempts refused on a lock
    QElapsedTimer clock, step, attempt;
    clock.start();
    const qint64 limit = qint64(seconds * 1000);
    // The limit is checked only between bills, so the last one may run past it. That is why the
    // END line carries the time really taken and not the time asked for.
    while (clock.elapsed() < limit) {
        const ShopMember& m = shop[int(rng.bounded(quint32(shop.size())))];
        Timing t;
        // Covers the whole attempt from startBill on, unlike step, which is restarted for each
        // part. Only the lock-refusal branch reads it.
        attempt.start();
        try {
            step.start();
            const bill::BillStart st = bill::startBill(db, m.level);
            double total = 0;
            const int lines = 1 + int(rng.bounded(3));
            for (int i = 0; i < lines; ++i) {
                const auto item = bill::findItem(db, codes[int(rng.bounded(quint32(codes.size())))]);
                // A code that finds no item is skipped, so a bill can have fewer lines than were
                // drawn.
                if (!item) continue;
                const double quantity = 1 + rng.bounded(2);
                total += bill::appendLine(db, {item->code, item->name, item->listPrice, bill::itemRate(st.rates, item, item->minimumRate), quantity,
                                               std::nullopt})
                             .amount;
            }
            bill::NewBill b{m.card, m.name, m.mode, m.level, QString::number(roundCent(total), 'f', 2), QString::number(st.pointsBase, 'g', 15),
                            QStringLiteral("t%1").arg(till), {}};
            b.payment.button = bill::PayButton::Cash;
            // Must be read before step restarts. It takes in the start of the bill, its lines and
            // the filling of b.
            t.prepare = step.nsecsElapsed() / 1000;
            // The settlement joins this transaction: its begin is timed alone.
            step.start();
            Transaction tx(db);
            t.begin = step.nsecsElapsed() / 1000;
            step.start();
            const bill::Settlement settled = bill::settleNewBill(db, b);
            t.statements = step.nsecsElapsed() / 1000;
            // A refusal by the rules leaves the block without a commit and writes no S line. It is
            // counted in END, but its time enters neither the latencies nor the busy time.
            if (!settled.done) {
                ++refused;
                continue;
            }
            step.start();
            tx.commit();
            t.commit = step.nsecsElapsed() / 1000;
            // Counted and logged only once commit has returned. An exception from any earlier step
            // drops the half-filled Timing, so the percentiles describe completed settlements
            // alone.
            ++done;
            log << "S\t" << t.begin << '\t' << t.statements << '\t' << t.commit << '\t' << t.prepare << '\n';
        } catch (const DbError& e) {
            // A lock refusal is an expected result under load: it is counted and its lost time
            // added up, but it is not logged as an error. The loop then goes on with a new bill
            // and does not retry this one.
            if (e.busy()) {
                ++busy;
                busyUs += attempt.nsecsElapsed() / 1000;
            } else if (failed++ < 5)
                log << "ERROR\t" << QString(e.text()).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        }
    }
    // The last record of a complete run, and the parent takes its absence as a till that did not
    // finish. Its seven tab-separated fields are read by position in runOnce.
    log << "END\t" << clock.elapsed() << '\t' << done << '\t' << refused << '\t' << busy << '\t' << failed << '\t' << busyUs << '\n';
    log.flush();
    OstrelDMForm->closeDatabase();
    return 0;
}

// ---- the parent

struct Options {
    QList<int> tills{1, 4, 16};
    double seconds = 10;
    QString serverConf;
    // Filled by main from serverConf. runOnce dereferences it without a check when onServer is
    // true, and main asks for that only when it is set.
    std::optional<ServerSettings> server;
    bool serverOnly = false;
    bool keep = false;
};

// One table row: the figures of all tills of one run added together. The counts and times come
// from the END lines, the timings from the S lines.
struct Result {
    QString where;
    int tills = 0;
    double seconds = 0;
    qint64 done = 0, refused = 0, busy = 0, failed = 0;
    qint64 busyUs = 0, tillUs = 0;  // all tills: time in attempts refused on a lock, and running
    QVector<Timing> timings;
    QStringList problems;
};

// Nearest-rank percentile, on a copy because it sorts. With 150 values and p 0.99, ceil(148.5) is
// 149, so index 148 is returned; with 4 values the median is the second, not an average. The clamp
// keeps the index in range, and an empty list gives 0.
qint64 percentile(QVector<qint64> v, double p)
{
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    const int i = std::clamp(int(std::ceil(p * v.size())) - 1, 0, int(v.size()) - 1);
    return v[i];
}

// Microseconds to milliseconds, with two decimals below 10 ms and one from there on: 4210 gives
// "4.21" and 12345 gives "12.3".
QString ms(qint64 us) { return QString::number(double(us) / 1000.0, 'f', us < 10000 ? 2 : 1); }

// Makes a fresh shop, starts the tills together, waits for them and adds up their logs. Trouble
// with a till goes into problems and does not stop the run, so the other tills' figures still
// count.
Result runOnce(const Options& o, bool onServer, int tills)
{
    Result r;
    r.tills = tills;
    r.where = onServer ? QStringLiteral("server") : QStringLiteral("file");
    // Holds the tills' logs in server runs too. It is declared, like scratch, before the children,
    // so it outlives them, and the logs must be read before this function returns.
    QTemporaryDir dir;
    dir.setAutoRemove(!o.keep);
    Target target;
    std::unique_ptr<ServerScratch> scratch;
    try {
        if (onServer) {
            scratch = std::make_unique<ServerScratch>(*o.server, scratchName(QStringLiteral("qv_tput")), o.keep);
            target.confPath = o.serverConf;
            target.server = scratch->settings();
        } else {
            target.file = dir.path() + QStringLiteral("/member.zmd");
        }
        makeShop(target, kKey, kSuperPassword);
    } catch (const DbError& e) {
        r.problems << QStringLiteral("the shop could not be made: ") + e.text();
        return r;
    }
    // Taken after the shop is made, so that work does not use up the lead time. More tills get
    // more time to start and connect: 16 tills have 1500 + 1600 = 3100 ms.
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500 + 100 * tills;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 1; i <= tills; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--till"), onServer ? QStringLiteral("-") : target.file, onServer ? target.confPath : QStringLiteral("-"),
                  onServer ? target.server.name : QStringLiteral("-"), QString::number(i), QString::number(o.seconds), QString::number(startAt),
                  dir.path() + QStringLiteral("/till%1.txt").arg(i)});
        children.push_back(std::move(p));
    }
    for (int i = 1; i <= tills; ++i) {
        QProcess& p = *children[i - 1];
        // The tills run side by side, so waiting for them in turn costs little more than the
        // slowest one. Each wait allows 60 s beyond the run, 70 s for a 10 s run, for start-up and
        // a last slow settlement.
        if (!p.waitForFinished(int((o.seconds + 60) * 1000))) {
            p.kill();
            p.waitForFinished(5000);
            r.problems << QStringLiteral("till %1 did not end in time").arg(i);
        } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            r.problems << QStringLiteral("till %1 ended with %2: %3").arg(i).arg(p.exitCode()).arg(QString::fromUtf8(p.readAll()).trimmed());
        }
        // Read even after a kill or a bad exit code, because the log may hold the reason. A till
        // cut short can add timings from its S lines but no counts, as those come only with END.
        QFile f(dir.path() + QStringLiteral("/till%1.txt").arg(i));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            r.problems << QStringLiteral("till %1 wrote no figures").arg(i);
            continue;
        }
        bool ended = false;
        while (!f.atEnd()) {
            const QStringList x = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
            // The field count is checked before indexing, so an incomplete line, as a killed till
            // may leave, is passed over.
            if (x.value(0) == QLatin1String("S") && x.size() == 5) {
                r.timings.push_back({x[1].toLongLong(), x[2].toLongLong(), x[3].toLongLong(), x[4].toLongLong()});
            } else if (x.value(0) == QLatin1String("END") && x.size() == 7) {
                ended = true;
                // The rate is taken over the slowest till: with tills at 10.0 and 10.2 s the
                // settlements are divided by 10.2.
                r.seconds = std::max(r.seconds, x[1].toDouble() / 1000.0);
                r.done += x[2].toLongLong();
                r.refused += x[3].toLongLong();
                r.busy += x[4].toLongLong();
                r.failed += x[5].toLongLong();
                r.busyUs += x[6].toLongLong();
                // END gives milliseconds; times 1000 makes them microseconds like busyUs, which is
                // later divided by this sum.
                r.tillUs += x[1].toLongLong() * 1000;
            } else if (x.value(0) == QLatin1String("ERROR") || x.value(0) == QLatin1String("OPENFAIL")) {
                r.problems << QStringLiteral("till %1: %2").arg(i).arg(x.mid(1).join(QLatin1Char(' ')));
            }
        }
        if (!ended) r.problems << QStringLiteral("till %1 did not finish its run").arg(i);
    }
    // When no till delivered an END line, the time asked for is used, so the rate is not divided
    // by zero.
    if (r.seconds <= 0) r.seconds = o.seconds;
    return r;
}

qint64 mean(const QVector<qint64>& v)
{
    if (v.isEmpty()) return 0;
    qint64 sum = 0;
    for (qint64 x : v) sum += x;
    return sum / v.size();
}

// Turns the list of timings into one list per part, because percentile and mean work on plain
// numbers. Each part is ranked by itself, so the medians of the parts need not add up to the
// median of the total.
struct Columns {
    QVector<qint64> total, begin, statements, commit, prepare;
    explicit Columns(const Result& r)
    {
        for (const Timing& t : r.timings) {
            total << t.total();
            begin << t.begin;
            statements << t.statements;
            commit << t.commit;
            prepare << t.prepare;
        }
    }
};

// Prints one row of the first table; the order of the arg calls must follow the header line in
// main. Refusals by the rules and failures other than locks share the last column.
void report(const Result& r)
{
    const Columns c(r);
    out(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 / %8 | %9 / %10 | %11 / %12 | %13 / %14 | %15 | %16 |")
            .arg(r.where)
            .arg(r.tills)
            .arg(r.done)
            .arg(double(r.done) / r.seconds, 0, 'f', 1)
            .arg(ms(percentile(c.total, 0.5)))
            .arg(ms(percentile(c.total, 0.99)))
            .arg(ms(percentile(c.prepare, 0.5)), ms(percentile(c.prepare, 0.99)))
            .arg(ms(percentile(c.begin, 0.5)), ms(percentile(c.begin, 0.99)))
            .arg(ms(percentile(c.statements, 0.5)), ms(percentile(c.statements, 0.99)))
            .arg(ms(percentile(c.commit, 0.5)), ms(percentile(c.commit, 0.99)))
            .arg(r.busy)
            .arg(r.refused + r.failed));
}

// Where the tills' time went: the mean of each part of a settlement, and the share of all the
// tills' running time spent in each part and in attempts refused on a lock.
void reportShares(const Result& r)
{
    const Columns c(r);
    const double running = double(r.tillUs);
    // The mean is per completed settlement, the share is over all tills' running time. 400 commits
    // of 5 ms are 2 s, which is 5 % of four tills running 10 s each. Refused and failed attempts
    // are not in these sums, so the shares need not reach 100 %.
    auto part = [&](const QVector<qint64>& v) {
        qint64 sum = 0;
        for (qint64 x : v) sum += x;
        return QStringLiteral("%1 (%2 %)").arg(ms(mean(v))).arg(running > 0 ? 100.0 * double(sum) / running : 0.0, 0, 'f', 0);
    };
    out(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 (%8 %) |")
            .arg(r.where)
            .arg(r.tills)
            .arg(part(c.prepare), part(c.begin), part(c.statements), part(c.commit))
            .arg(r.busy)
            .arg(running > 0 ? 100.0 * double(r.busyUs) / running : 0.0, 0, 'f', 0));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Set before the branch below, so the parent that makes the shop and the tills that open it
    // run with the same setting.
    setHashCost(HashCost::Minimum);
    if (args.size() == 8 && args[0] == QLatin1String("--till")) {
        Target t;
        if (args[2] != QLatin1String("-")) {
            QString why;
            const auto server = readServerSettings(args[2], &why);
            if (!server) {
                out(why);
                return 2;
            }
            t.confPath = args[2];
            t.server = *server;
            // The settings file is read again here and only the database name is replaced, by that
            // of the scratch database. Without this the till would work on the database the file
            // itself names.
            t.server.name = args[3];
        } else {
            t.file = args[1];
        }
        return runTill(t, args[4].toInt(), args[5].toDouble(), args[6].toLongLong(), args[7]);
    }

    Options o;
    bool ok = true;
    for (int i = 0; i < args.size() && ok; ++i) {
        const QString& a = args[i];
        // Empty when the option is the last argument. A missing value then ends in the usage text:
        // --tills gets an empty list, --seconds gets 0, and --server falls through to the last
        // branch.
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--tills")) {
            o.tills.clear();
            for (const QString& n : next.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // toInt gives 0 for text that is not a number, so "4,x" is refused just like
                // "4,0".
                if (n.toInt() < 1) ok = false;
                o.tills << n.toInt();
            }
            ok = ok && !o.tills.isEmpty();
            ++i;
        } else if (a == QLatin1String("--seconds")) {
            o.seconds = next.toDouble();
            ok = o.seconds > 0;
            ++i;
        } else if (a == QLatin1String("--server") && !next.isEmpty()) {
            o.serverConf = next;
            ++i;
        } else if (a == QLatin1String("--test-server")) {
            QString why;
            o.serverConf = testServerConf(&why);
            if (o.serverConf.isEmpty()) {
                out(why);
                return 1;
            }
        } else if (a == QLatin1String("--server-only")) {
            o.serverOnly = true;
        } else if (a == QLatin1String("--keep")) {
            o.keep = true;
        } else {
            ok = false;
        }
    }
    // Exit code 2 stands for wrong arguments; 1 stands for a server that cannot be used or a run
    // that was not clean.
    if (!ok || (o.serverOnly && o.serverConf.isEmpty())) {
        out(QStringLiteral("usage: quorvia_till_throughput [--tills 1,4,16] [--seconds 10] [--server CONF | --test-server] [--server-only] [--keep]"));
        return 2;
    }
    if (!o.serverConf.isEmpty()) {
        QString why;
        o.server = readServerSettings(o.serverConf, &why);
        if (!o.server) {
            out(QStringLiteral("no server to run against: ") + why);
            return 1;
        }
    }

    QVector<Result> results;
    QVector<bool> where;
    if (!o.serverOnly) where << false;
    if (o.server) where << true;
    for (bool onServer : where)
        for (int n : o.tills) {
            results.push_back(runOnce(o, onServer, n));
            // Refers into the vector, so it is good only until the next push_back, which comes in
            // the next round.
            const Result& r = results.back();
            out(QStringLiteral("%1, %2 tills: %3 settlements in %4 s").arg(onServer ? QStringLiteral("server") : QStringLiteral("file")).arg(n).arg(r.done).arg(r.seconds, 0, 'f', 1));
            for (const QString& p : r.problems) out(QStringLiteral("  ") + p);
        }
    out(QString());
    out(QStringLiteral("Times in ms: a settlement = begin (the writer's lock) + statements + commit; the bill's start and lines before it apart."));
    out(QStringLiteral("| on | tills | settlements | per second | latency median | 99th | start and lines median / 99th | begin median / 99th | statements median / 99th | commit median / 99th | refused on a lock | other refusals and failures |"));
    out(QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|---|"));
    // Decides the exit code. A run must have settled something and have no problems; refusals on a
    // lock or by the rules only show in the tables, while a logged error fails the run.
    bool clean = true;
    for (const Result& r : results) {
        report(r);
        clean = clean && r.problems.isEmpty() && r.done > 0;
    }
    out(QString());
    out(QStringLiteral("Means in ms, and in brackets the share of all the tills' running time:"));
    out(QStringLiteral("| on | tills | start and lines | begin | statements | commit | attempts refused on a lock |"));
    out(QStringLiteral("|---|---|---|---|---|---|---|"));
    for (const Result& r : results) reportShares(r);
    return clean ? 0 : 1;
}
