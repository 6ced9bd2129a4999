/*
 * Turns a worker's actions into tab-separated log text and reads such a log back into a WorkerLog.
 * The format functions build the fields that hold lists or counts, and readWorkerLog splits each
 * line on tabs, picks a branch by the first field and hands the packed fields to the parse
 * helpers. Writer and reader share only the order of the fields, so a change to a record has to be
 * made on both sides.
 */
#include "work_log.h"

#include <QFile>
#include <QTextStream>

namespace qv::conc {

namespace {
// Fifteen significant digits keep money and quantities exact as decimals without showing binary
// noise: 0.1 + 0.2 is written as 0.3.
QString num(double v) { return QString::number(v, 'g', 15); }

// Inverse of formatLines: "A1:2:19.5|B2:1:8" gives two entries, the first with quantity 2 and
// amount 19.5. Empty text gives an empty list, and a part without exactly three fields is left
// out.
QVector<LoggedLine> parseLines(const QString& text)
{
    QVector<LoggedLine> out;
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        if (f.size() == 3) out.push_back({f[0], f[1].toDouble(), f[2].toDouble()});
    }
    return out;
}

QVector<LoggedShare> parseShares(const QString& text)
{
    QVector<LoggedShare> out;
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        if (f.size() == 3) out.push_back({f[0], f[1].toDouble(), f[2].toDouble()});
    }
    return out;
}

// Reads five counts starting at field from; with fewer fields left the tally stays all zero. Both
// ACTION and SUMMARY have one field between the record name and the counts, hence from = 2.
Tally parseTally(const QStringList& f, int from)
{
    Tally t;
    if (f.size() < from + 5) return t;
    t.done = f[from].toLongLong();
    t.refused = f[from + 1].toLongLong();
    t.busy = f[from + 2].toLongLong();
    t.stuck = f[from + 3].toLongLong();
    t.failed = f[from + 4].toLongLong();
    return t;
}
} // namespace

QString formatLines(const QVector<LoggedLine>& lines)
{
    QStringList parts;
    for (const auto& l : lines) parts << l.code + QLatin1Char(':') + num(l.quantity) + QLatin1Char(':') + num(l.amount);
    return parts.join(QLatin1Char('|'));
}

QString formatShares(const QVector<LoggedShare>& shares)
{
    QStringList parts;
    for (const auto& s : shares) parts << s.employee + QLatin1Char(':') + num(s.share) + QLatin1Char(':') + num(s.quantity);
    return parts.join(QLatin1Char('|'));
}

// The tabs inside the result make one written field come back as five when the line is split, in
// the order parseTally reads them.
QString formatTally(const Tally& t)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5").arg(t.done).arg(t.refused).arg(t.busy).arg(t.stuck).arg(t.failed);
}

WorkerLog readWorkerLog(const QString& path, int worker)
{
    WorkerLog log;
    log.worker = worker;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // A missing log is reported through errors, while opened and finished stay false.
        log.errors << QStringLiteral("no log at ") + path;
        return log;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty()) continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString& what = f[0];
        auto at = [&](int i) { return i < f.size() ? f[i] : QString(); };
        auto d = [&](int i) { return at(i).toDouble(); };
        if (what == QLatin1String("OPEN")) {
            log.opened = true;
        } else if (what == QLatin1String("BILL") && f.size() >= 12) {
            // An empty last field still counts towards the twelve, because split keeps empty
            // parts; a bill without shares is therefore accepted.
            LoggedBill b;
            b.worker = worker;
            b.tag = f[1];
            b.kind = f[2];
            b.card = f[3];
            b.billNo = f[4];
            b.amount = d(5);
            b.cardPart = d(6);
            b.cashPart = d(7);
            b.creditPart = d(8);
            b.points = at(9).toInt();
            b.lines = parseLines(f[10]);
            b.shares = parseShares(f[11]);
            log.bills.push_back(b);
        } else if (what == QLatin1String("HANGPAY") && f.size() >= 7) {
            log.hangPays.push_back({worker, f[1], f[2], f[3], d(4), d(5), d(6)});
        } else if (what == QLatin1String("REMOVED") && f.size() >= 9) {
            // The status is last on the line but comes before the amounts in LoggedRemoval, so
            // f[8] is moved forward here.
            log.removals.push_back({worker, f[1], f[2], f[3], f[8], d(4), d(5), at(6).toInt(), at(7).toInt()});
        } else if (what == QLatin1String("RECHARGE") && f.size() >= 4) {
            log.recharges.push_back({f[1], d(2), d(3)});
        } else if (what == QLatin1String("COUNTRECHARGE") && f.size() >= 5) {
            log.countRecharges.push_back({f[1], f[2], at(3).toInt(), d(4)});
        } else if (what == QLatin1String("TRANSFER") && f.size() >= 8) {
            log.transfers.push_back({f[1], f[2], d(3), d(4), d(5), d(6), d(7)});
        } else if (what == QLatin1String("REDEEM") && f.size() >= 5) {
            log.redemptions.push_back({f[1], f[2], at(3).toInt(), at(4).toInt(), 1});
        } else if (what == QLatin1String("REDEEMCANCEL") && f.size() >= 5) {
            log.redemptions.push_back({f[1], f[2], at(3).toInt(), at(4).toInt(), -1});
        } else if (what == QLatin1String("REDEEMFIX") && f.size() >= 7) {
            // A correction becomes two entries, the old units and points with sign −1 and the new
            // ones with +1, so summing sign times points gives the net change.
            log.redemptions.push_back({f[1], f[2], at(3).toInt(), at(4).toInt(), -1});
            log.redemptions.push_back({f[1], f[2], at(5).toInt(), at(6).toInt(), 1});
        } else if (what == QLatin1String("REPLACED") && f.size() >= 3) {
            log.replacements.push_back({f[1], f[2]});
        } else if (what == QLatin1String("STOCK") && f.size() >= 3) {
            log.stock.push_back({f[1], d(2)});
        } else if (what == QLatin1String("ERROR") || what == QLatin1String("OPENFAIL")) {
            log.errors << f.mid(1).join(QLatin1Char(' '));
        } else if (what == QLatin1String("REFUSAL") && f.size() >= 4) {
            // Joins action and message again into the key the worker counted under; repeated lines
            // for one key add up.
            log.refusals[f[1] + QLatin1Char('\t') + f[2]] += f[3].toInt();
        } else if (what == QLatin1String("ACTION") && f.size() >= 7) {
            log.byAction.insert(f[1], parseTally(f, 2));
        } else if (what == QLatin1String("SUMMARY") && f.size() >= 8) {
            log.seconds = d(1);
            log.total = parseTally(f, 2);
            log.stuckConnection = at(7) == QLatin1String("1");
            // Set only by a complete SUMMARY line, which the worker writes last, so a process that
            // ended early is left unfinished.
            log.finished = true;
        } else if (what != QLatin1String("NOTE")) {
            // A known record with too few fields also ends up here, since its branch tests the
            // size along with the name. NOTE lines are passed over.
            log.errors << QStringLiteral("unknown log line: ") + line;
        }
    }
    return log;
}

} // namespace qv::conc
