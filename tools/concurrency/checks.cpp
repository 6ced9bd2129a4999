/*
 * Audits a shop database after a run of several tills by comparing what is stored with what each
 * till logged as done. readSnapshot records the state before the run; checkShop takes that
 * snapshot with the logs, maps replaced cards to their final numbers, then rebuilds balances,
 * points, uses and stock from the journals and compares them with the stored values. Bills are
 * matched to log entries by the tag in their note, and money is compared in whole cents.
 * Mismatches come back as texts, and an empty list means none was found. The tables are read one
 * after another, so the tills must have stopped.
 */
#include "checks.h"

#include "data/db.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace qv::conc {

namespace {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
// Rounds to the nearest cent, because a plain cast would cut off binary noise: 19.99 * 100 is
// 1998.9999999999998 and has to become 1999, not 1998.
qint64 cents(double yuan) { return qint64(std::llround(yuan * 100.0)); }
// This text is the identity of a redemption row, such as "A1×2=300". Snapshot, journal and till
// logs must all build it here, or equal rows would not meet. The card is absent because the outer
// hash is keyed by it.
QString redemptionKey(const QString& code, int units, int points) { return QStringLiteral("%1×%2=%3").arg(code).arg(units).arg(points); }
QString yuan(qint64 c) { return QString::number(double(c) / 100.0, 'f', 2); }
QString signedYuan(qint64 c) { return (c >= 0 ? QStringLiteral("+") : QString()) + yuan(c); }
// Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3 and equal quantities
// give equal texts.
QString num(double v) { return QString::number(v, 'g', 15); }

using Rows = QVector<QVector<QVariant>>;
Rows select(Database& db, const QString& sql)
{
    Rows rows;
    db.query(sql, {}, nullptr, &rows);
    return rows;
}

// One row of 会员消费, with the note as tag, the link to the till logs. checkShop fills it by
// position, so the order of these fields has to follow the order of the values given there.
struct StoredBill {
    QString billNo, card, tag, paymentText, status, when;
    double amount = 0, cardPart = 0, cashPart = 0, creditPart = 0;
    int points = 0, uses = 0;
};

// Lines and shares compared as sorted texts, amounts in cents.
QStringList lineKeys(const QVector<LoggedLine>& lines)
{
    QStringList out;
    for (const auto& l : lines) out << QStringLiteral("%1×%2=%3").arg(l.code, num(l.quantity), yuan(cents(l.amount)));
    // The select promises no row order, so both sides are sorted. Duplicates stay in the list: a
    // line stored twice but entered once still makes a difference.
    out.sort();
    return out;
}
QStringList shareKeys(const QVector<LoggedShare>& shares)
{
    QStringList out;
    for (const auto& sh : shares) out << QStringLiteral("%1:%2×%3").arg(sh.employee, num(sh.share), num(sh.quantity));
    out.sort();
    return out;
}

// What a bill took from the card when it was stored (negative: credited): the card part of a
// consumption, the amount of a return.
qint64 cardDebit(bool isReturn, double amount, double cardPart) { return isReturn ? cents(amount) : cents(cardPart); }

} // namespace

QStringList storageProblems(Database& db)
{
    // A server keeps its own pages and indexes whole (what it refuses is refused whole); the rows
    // are what the checks below read.
    if (db.isServer()) return {};
    // SQLite answers with the single row "ok" for a sound file and otherwise with one row per
    // problem; scalar yields one value, so a single finding is reported.
    const QString integrity = db.scalar(QStringLiteral("pragma integrity_check")).toString();
    if (integrity != QLatin1String("ok")) return {QStringLiteral("integrity_check: ") + integrity};
    return {};
}

// Run before the tills start for the opening state, and again inside checkShop for the closing
// one. Card 0000 is left out of the members, so no balance is worked out for it.
Snapshot readSnapshot(Database& db)
{
    Snapshot snap;
    for (const auto& r : select(db, s("select [会员卡号],[卡内余额],[累计消费],[会员积分],[剩余次数] from [会员信息] where [会员卡号]<>'0000'")))
        snap.members.insert(r[0].toString(), {r[1].toDouble(), r[2].toDouble(), int(r[3].toLongLong()), int(r[4].toLongLong())});
    // Several rows may exist for one card and service; their uses are added up under the pair.
    for (const auto& r : select(db, s("select [会员卡号],[服务编号],[可用次数] from [会员计次充值]")))
        snap.countUses[{r[0].toString(), r[1].toString()}] += int(r[2].toLongLong());
    for (const auto& r : select(db, s("select [商品编号],[数量] from [商品信息] where [所属类别]<>'服务类'")))
        snap.stock.insert(r[0].toString(), r[1].toDouble());
    for (const auto& r : select(db, s("select [会员卡号],[商品编号],[兑换数量],[兑换分数] from [兑换商品记录]"))) {
        // Counts equal rows instead of storing them once: the same redemption made twice gives 2,
        // and losing one of the two is noticed.
        ++snap.redemptions[r[0].toString()][redemptionKey(r[1].toString(), r[2].toInt(), r[3].toInt())];
        snap.redeemed[r[0].toString()] += r[3].toInt();
    }
    return snap;
}

// The snapshot has to date from before the first till action. Of the journals only redemptions are
// carried over from it, so a database that already holds bills or recharges when the run begins
// would have them reported as unknown to the tills. Card renames are settled first because nearly
// all later lookups go by card number.
QStringList checkShop(Database& db, const Snapshot& start, const QVector<WorkerLog>& told)
{
    QStringList problems;

    // A replaced card carries its member, journals and bills to the new number: what the tills
    // logged under a number is counted under the number it ends as.
    QHash<QString, QString> renamed;
    QSet<QString> memberCards;
    for (const auto& r : select(db, s("select [会员卡号] from [会员信息]"))) memberCards.insert(r[0].toString());
    for (const WorkerLog& w : told)
        for (const auto& r : w.replacements) {
            const auto it = renamed.constFind(r.oldCard);
            if (it == renamed.constEnd()) {
                renamed.insert(r.oldCard, r.newCard);
                continue;
            }
            // Two tills were both told they replaced the same card: only one number can hold it.
            problems << QStringLiteral("card %1 was reported replaced twice: by %2 and by %3 (till %4)").arg(r.oldCard, it.value(), r.newCard).arg(w.worker);
            // With two claims on one card the member table decides. If till 1 reports A to B and
            // till 2 reports A to C, and C is a member, A now leads to C, so the checks below use
            // the number that holds the data.
            if (memberCards.contains(r.newCard)) renamed.insert(r.oldCard, r.newCard);
        }
    // Walks a chain of replacements to its end: with A to B and B to C, A gives C. The guard ends
    // the walk if replacements form a circle. Call it only once renamed is complete.
    auto follow = [&](QString card) {
        for (int guard = 0; renamed.contains(card) && guard < 10000; ++guard) card = renamed.value(card);
        return card;
    };
    // From here on cards are read from this copy. Using told again would bring back numbers that
    // no longer exist in the tables.
    QVector<WorkerLog> logs = told;
    for (WorkerLog& w : logs) {
        for (auto& b : w.bills) b.card = follow(b.card);
        for (auto& p : w.hangPays) p.card = follow(p.card);
        for (auto& r : w.removals) r.card = follow(r.card);
        for (auto& r : w.recharges) r.card = follow(r.card);
        for (auto& r : w.countRecharges) r.card = follow(r.card);
        for (auto& r : w.redemptions) r.card = follow(r.card);
        for (auto& r : w.transfers) {
            r.source = follow(r.source);
            r.target = follow(r.target);
        }
    }
    // The opening state is moved to the final card numbers in the same way as the logs. Stock is
    // keyed by goods and needs no change.
    Snapshot initial;
    initial.stock = start.stock;
    for (auto it = start.members.cbegin(); it != start.members.cend(); ++it) initial.members.insert(follow(it.key()), it.value());
    for (auto it = start.countUses.cbegin(); it != start.countUses.cend(); ++it)
        initial.countUses.insert({follow(it.key().first), it.key().second}, it.value());
    for (auto it = start.redemptions.cbegin(); it != start.redemptions.cend(); ++it) initial.redemptions.insert(follow(it.key()), it.value());
    for (auto it = start.redeemed.cbegin(); it != start.redeemed.cend(); ++it) initial.redeemed.insert(follow(it.key()), it.value());

    problems += storageProblems(db);

    // ---- what the tills were told
    QHash<QString, LoggedBill> logged;  // by tag
    // Kept as a list per tag so that two tills paying the same hung bill both stay visible; a
    // single value would hide the second payment.
    QHash<QString, QVector<LoggedHangPay>> paysByTag;
    QHash<QString, QVector<LoggedRemoval>> removedByTag;
    QVector<LoggedRemoval> removals;
    for (const WorkerLog& w : logs) {
        // Tags have to be unique over all tills, since a second bill with the same tag would
        // replace the first one here.
        for (const LoggedBill& b : w.bills) logged.insert(b.tag, b);
        for (const LoggedHangPay& p : w.hangPays) paysByTag[p.tag].push_back(p);
        for (const LoggedRemoval& r : w.removals) {
            removedByTag[r.tag].push_back(r);
            removals.push_back(r);
        }
    }
    // The logged kind decides if there is one. For a bill no till logged, a negative amount with
    // no card part is taken as a return: -50.00 with card part 0 counts as one, -50.00 with card
    // part -50.00 does not.
    auto isReturn = [&](const QString& tag, double amount, double cardPart) {
        const auto it = logged.constFind(tag);
        if (it != logged.constEnd()) return it->kind == kKindReturn;
        return amount < 0 && cardPart == 0;
    };

    // ---- the stored bills, their lines and shares
    QVector<StoredBill> bills;
    for (const auto& r : select(db, s("select [消费编号],[会员卡号],[消费备注],[收款方式],[结帐状态],[消费日期],[消费金额],[储值卡],[现金],[信用卡],"
                                      "[所得积分],[消费次数] from [会员消费]"))) {
        bills.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(), r[5].toString(), r[6].toDouble(),
                         r[7].toDouble(), r[8].toDouble(), r[9].toDouble(), int(r[10].toLongLong()), int(r[11].toLongLong())});
    }
    QHash<QString, int> perNumber;
    QHash<QString, int> perTag;
    for (const StoredBill& b : bills) {
        ++perNumber[b.billNo];
        ++perTag[b.tag];
        // Without its dashes a yyyy-MM-dd date gives the eight digits the bill number must begin
        // with; a time after the day is cut off.
        if (b.billNo.left(8) != QString(b.when).remove(QLatin1Char('-')).left(8))
            problems << QStringLiteral("bill %1 is dated %2: its number is not of that day").arg(b.billNo, b.when);
    }
    for (auto it = perNumber.cbegin(); it != perNumber.cend(); ++it)
        if (it.value() > 1) problems << QStringLiteral("bill number %1 is held by %2 bills").arg(it.key()).arg(it.value());

    QHash<QString, QVector<LoggedLine>> storedLines;
    QHash<QString, QVector<QPair<QString, double>>> linesByCard;  // for count cards and stock
    QHash<QString, double> soldByCode;
    const QSet<QString> billNumbers = [&] {
        QSet<QString> set;
        for (const StoredBill& b : bills) set.insert(b.billNo);
        return set;
    }();
    int orphanLines = 0, orphanShares = 0;
    for (const auto& r : select(db, s("select [消费编号],[会员卡号],[商品编号],[数量],[折后金额],[所属类别] from [消费商品]"))) {
        const QString no = r[0].toString(), code = r[2].toString();
        const double quantity = r[3].toDouble();
        if (!billNumbers.contains(no)) ++orphanLines;
        storedLines[no].push_back({code, quantity, r[4].toDouble()});
        // Services carry no stock and are left out, as in readSnapshot. Lines without a bill are
        // counted here too, so the stock check covers every goods line in the table.
        if (r[5].toString() != s("服务类")) soldByCode[code] += quantity;
    }
    QHash<QString, QVector<LoggedShare>> storedShares;
    for (const auto& r : select(db, s("select [消费编号],[员工姓名],[提成比例],[数量] from [员工提成]"))) {
        if (!billNumbers.contains(r[0].toString())) ++orphanShares;
        storedShares[r[0].toString()].push_back({r[1].toString(), r[2].toDouble(), r[3].toDouble()});
    }
    if (orphanLines) problems << QStringLiteral("%1 bill lines belong to no stored bill").arg(orphanLines);
    if (orphanShares) problems << QStringLiteral("%1 commission rows belong to no stored bill").arg(orphanShares);

    // ---- every stored bill is one a till was told it stored, as it entered it
    for (const StoredBill& b : bills) {
        const auto it = logged.constFind(b.tag);
        // With no log entry there is nothing to compare the bill with, so the remaining tests are
        // skipped. Its amounts still enter the member sums further down.
        if (it == logged.constEnd()) {
            problems << QStringLiteral("bill %1 of %2 (note \"%3\", %4) is stored, but no till was told it was stored")
                            .arg(b.billNo, b.card, b.tag, yuan(cents(b.amount)));
            continue;
        }
        const LoggedBill& l = *it;
        if (perTag.value(b.tag) > 1) problems << QStringLiteral("the bill entered as %1 is stored %2 times").arg(b.tag).arg(perTag.value(b.tag));
        if (l.card != b.card || cents(l.amount) != cents(b.amount) || l.points != b.points)
            problems << QStringLiteral("bill %1 (%2): stored for %3, %4, %5 points; its till booked %6, %7, %8 points")
                            .arg(b.billNo, b.tag, b.card, yuan(cents(b.amount)))
                            .arg(b.points)
                            .arg(l.card, yuan(cents(l.amount)))
                            .arg(l.points);
        // Lines are found by bill number, not by tag. Two bills sharing a number therefore each
        // show the lines of both, and the clash appears here as well.
        const QStringList stored = lineKeys(storedLines.value(b.billNo)), entered = lineKeys(l.lines);
        if (stored != entered)
            problems << QStringLiteral("bill %1 (%2) holds the lines [%3]; its till entered [%4]")
                            .arg(b.billNo, b.tag, stored.join(QStringLiteral(", ")), entered.join(QStringLiteral(", ")));
        const QStringList storedSh = shareKeys(storedShares.value(b.billNo)), enteredSh = shareKeys(l.shares);
        if (storedSh != enteredSh)
            problems << QStringLiteral("bill %1 (%2) holds the commission shares [%3]; its till entered [%4]")
                            .arg(b.billNo, b.tag, storedSh.join(QStringLiteral(", ")), enteredSh.join(QStringLiteral(", ")));
        double card = l.cardPart, cash = l.cashPart, credit = l.creditPart;
        QString status = s("已结帐");
        // A hung bill is expected as 挂单 with the parts from its entry until a till logs a payment;
        // after that it must be 已结帐 with the parts of that payment.
        if (l.kind == kKindHang) {
            const auto pays = paysByTag.value(b.tag);
            if (pays.isEmpty()) {
                status = s("挂单");
            } else {
                // First in the order of the logs, not in time. If more tills were told they paid,
                // the loop after this one reports them all.
                card = pays.first().cardPart;
                cash = pays.first().cashPart;
                credit = pays.first().creditPart;
            }
        }
        if (b.status != status || cents(b.cardPart) != cents(card) || cents(b.cashPart) != cents(cash) || cents(b.creditPart) != cents(credit))
            problems << QStringLiteral("bill %1 (%2) is stored %3 card %4 cash %5 credit %6; its tills booked %7 card %8 cash %9 credit %10")
                            .arg(b.billNo, b.tag, b.status, yuan(cents(b.cardPart)), yuan(cents(b.cashPart)), yuan(cents(b.creditPart)), status,
                                 yuan(cents(card)), yuan(cents(cash)))
                            .arg(yuan(cents(credit)));
    }
    for (auto it = paysByTag.cbegin(); it != paysByTag.cend(); ++it) {
        if (it.value().size() < 2) continue;
        QStringList who;
        for (const auto& p : it.value()) who << QStringLiteral("till %1 (card %2)").arg(p.worker).arg(yuan(cents(p.cardPart)));
        problems << QStringLiteral("hang bill %1 (%2) was paid %3 times: %4")
                        .arg(it.value().first().billNo, it.key())
                        .arg(it.value().size())
                        .arg(who.join(QStringLiteral(", ")));
    }
    // The opposite direction: the loop over stored bills cannot see a bill that is gone, so each
    // logged tag must be stored or have a logged deletion.
    for (const LoggedBill& l : logged)
        if (!perTag.contains(l.tag) && !removedByTag.contains(l.tag))
            problems << QStringLiteral("bill %1 (%2, %3) was reported stored by till %4 but is not in the file and was not deleted")
                            .arg(l.billNo, l.tag, l.kind)
                            .arg(l.worker);

    // ---- hang-bill rows follow their bills
    QHash<QString, const StoredBill*> billByNumber;
    // These pointers lead into bills, so the vector must not grow or be replaced while they are in
    // use.
    for (const StoredBill& b : bills) billByNumber.insert(b.billNo, &b);
    QSet<QString> hangRows;
    for (const auto& r : select(db, s("select [挂帐单号],[会员卡号],[挂帐金额] from [挂帐单]"))) {
        const QString no = r[0].toString();
        hangRows.insert(no);
        // An unknown number gives a null pointer, which is how a row without a bill is recognised.
        const StoredBill* b = billByNumber.value(no);
        if (!b)
            problems << QStringLiteral("hang-bill row %1 of %2 has no bill").arg(no, r[1].toString());
        else if (b->status != s("挂单") || b->card != r[1].toString() || cents(b->amount) != cents(r[2].toDouble()))
            problems << QStringLiteral("hang-bill row %1 of %2 (%3) belongs to bill %4 of %5 (%6, %7)")
                            .arg(no, r[1].toString(), yuan(cents(r[2].toDouble())), b->billNo, b->card, yuan(cents(b->amount)), b->status);
    }
    for (const StoredBill& b : bills)
        if (b.status == s("挂单") && !hangRows.contains(b.billNo))
            problems << QStringLiteral("hung bill %1 (%2) has lost its hang-bill row").arg(b.billNo, b.tag);

    // ---- journals against what the tills were told
    QHash<QString, qint64> depositCredit, depositPaid, depositRows;
    QHash<QPair<QString, QString>, int> countRecharged;
    QHash<QPair<QString, QString>, qint64> countPaid, countRows;
    QHash<QString, QString> codeByName;
    for (const auto& r : select(db, s("select [商品名称],[商品编号] from [商品信息]"))) codeByName.insert(r[0].toString(), r[1].toString());
    // Count recharges share the table with deposits and are told apart only by this note.
    // 计次交费，项目：洗车，次数：10 yields the name 洗车 and 10 uses. A change to the wording would send such
    // rows to the deposits and upset both comparisons.
    static const QRegularExpression countNote(s("^计次交费，项目：(.*)，次数：(\\d+)$"));
    for (const auto& r : select(db, s("select [会员卡号],[交费金额],[优惠金额],[备注] from [会员充值]"))) {
        const QString card = r[0].toString();
        const auto m = countNote.match(r[3].toString());
        if (m.hasMatch()) {
            // The note holds the service name while the logs hold its code. A name that is no
            // longer in 商品信息 stands for itself, so the row surfaces as a mismatch and is not lost.
            const QPair<QString, QString> key{card, codeByName.value(m.captured(1), m.captured(1))};
            countRecharged[key] += m.captured(2).toInt();
            countPaid[key] += cents(r[1].toDouble());
            ++countRows[key];
        } else {
            depositPaid[card] += cents(r[1].toDouble());
            // The card is credited with payment plus bonus: 100.00 paid and 20.00 bonus give 10000
            // cents paid and 12000 credited.
            depositCredit[card] += cents(r[1].toDouble()) + cents(r[2].toDouble());
            ++depositRows[card];
        }
    }
    {
        QHash<QString, qint64> paid, credited, rows;
        QHash<QPair<QString, QString>, qint64> cPaid, cRows, cUses;
        for (const WorkerLog& w : logs) {
            for (const auto& r : w.recharges) {
                paid[r.card] += cents(r.paid);
                credited[r.card] += cents(r.credited);
                ++rows[r.card];
            }
            for (const auto& r : w.countRecharges) {
                const QPair<QString, QString> key{r.card, r.code};
                cPaid[key] += cents(r.paid);
                cUses[key] += r.uses;
                ++cRows[key];
            }
        }
        // Cards from both sides are joined, because a recharge found only in the journal or only
        // in a log must be compared too; value() supplies 0 for the side that lacks it. The
        // comparisons below build their keys likewise.
        QSet<QString> cards(rows.keyBegin(), rows.keyEnd());
        for (auto it = depositRows.cbegin(); it != depositRows.cend(); ++it) cards.insert(it.key());
        for (const QString& c : cards)
            if (rows.value(c) != depositRows.value(c) || paid.value(c) != depositPaid.value(c) || credited.value(c) != depositCredit.value(c))
                problems << QStringLiteral("recharges of %1: the journal holds %2 rows, %3 paid, %4 credited; the tills booked %5, %6, %7")
                                .arg(c)
                                .arg(depositRows.value(c))
                                .arg(yuan(depositPaid.value(c)), yuan(depositCredit.value(c)))
                                .arg(rows.value(c))
                                .arg(yuan(paid.value(c)), yuan(credited.value(c)));
        QSet<QPair<QString, QString>> keys(cRows.keyBegin(), cRows.keyEnd());
        for (auto it = countRows.cbegin(); it != countRows.cend(); ++it) keys.insert(it.key());
        for (const auto& k : keys)
            if (cRows.value(k) != countRows.value(k) || cUses.value(k) != countRecharged.value(k) || cPaid.value(k) != countPaid.value(k))
                problems << QStringLiteral("count recharges of %1 for %2: the journal holds %3 rows, %4 uses; the tills booked %5 rows, %6 uses")
                                .arg(k.first, k.second)
                                .arg(countRows.value(k))
                                .arg(countRecharged.value(k))
                                .arg(cRows.value(k))
                                .arg(cUses.value(k));
    }
    QHash<QString, int> redeemedPoints;
    {
        // Rows booked less rows cancelled (a correction cancels its old row and books the new one),
        // counted per row text, against the rows in the journal.
        QHash<QString, QHash<QString, int>> journal, booked;
        for (const auto& r : select(db, s("select [会员卡号],[商品编号],[兑换数量],[兑换分数] from [兑换商品记录]"))) {
            ++journal[r[0].toString()][redemptionKey(r[1].toString(), r[2].toInt(), r[3].toInt())];
            redeemedPoints[r[0].toString()] += r[3].toInt();
        }
        // The journal still holds the rows from before the run, so the booked side has to start
        // with them.
        booked = initial.redemptions;
        for (const WorkerLog& w : logs)
            for (const auto& r : w.redemptions) booked[r.card][redemptionKey(r.code, r.units, r.points)] += r.sign;
        auto listed = [](const QHash<QString, int>& rows) {
            QStringList out;
            // A row booked and then cancelled leaves its key with count 0, while the journal has
            // no such key; skipping zeros makes the two lists equal.
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                if (it.value() != 0) out << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
            out.sort();
            return out;
        };
        QSet<QString> cards(journal.keyBegin(), journal.keyEnd());
        for (auto it = booked.cbegin(); it != booked.cend(); ++it) cards.insert(it.key());
        for (const QString& c : cards) {
            const QStringList a = listed(journal.value(c)), b = listed(booked.value(c));
            if (a != b)
                problems << QStringLiteral("redemptions of %1: the journal holds [%2]; the tills booked [%3]")
                                .arg(c, a.join(QStringLiteral(", ")), b.join(QStringLiteral(", ")));
        }
    }
    QHash<QString, double> received;
    {
        QHash<QString, double> booked;
        for (const auto& r : select(db, s("select [商品编号],[数量] from [商品进退单]"))) received[r[0].toString()] += r[1].toDouble();
        for (const WorkerLog& w : logs)
            for (const auto& r : w.stock) booked[r.code] += r.quantity;
        QSet<QString> codes(received.keyBegin(), received.keyEnd());
        for (auto it = booked.cbegin(); it != booked.cend(); ++it) codes.insert(it.key());
        // Quantities are summed as doubles in different orders, so a tiny difference is allowed.
        for (const QString& c : codes)
            if (std::abs(received.value(c) - booked.value(c)) > 1e-6)
                problems << QStringLiteral("stock movements of %1: the journal holds %2; the tills booked %3").arg(c, num(received.value(c)), num(booked.value(c)));
    }
    QHash<QString, qint64> transferred;
    for (const WorkerLog& w : logs)
        for (const auto& t : w.transfers) {
            // Both cards must move by exactly the requested sum: 100.00 to 70.00 and 20.00 to
            // 50.00 fit a request of 30.00. The requested amount, not the observed one, goes into
            // the totals, so the stored balances are tested against what was asked for.
            const qint64 out = cents(t.sourceBefore) - cents(t.sourceAfter), in = cents(t.targetAfter) - cents(t.targetBefore);
            if (out != cents(t.requested) || in != cents(t.requested))
                problems << QStringLiteral("transfer of %1 from %2 to %3 took %4 off and put %5 on").arg(yuan(cents(t.requested)), t.source, t.target, yuan(out), yuan(in));
            transferred[t.source] -= cents(t.requested);
            transferred[t.target] += cents(t.requested);
        }

    // ---- each member's stored values against the journals. A balance or points below 0 is no
    // fault here: deleting a return takes its credit back, deleting a bill its points, whatever
    // was spent since.
    QHash<QString, qint64> debit, credit, consumed;
    QHash<QString, int> points, uses;
    QHash<QPair<QString, QString>, int> countSpent;
    for (const StoredBill& b : bills) {
        if (!initial.members.contains(b.card)) problems << QStringLiteral("bill %1 belongs to %2, no member").arg(b.billNo, b.card);
        debit[b.card] += cardDebit(isReturn(b.tag, b.amount, b.cardPart), b.amount, b.cardPart);
        consumed[b.card] += cents(b.amount);
        points[b.card] += b.points;
        uses[b.card] += b.uses;
        // On a bill paid by uses, each line takes its quantity from the count card of that
        // service: quantity 3 costs 3 uses.
        if (b.paymentText == s("计次"))
            for (const LoggedLine& l : storedLines.value(b.billNo)) countSpent[{b.card, l.code}] += int(std::llround(l.quantity));
    }
    // A deleted bill gives its whole amount back to the card, whatever paid it, and its own card
    // part left the journal with it.
    for (const LoggedRemoval& r : removals) {
        // The bill row is gone, so its original debit has to be put back next to the refund. A
        // bill of 100.00 with 60.00 from the card gives debit 6000 and credit 10000, leaving the
        // card 40.00 above its start.
        debit[r.card] += cardDebit(isReturn(r.tag, r.amount, r.cardPart), r.amount, r.cardPart);
        credit[r.card] += cents(r.amount);
    }
    QHash<QString, int> storedRemaining;
    QHash<QString, int> cardUses;
    QHash<QPair<QString, QString>, int> storedCount;
    for (const auto& r : select(db, s("select [会员卡号],[服务编号],[可用次数] from [会员计次充值]"))) {
        storedCount[{r[0].toString(), r[1].toString()}] += int(r[2].toLongLong());
        cardUses[r[0].toString()] += int(r[2].toLongLong());
    }
    const Snapshot now = readSnapshot(db);
    for (auto it = initial.members.cbegin(); it != initial.members.cend(); ++it) {
        const QString& card = it.key();
        const MemberState& was = it.value();
        const MemberState is = now.members.value(card);
        // Start 100.00, recharges 60.00, card payments 30.00 and 5.00 transferred in give 10000 +
        // 6000 - 3000 + 500 = 13500 cents.
        const qint64 balance = cents(was.balance) + depositCredit.value(card) - debit.value(card) + credit.value(card) + transferred.value(card);
        if (cents(is.balance) != balance)
            problems << QStringLiteral("member %1: 卡内余额 %2, the journals give %3 (start %4, recharges %5, bills %6, deletions %7, transfers %8)")
                            .arg(card, yuan(cents(is.balance)), yuan(balance), yuan(cents(was.balance)), signedYuan(depositCredit.value(card)),
                                 signedYuan(-debit.value(card)), signedYuan(credit.value(card)), signedYuan(transferred.value(card)));
        const qint64 sum = cents(was.consumed) + consumed.value(card);
        // One cent of difference is let through here, whereas the balance above must match
        // exactly.
        if (std::abs(cents(is.consumed) - sum) > 1)
            problems << QStringLiteral("member %1: 累计消费 %2, the bills give %3").arg(card, yuan(cents(is.consumed)), yuan(sum));
        // redeemedPoints covers the whole journal, so points redeemed before the run are taken out
        // again: 200 at the start, 50 from bills and 120 redeemed, 100 of them earlier, give 200 +
        // 50 - 20 = 230.
        const int p = was.points + points.value(card) - (redeemedPoints.value(card) - initial.redeemed.value(card));
        if (is.points != p)
            problems << QStringLiteral("member %1: 会员积分 %2, the bills and the redemption journal give %3").arg(card).arg(is.points).arg(p);
        int recharged = 0;
        for (auto c = countRecharged.cbegin(); c != countRecharged.cend(); ++c)
            if (c.key().first == card) recharged += c.value();
        const int left = was.remaining + recharged - uses.value(card);
        if (is.remaining != left)
            problems << QStringLiteral("member %1: 剩余次数 %2, the count recharges and count bills give %3").arg(card).arg(is.remaining).arg(left);
        // 剩余次数 is a total kept beside the rows per service. The test above holds it against the
        // journals, this one against those rows, so a drift between the two tables is seen on its
        // own.
        if (is.remaining != cardUses.value(card))
            problems << QStringLiteral("member %1: 剩余次数 %2, but the count cards hold %3 uses").arg(card).arg(is.remaining).arg(cardUses.value(card));
    }
    QSet<QPair<QString, QString>> countKeys(storedCount.keyBegin(), storedCount.keyEnd());
    // Pairs from the start are included so that a count card row that vanished is compared as 0.
    for (auto it = initial.countUses.cbegin(); it != initial.countUses.cend(); ++it) countKeys.insert(it.key());
    for (const auto& k : countKeys) {
        const int expected = initial.countUses.value(k) + countRecharged.value(k) - countSpent.value(k);
        if (storedCount.value(k) != expected)
            problems << QStringLiteral("count card %1 of %2: 可用次数 %3, the count recharges and count bills give %4")
                            .arg(k.second, k.first)
                            .arg(storedCount.value(k))
                            .arg(expected);
        // Tested apart from the sum, because the expected value can itself be below 0 and agree.
        // Unlike balances and points, uses must not go negative.
        if (storedCount.value(k) < 0)
            problems << QStringLiteral("count card %1 of %2: 可用次数 %3 is below 0").arg(k.second, k.first).arg(storedCount.value(k));
    }

    // ---- stock: the start, the receipts and returns to the supplier, the bill lines
    for (auto it = initial.stock.cbegin(); it != initial.stock.cend(); ++it) {
        // With 20 at the start, 12 received and 5 sold, 27 must be left. Returns to the supplier
        // lower received, as they count as negative quantities there.
        const double expected = it.value() + received.value(it.key()) - soldByCode.value(it.key());
        if (std::abs(now.stock.value(it.key()) - expected) > 1e-6)
            problems << QStringLiteral("goods %1: 数量 %2, the stock journal and the bill lines give %3").arg(it.key(), num(now.stock.value(it.key())), num(expected));
    }

    // ---- the tills themselves
    for (const WorkerLog& w : logs) {
        // A till that never opened the file has done nothing else worth testing, so one message is
        // enough for it.
        if (!w.opened) {
            problems << QStringLiteral("till %1 could not open the file: %2").arg(w.worker).arg(w.errors.join(QStringLiteral("; ")));
            continue;
        }
        if (!w.finished) problems << QStringLiteral("till %1 did not finish its run").arg(w.worker);
        // An idle till agrees with every journal, so without this test a run in which nothing
        // happened would pass.
        if (w.total.done < 1) problems << QStringLiteral("till %1 completed no action").arg(w.worker);
        if (w.total.stuck > 0) problems << QStringLiteral("till %1 was stuck %2 times (a transaction within a transaction)").arg(w.worker).arg(w.total.stuck);
        if (w.stuckConnection) problems << QStringLiteral("till %1 ended with a connection whose transaction the program had lost").arg(w.worker);
        if (w.total.failed > 0)
            problems << QStringLiteral("till %1 had %2 failed actions: %3").arg(w.worker).arg(w.total.failed).arg(w.errors.mid(0, 3).join(QStringLiteral(" | ")));
    }
    return problems;
}

} // namespace qv::conc
