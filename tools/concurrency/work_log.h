#pragma once
// What a worker did, one line per finished action, written as it goes: the parent reads every
// worker's log to know what each process was told had happened and checks the file against it.
// A line is tab-separated; its first field names the record.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv::conc {

struct LoggedLine {
    QString code;
    double quantity = 0;
    double amount = 0;
};
struct LoggedShare {
    QString employee;
    double share = 0;
    double quantity = 0;
};

// A bill the rules reported stored: a consumption (card, cash, credit, joint or hang), a return or
// a count consumption. The tag is the bill's note, unique per run.
struct LoggedBill {
    int worker = 0;
    QString tag, kind, card, billNo;
    double amount = 0;  // as stored: negative for a return
    double cardPart = 0, cashPart = 0, creditPart = 0;
    int points = 0;
    QVector<LoggedLine> lines;  // as stored: negative quantities and amounts for a return
    QVector<LoggedShare> shares;
};
inline const QString kKindReturn = QStringLiteral("return");
inline const QString kKindCount = QStringLiteral("count");
inline const QString kKindHang = QStringLiteral("hang");

struct LoggedHangPay {
    int worker = 0;
    QString tag, billNo, card;
    double cardPart = 0, cashPart = 0, creditPart = 0;
};
// One bill row removed by a deletion, as read inside the deletion's transaction.
struct LoggedRemoval {
    int worker = 0;
    QString billNo, tag, card, status;
    double amount = 0, cardPart = 0;
    int points = 0, uses = 0;
};
struct LoggedRecharge {
    QString card;
    double paid = 0, credited = 0;
};
struct LoggedCountRecharge {
    QString card, code;
    int uses = 0;
    double paid = 0;
};
// Balances read in the transfer's transaction, before and after.
struct LoggedTransfer {
    QString source, target;
    double requested = 0;
    double sourceBefore = 0, sourceAfter = 0, targetBefore = 0, targetAfter = 0;
};
struct LoggedRedemption {
    QString card, code;
    int units = 0, points = 0;
    int sign = 1;  // 1 a row booked, −1 a row cancelled (a correction is both)
};
struct LoggedReplacement {
    QString oldCard, newCard;
};
struct LoggedStock {
    QString code;
    double quantity = 0;
};

// Counts of one worker, per kind of action and in all.
struct Tally {
    qint64 done = 0, refused = 0, busy = 0, stuck = 0, failed = 0;
    qint64 attempts() const { return done + refused + busy + stuck + failed; }
    void add(const Tally& t)
    {
        done += t.done;
        refused += t.refused;
        busy += t.busy;
        stuck += t.stuck;
        failed += t.failed;
    }
};

struct WorkerLog {
    int worker = 0;
    bool opened = false;
    bool finished = false;  // the summary line was written
    bool stuckConnection = false;  // the connection ended with a transaction the wrapper did not know of
    double seconds = 0;
    Tally total;
    QHash<QString, Tally> byAction;
    QHash<QString, int> refusals;  // "action\tmessage" → how often the rules refused it
    QStringList errors;  // failed actions with the provider's text (first ones)
    QVector<LoggedBill> bills;
    QVector<LoggedHangPay> hangPays;
    QVector<LoggedRemoval> removals;
    QVector<LoggedRecharge> recharges;
    QVector<LoggedCountRecharge> countRecharges;
    QVector<LoggedTransfer> transfers;
    QVector<LoggedRedemption> redemptions;
    QVector<LoggedStock> stock;
    QVector<LoggedReplacement> replacements;
};

QString formatLines(const QVector<LoggedLine>& lines);
QString formatShares(const QVector<LoggedShare>& shares);
QString formatTally(const Tally& t);

// Reads a worker's log; lines it does not know are kept in errors.
WorkerLog readWorkerLog(const QString& path, int worker);

} // namespace qv::conc
