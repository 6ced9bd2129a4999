/*
 * Plays one till of a concurrency run: it opens the shop's database on its own connection, waits
 * for a common start time and then performs randomly drawn shop actions until its time is up.
 * Till::run draws an action by weight, and the action reads what it needs, calls the program's own
 * booking functions with pauses in between, and writes a log line once the booking is reported
 * done. Refusals come back as results and database errors as exceptions; run sorts both into
 * tallies. The random generator, the log stream and the refusal counts are shared by all actions
 * of the till, which run one after another on a single thread. The closing lines of the log carry
 * the refusals, the tallies and a summary.
 */
#include "worker.h"

#include "shop.h"
#include "work_log.h"

#include "app/session.h"
#include "checkout/bill_deletion.h"
#include "checkout/bill_lines.h"
#include "checkout/commissions.h"
#include "checkout/count_consumption.h"
#include "checkout/hang_bills.h"
#include "checkout/returns.h"
#include "checkout/settlement.h"
#include "data/OstrelDM.h"
#include "data/dataset.h"
#include "data/db.h"
#include "data/values.h"
#include "goods/goods_records.h"
#include "members/card_services.h"
#include "members/member_records.h"
#include "members/recharge.h"
#include "points/redemption.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <functional>
#include <sqlite3.h>

namespace qv::conc {

namespace {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
QString num(double v) { return QString::number(v, 'g', 15); }
// Rounds to the cent first and then prints two decimals, the form in which totals and amounts are
// handed to the booking calls as text.
QString fixed2(double v) { return QString::number(roundCent(v), 'f', 2); }

// A lock that did not clear in time: the action was refused cleanly. Recognised by the data
// layer's own flag where it has one, and by the provider's text.
template <class E>
bool reportsBusy(const E& e)
{
    // The requires tests depend on E, so the branch that does not fit is dropped instead of
    // failing to compile. With neither form available flagged stays false and the text alone
    // decides.
    bool flagged = false;
    if constexpr (requires { isBusyError(e); })
        flagged = isBusyError(e);
    else if constexpr (requires { e.busy(); })
        flagged = e.busy();
    const QString& t = e.text();
    return flagged || t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("database table is locked")) ||
           t.contains(QLatin1String("busy"), Qt::CaseInsensitive) || t.contains(QLatin1String("lock timeout")) ||
           t.contains(QLatin1String("could not obtain lock"));
}

// A write-through row that another till changed or removed since the list was read: the data
// layer refuses the write and the action's transaction is rolled back.
bool reportsRowGone(const DbError& e) { return e.text().contains(QStringLiteral("它可能已被修改或删除")); }

// A transaction the program lost: SQLite refuses a second begin, a server refuses every statement
// of a transaction that failed and was never rolled back.
bool reportsStuck(const DbError& e)
{
    return e.text().contains(QLatin1String("cannot start a transaction within a transaction")) ||
           e.text().contains(QLatin1String("current transaction is aborted"));
}

// Done means booked, Refused that the rules or a vanished row stopped the action, Nothing that
// there was nothing to act on. Nothing is counted in no tally, so attempts() leaves those draws
// out.
enum class Result { Done, Refused, Nothing };

// One till's state for a run. It keeps references to the connection, the options and the log
// stream, so all three must outlive it. The generator starts from the option's seed: the same seed
// gives the same sequence of draws, though what they select depends on the rows other tills have
// left.
class Till {
public:
    Till(Database& db, const WorkerOptions& o, QTextStream& log) : m_db(db), m_o(o), m_log(log), m_rng(o.seed) {}

    int run();

private:
    Database& m_db;
    const WorkerOptions& m_o;
    QTextStream& m_log;
    QRandomGenerator m_rng;
    int m_seq = 0;

    // Flushes after each line, so actions already finished stay in the log if the process dies
    // later. Fields are not escaped: a tab inside one splits it for the reader, which the tallies
    // and refusal keys make use of.
    void write(const QStringList& fields)
    {
        m_log << fields.join(QLatin1Char('\t')) << '\n';
        m_log.flush();
    }
    // Worker 3's fifth tag is "w3-5". The count also moves on when the action is refused
    // afterwards, so gaps in the numbering are normal.
    QString nextTag() { return QStringLiteral("w%1-%2").arg(m_o.worker).arg(++m_seq); }
    // Sleeps between 0 and thinkMs milliseconds, both included, which gives other tills room to
    // change the rows just read. With thinkMs at 0 no random number is drawn either.
    void think()
    {
        if (m_o.thinkMs > 0) QThread::msleep(m_rng.bounded(m_o.thinkMs + 1));
    }
    // generateDouble stays below 1, so chance(1) is always true and chance(0) never.
    bool chance(double p) { return m_rng.generateDouble() < p; }
    // The list must not be empty. Callers that draw from rows read out of the database test for
    // that first.
    template <class T>
    const T& pick(const QVector<T>& v) { return v[int(m_rng.bounded(quint32(v.size())))]; }
    QString pick(const QStringList& v) { return v[int(m_rng.bounded(quint32(v.size())))]; }
    // The member list as the windows read it: a card replaced by another till is gone from it.
    QStringList cards()
    {
        QStringList out;
        for (const auto& r : rows(s("select [会员卡号] from [会员信息] where [会员卡号]<>'0000'"))) out << r.value(0).toString();
        return out;
    }
    QStringList countHolders()
    {
        QStringList out;
        for (const auto& r : rows(s("select distinct [会员卡号] from [会员计次充值]"))) out << r.value(0).toString();
        return out;
    }
    QVector<QVector<QVariant>> rows(const QString& sql)
    {
        QVector<QVector<QVariant>> out;
        m_db.query(sql, {}, nullptr, &out);
        return out;
    }
    QString anyCard()
    {
        const QStringList all = cards();
        return all.isEmpty() ? QString() : pick(all);
    }
    // The holders come from the recharge records, so a card drawn here may have no uses left.
    // Without any such record an ordinary card is drawn.
    QString anyCountHolder()
    {
        const QStringList all = countHolders();
        return all.isEmpty() ? anyCard() : pick(all);
    }
    QHash<QString, int> m_reasons;  // refusals by action and message
    QString m_action;
    // Counts the reason under the current action and leaves the tally to run(). The tab in the key
    // later makes action and message two fields of the REFUSAL line.
    Result refused(const QString& why)
    {
        ++m_reasons[m_action + QLatin1Char('\t') + why];
        return Result::Refused;
    }

    Result newBill(bill::PayButton button, const QString& kind);
    Result payHangBill();
    Result bookReturn();
    Result deleteBill();
    Result recharge();
    Result countRecharge();
    Result transfer();
    Result countUse();
    Result redemption();
    Result stockMovement();
    Result replaceCard();
    Result changeRedemption(bool correct);
    int m_replacements = 0;

    // The connection holds a transaction the wrapper does not know of, or the other way round.
    bool connectionStuck()
    {
        // A closed connection has no handle to ask and counts as not stuck.
        if (!m_db.isOpen()) return false;
        return connectionInTransaction() != m_db.inTransaction();
    }
    // Whether the database has a transaction open on this connection, asked of the database itself.
    bool connectionInTransaction()
    {
        // SQLite leaves autocommit mode at BEGIN and returns to it at commit or rollback, so 0
        // means a transaction is open.
        if (!m_db.isServer()) return sqlite3_get_autocommit(m_db.handle()) == 0;
        // now() is the start of the statement's transaction: outside a transaction each statement
        // is one of its own and two in a row differ, inside one they are equal. A statement the
        // server refuses: a transaction left failed.
        try {
            const QString first = m_db.scalar(QStringLiteral("select cast(now() as text)")).toString();
            // now() has microsecond resolution; the pause makes sure two separate transactions
            // cannot show the same text.
            QThread::usleep(50);
            return m_db.scalar(QStringLiteral("select cast(now() as text)")).toString() == first;
        } catch (const DbError&) {
            return true;
        }
    }
};

// Enters and settles one consumption. The lines go through bill::appendLine as a cashier would
// enter them, some get a commission share, and button decides how the payment is filled in before
// settleNewBill books it all. kind is only the word for the log.
Result Till::newBill(bill::PayButton button, const QString& kind)
{
    const QString card = anyCard();
    const auto m = readCardMember(m_db, card);
    if (!m) return Result::Nothing;
    // The tag is stored as the bill's note and logged as well, which is how a stored bill and its
    // log line are matched.
    const QString tag = nextTag();
    const bill::BillStart st = bill::startBill(m_db, m->level);
    think();
    QVector<LoggedLine> lines;
    QVector<LoggedShare> shares;
    double total = 0;
    // One to three lines are tried. A code that is not found is skipped, so the bill may end up
    // with fewer.
    const int count = 1 + int(m_rng.bounded(3));
    for (int i = 0; i < count; ++i) {
        const QString code = pick(saleCodes());
        const auto item = bill::findItem(m_db, code);
        if (!item) continue;
        const double rate = bill::itemRate(st.rates, item, item->minimumRate);
        const double quantity = 1 + m_rng.bounded(3);
        const bill::AddedLine added = bill::appendLine(m_db, {code, item->name, item->listPrice, rate, quantity, std::nullopt});
        // Logs the amount appendLine returned rather than one worked out here, and builds the
        // total from the same figures.
        lines.push_back({code, quantity, added.amount});
        total += added.amount;
        // Only goods with a commission pool qualify, and six in ten of those lines get a share.
        if (item->pool > 0 && chance(0.6)) {
            if (const auto c = commissions::itemCommission(m_db, code)) {
                commissions::Split split = commissions::newSplit(c->mode, c->pool, c->listPrice, num(quantity), code, item->name,
                                                                 added.mark, commissions::BillSearch);
                commissions::prepareSplitTables(m_db);
                const QString employee = pick(employees());
                // Either the whole pool or half of it, rounded to the cent: a pool of 5 gives 5 or
                // 2.5.
                const double share = chance(0.5) ? c->pool : roundCent(c->pool / 2);
                const commissions::Outcome r = commissions::addShare(m_db, split, employee, num(share));
                // A refused share ends the action before settlement, so no BILL line is written.
                // The share joins the list for the log only after confirmSplit has accepted it.
                if (!r.ok()) return refused(r.message);
                const commissions::Outcome confirmed = commissions::confirmSplit(m_db, split);
                if (!confirmed.ok()) return refused(confirmed.message);
                shares.push_back({employee, share, quantity});
            }
        }
        think();
    }
    bill::NewBill b{card, m->name, m->mode, m->level, fixed2(total), num(st.pointsBase), tag, {}};
    b.payment.button = button;
    if (button == bill::PayButton::Joint) {
        // The joint window is shown with the balance read before it opens.
        const bill::BeforePayment before = bill::checkBeforePayment(m_db, b);
        if (before.refusal) return refused(before.refusal->message);
        // Takes a random part of what the balance can cover, and the rest of the amount goes
        // beside it. With balance 30, amount 80 and a draw of 0.5 the card part is 15 and the rest
        // 65; a negative balance counts as 0.
        const double cardPart = roundCent(std::min(std::max(before.balance, 0.0), before.amount) * m_rng.generateDouble());
        b.payment.joint = {cardPart > 0, true, false, cardPart, roundCent(before.amount - cardPart), 0};
    } else if (button == bill::PayButton::Hang) {
        b.payment.hang = {card, m->name, QStringLiteral("13800000000"), s("本店"), tag};
    }
    think();
    const bill::Settlement settled = bill::settleNewBill(m_db, b);
    if (settled.refusal) return refused(settled.refusal->message);
    // Neither a refusal nor a result means the settlement ended without booking, which is counted
    // as a refusal under a fixed word.
    if (!settled.done) return refused(QStringLiteral("stopped"));
    const bill::SettledBill& d = *settled.done;
    // Number, amount, payment parts and points come from the settlement's own result, so the log
    // holds what the program reported as stored and not what was asked for.
    write({QStringLiteral("BILL"), tag, kind, card, d.billNo, num(d.amount), num(d.payment.card), num(d.payment.cash),
           num(d.payment.credit), QString::number(d.points), formatLines(lines), formatShares(shares)});
    return Result::Done;
}

// Settles one open hang bill drawn from the list. The list may be out of date by the time
// takeHangBill runs, so a bill another till has settled meanwhile turns up as a refusal.
Result Till::payHangBill()
{
    // The hang-bill list as the window reads it.
    QVector<QVector<QVariant>> rows;
    m_db.query(s("select [挂帐单号],[会员卡号],[挂帐金额] from [挂帐单]"), {}, nullptr, &rows);
    if (rows.isEmpty()) return Result::Nothing;
    const auto& row = pick(rows);
    const QString no = row.value(0).toString(), card = row.value(1).toString();
    const auto m = readCardMember(m_db, card);
    if (!m) return Result::Nothing;
    think();
    const auto taken = bill::takeHangBill(m_db, no, m->level);
    if (!taken) return refused(QStringLiteral("hang bill gone"));
    think();
    // Amount and note are those takeHangBill returned, not the ones in the list read earlier.
    bill::HangSettlement h{no, card, taken->amount, taken->note, {}};
    // With enough balance the odds are 70% card, 9% credit and 21% cash; without it 30% credit and
    // 70% cash. The balance was read before the pauses and may have changed by the time of
    // settlement.
    if (m->balance >= taken->amount && chance(0.7)) {
        h.payment.button = bill::PayButton::Card;
    } else if (chance(0.3)) {
        h.payment.button = bill::PayButton::Credit;
    } else {
        h.payment.button = bill::PayButton::Cash;
    }
    const bill::HangOutcome o = bill::settleHangBill(m_db, h);
    if (o.refusal) return refused(o.refusal->message);
    if (!o.done) return refused(QStringLiteral("stopped"));
    const bill::Payment& p = o.done->payment;
    write({QStringLiteral("HANGPAY"), taken->note, no, card, num(p.card), num(p.cash), num(p.credit)});
    return Result::Done;
}

// Books a return of one or two lines. Lines and total are entered as positive figures, and the
// minus signs are put on only for the log, where a return is kept as negative.
Result Till::bookReturn()
{
    const QString card = anyCard();
    const auto m = readCardMember(m_db, card);
    if (!m) return Result::Nothing;
    const QString tag = nextTag();
    const bill::ReturnStart st = bill::startReturn(m_db, m->level);
    think();
    QVector<LoggedLine> lines;
    double total = 0;
    const int count = 1 + int(m_rng.bounded(2));
    for (int i = 0; i < count; ++i) {
        const QString code = pick(saleCodes());
        const auto item = bill::findItem(m_db, code);
        if (!item) continue;
        const double quantity = 1 + m_rng.bounded(2);
        const bill::AddedLine added =
            bill::appendLine(m_db, {code, item->name, item->listPrice, bill::itemRate(st.rates, item, item->minimumRate), quantity, std::nullopt});
        // Two pieces for 19 together are logged as quantity −2 and amount −19.
        lines.push_back({code, -quantity, -added.amount});
        total += added.amount;
        think();
    }
    const bill::ReturnBooking r =
        bill::bookReturn(m_db, {card, m->name, m->mode, m->level, fixed2(total), num(st.pointsBase), tag});
    if (r.refusal) return refused(r.refusal->message);
    if (!r.done) return refused(QStringLiteral("stopped"));
    // The whole amount goes in the cash column with card and credit at 0, and the share list stays
    // empty.
    write({QStringLiteral("BILL"), tag, kKindReturn, card, r.done->billNo, num(-r.done->amount), num(0), num(-r.done->amount), num(0),
           QString::number(-r.done->points), formatLines(lines), QString()});
    return Result::Done;
}

// Deletes a bill drawn from the list of numbers. The pause lies between drawing and deleting, so
// another till can remove the same bill first; deleteBill then yields nothing and the action is
// refused.
Result Till::deleteBill()
{
    QVector<QVector<QVariant>> list;
    m_db.query(s("select [消费编号] from [会员消费]"), {}, nullptr, &list);
    if (list.isEmpty()) return Result::Nothing;
    const QString no = pick(list).value(0).toString();
    think();
    // The rows the deletion removes are read in its own transaction, so the log holds exactly
    // what it found.
    Transaction tx(m_db);
    QVector<QVector<QVariant>> rows;
    m_db.query(s("select [消费备注],[会员卡号],[消费金额],[储值卡],[所得积分],[消费次数],[结帐状态] from [会员消费] where [消费编号]=:xfbh"),
               {{QStringLiteral("xfbh"), no}}, nullptr, &rows);
    const auto deleted = bill::deleteBill(m_db, no);
    if (!deleted) return refused(QStringLiteral("bill gone"));
    // The log lines follow the commit, so a deletion whose commit throws leaves no REMOVED line.
    tx.commit();
    // One line for each row read under the number, with its figures as stored.
    for (const auto& r : rows)
        write({QStringLiteral("REMOVED"), no, r.value(0).toString(), r.value(1).toString(), num(r.value(2).toDouble()),
               num(r.value(3).toDouble()), QString::number(r.value(4).toLongLong()), QString::number(r.value(5).toLongLong()),
               r.value(6).toString()});
    return Result::Done;
}

// Recharges a card with the credit the program itself proposes for the amount paid.
Result Till::recharge()
{
    const QString card = anyCard();
    const RechargeOpening o = startRecharge(m_db, card);
    if (o.refusal) return refused(o.refusal->message);
    if (!o.start) return Result::Nothing;
    // Whole amounts from 20 to 300, and in three cases out of ten another 0.5.
    const double paid = 20 + m_rng.bounded(281) + (chance(0.3) ? 0.5 : 0);
    const auto credited = proposedCredit(o.start->factor, num(paid));
    if (!credited) return refused(QStringLiteral("no credit"));
    think();
    const RechargeOutcome r = saveRecharge(m_db, *o.start, num(paid), fixed2(*credited));
    if (r.refusal) return refused(r.refusal->message);
    if (!r.done) return refused(QStringLiteral("member gone"));
    // The credit is logged rounded to the cent because saveRecharge was given it in that form.
    write({QStringLiteral("RECHARGE"), card, num(paid), num(roundCent(*credited))});
    return Result::Done;
}

// Sells one to three uses of a count item, seven times in ten to a card that already has such a
// recharge.
Result Till::countRecharge()
{
    const QString card = chance(0.7) ? anyCountHolder() : anyCard();
    const QString code = pick(countCodes());
    const auto item = bill::findItem(m_db, code);
    if (!item) return Result::Nothing;
    const int uses = 1 + int(m_rng.bounded(3));
    // The price is 30 a use, so two uses cost 60.
    const double paid = 30.0 * uses;
    // The count-item window fills the work table, then 保存 applies it.
    clearWorkCountItems(m_db);
    // The table has just been emptied because a save that is refused or throws skips the clearing
    // further down. Rows left from such an attempt would otherwise go to the next card.
    DataSet work(m_db, QStringLiteral("ADODS_tmpjccz"), s("select * from [临时计次充值]"));
    work.open();
    work.appendRow({{s("服务编号"), code}, {s("服务名称"), item->name}, {s("交费金额"), paid}, {s("可用次数"), uses}, {s("交费日期"), QDateTime::currentDateTime()}});
    think();
    const auto total = saveCountRecharge(m_db, card);
    if (!total) return refused(QStringLiteral("member gone"));
    clearWorkCountItems(m_db);
    write({QStringLiteral("COUNTRECHARGE"), card, code, QString::number(uses), num(paid)});
    return Result::Done;
}

// Moves part or all of one card's balance to another and logs both balances on either side of the
// move, so the change can be checked from the log line alone.
Result Till::transfer()
{
    const QString source = anyCard();
    // Drawn again until it differs from the source, which relies on the shop having at least two
    // cards.
    QString target = anyCard();
    while (target == source) target = anyCard();
    const ServiceStart st = startTransfer(m_db, source);
    if (!st.member) return Result::Nothing;
    if (st.refusal) return refused(st.refusal->message);
    const double shown = st.member->balance;
    const bool whole = chance(0.1);
    // Between 5% and 35% of the balance shown, and never below 0.01. A balance of 200 with a draw
    // of 0.5 gives 200 × 0.2 = 40.
    const double amount = std::max(0.01, roundCent(shown * (0.05 + 0.3 * m_rng.generateDouble())));
    const TransferEntry e{source, shown, whole, fixed2(amount), target};
    if (const Check c = checkTransfer(e)) return refused(c->message);
    think();
    // Both balances read in the transfer's own transaction, before and after.
    Transaction tx(m_db);
    const auto before = readCardMember(m_db, source), targetBefore = readCardMember(m_db, target);
    // The qualifier is needed: inside the class, plain transfer would name this method.
    const TransferOutcome r = qv::transfer(m_db, e);
    if (!r) return refused(r.refusal ? r.refusal->message : QStringLiteral("target gone"));
    const auto after = readCardMember(m_db, source), targetAfter = readCardMember(m_db, target);
    tx.commit();
    // The transfer is committed by now, so it counts as done even when a balance could not be
    // read; only the log line is left out.
    if (!before || !after || !targetBefore || !targetAfter) return Result::Done;
    // For a whole transfer the amount requested is the balance found inside the transaction, since
    // the one shown earlier may be out of date.
    write({QStringLiteral("TRANSFER"), source, target, num(whole ? before->balance : amount), num(before->balance), num(after->balance),
           num(targetBefore->balance), num(targetAfter->balance)});
    return Result::Done;
}

// Uses up one or two uses of a single count item. The open items are read from the work table
// after startCountConsumption has run for the card, and the chosen use is recorded before the
// settlement books it.
Result Till::countUse()
{
    const QString card = chance(0.8) ? anyCountHolder() : anyCard();
    const auto m = readCardMember(m_db, card);
    if (!m) return Result::Nothing;
    const QString tag = nextTag();
    if (const Check c = bill::startCountConsumption(m_db, card)) return refused(c->message);
    // The window's grid of the member's count cards.
    QVector<QVector<QVariant>> rows;
    m_db.query(s("select [服务编号],[服务项目],[剩余次数],[提成员工],[标记编号] from [临时消费次数]"), {}, nullptr, &rows);
    QVector<bill::ServiceRow> open;
    for (const auto& r : rows)
        if (r.value(2).toInt() > 0)
            open.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toInt(), r.value(3).toString(), r.value(4).toInt()});
    if (open.isEmpty()) return refused(QStringLiteral("no uses left"));
    const bill::ServiceRow row = pick(open);
    // With one use remaining the draw can only give 1; with five it gives 1 or 2.
    const int uses = 1 + int(m_rng.bounded(quint32(std::min(2, row.remaining))));
    think();
    const bill::ServiceChoice choice = bill::chooseServiceUse(m_db, row, true, QString::number(uses));
    if (choice.refusal) return refused(choice.refusal->message);
    bill::recordServiceUse(m_db, row.code, true, uses, QString(), 0);
    think();
    const bill::CountSettlement settled = bill::settleCountConsumption(m_db, {card, m->name, m->mode, m->level, tag});
    if (settled.refusal) return refused(settled.refusal->message);
    if (!settled.done) return refused(QStringLiteral("stopped"));
    // A count bill has no money and no points. Its single line carries the uses as quantity and 0
    // as amount.
    write({QStringLiteral("BILL"), tag, kKindCount, card, settled.done->billNo, num(0), num(0), num(0), num(0), QString::number(0),
           formatLines({{row.code, double(uses), 0}}), QString()});
    return Result::Done;
}

// Redeems one or two units of a single gift. The selection is cleared first, so units left from an
// earlier refused attempt are not redeemed along with it.
Result Till::redemption()
{
    const QString card = anyCard();
    const auto m = readCardMember(m_db, card);
    if (!m) return Result::Nothing;
    const ShopGift& g = pick(gifts());
    const int units = 1 + int(m_rng.bounded(2));
    points::clearSelection(m_db);
    if (const Check c = points::addToSelection(m_db, g.code, g.name, g.points, QString::number(units))) return refused(c->message);
    think();
    const points::RedemptionOutcome r = points::saveRedemption(m_db, card, m->name);
    if (r.refusal) return refused(r.refusal->message);
    if (!r.done) return refused(QStringLiteral("member gone"));
    // The points are worked out here from the gift's price: two units at 150 are logged as 300.
    write({QStringLiteral("REDEEM"), card, g.code, QString::number(units), QString::number(units * g.points)});
    return Result::Done;
}

// 修改兑换商品 or 删除商品 on a row of the member's redemption list.
Result Till::changeRedemption(bool correct)
{
    const QString card = anyCard();
    DataSet journal(m_db, QStringLiteral("ADOQ_jfhsp"),
                    s("select [兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分] from [兑换商品记录] where [会员卡号]=:hykh"));
    journal.setParam(QStringLiteral("hykh"), card).open();
    if (journal.isEmpty()) return Result::Nothing;
    // Row numbers are drawn from 0 to recordCount() − 1; the empty list has already been dealt
    // with.
    journal.setRecNo(int(m_rng.bounded(quint32(journal.recordCount()))));
    // Read before the change is made, because the log needs the old units and points and the
    // journal is handed on to the call that alters the row.
    const QString code = journal.text(s("商品编号"));
    const int units = journal.toInt(s("兑换数量")), points = journal.toInt(s("兑换分数"));
    think();
    if (correct) {
        const int newUnits = 1 + int(m_rng.bounded(3));
        const points::RedemptionOutcome r = points::correctRedemption(m_db, journal, card, QString::number(newUnits));
        if (r.refusal) return refused(r.refusal->message);
        if (!r.done) return refused(QStringLiteral("member gone"));
        // Divides before multiplying to get the points of one unit: 300 points for 2 units
        // corrected to 3 give 150 × 3 = 450. A row with 0 units gives 0 instead of a division by
        // zero.
        const int newPoints = units != 0 ? points / units * newUnits : 0;
        write({QStringLiteral("REDEEMFIX"), card, code, QString::number(units), QString::number(points), QString::number(newUnits),
               QString::number(newPoints)});
    } else {
        const points::RedemptionOutcome r = points::cancelRedemption(m_db, journal, card);
        if (r.refusal) return refused(r.refusal->message);
        if (!r.done) return refused(QStringLiteral("member gone"));
        write({QStringLiteral("REDEEMCANCEL"), card, code, QString::number(units), QString::number(points)});
    }
    return Result::Done;
}

// Books goods in, or back out in one case out of five. recordMovement gets a positive quantity and
// the direction as a flag, while the log carries the sign: 5 pieces sent back are logged as −5.
Result Till::stockMovement()
{
    const QString code = pick(stockCodes());
    QVector<QVector<QVariant>> rows;
    m_db.query(s("select [编号],[所属类别] from [商品信息] where [商品编号]=:spbh"), {{QStringLiteral("spbh"), code}}, nullptr, &rows);
    if (rows.isEmpty()) return Result::Nothing;
    const bool back = chance(0.2);
    const double quantity = 1 + m_rng.bounded(20);
    think();
    const goods::Outcome o = goods::recordMovement(m_db, rows[0].value(0).toInt(), code, rows[0].value(1).toString(), back, num(quantity),
                                                   back ? s("退货") : s("进货"));
    if (!o.ok()) return refused(o.message);
    write({QStringLiteral("STOCK"), code, num(back ? -quantity : quantity)});
    return Result::Done;
}

// Gives a card a new number. For worker 3 the twelfth number is 7030012, and the count moves on
// even when the replacement is refused, so no number is tried twice by this till.
Result Till::replaceCard()
{
    const QString card = anyCard();
    const ServiceStart st = startReplacement(m_db, card);
    if (!st.member) return Result::Nothing;
    if (st.refusal) return refused(st.refusal->message);
    // A number no other till gives: 7, the till, the till's count.
    const QString newCard = QStringLiteral("7%1%2").arg(m_o.worker, 2, 10, QLatin1Char('0')).arg(++m_replacements, 4, 10, QLatin1Char('0'));
    think();
    // Qualified for the same reason as in transfer(): the method's own name hides the function.
    const ReplacementOutcome r = qv::replaceCard(m_db, {card, newCard, QString(), QString(), QString()});
    if (r.refusal) return refused(r.refusal->message);
    if (!r.done) return refused(QStringLiteral("member gone"));
    // The old number drops out of the member list, so this line is what links earlier log entries
    // for the old card to the new one.
    write({QStringLiteral("REPLACED"), card, newCard});
    return Result::Done;
}

// Draws and runs actions until the time is up, then writes the closing lines. Returns 0, or 4
// without any summary when the options skip every kind.
int Till::run()
{
    struct Kind {
        QString name;
        int weight;
        std::function<Result()> run;
    };
    using bill::PayButton;
    // Weights are relative, not percentages. They add up to 94 here, so bill-card comes up in 14
    // of 94 draws, and skipping kinds makes the others more frequent.
    const QVector<Kind> kinds = {
        {QStringLiteral("bill-card"), 14, [&] { return newBill(PayButton::Card, QStringLiteral("card")); }},
        {QStringLiteral("bill-cash"), 7, [&] { return newBill(PayButton::Cash, QStringLiteral("cash")); }},
        {QStringLiteral("bill-credit"), 3, [&] { return newBill(PayButton::Credit, QStringLiteral("credit")); }},
        {QStringLiteral("bill-joint"), 6, [&] { return newBill(PayButton::Joint, QStringLiteral("joint")); }},
        {QStringLiteral("bill-hang"), 8, [&] { return newBill(PayButton::Hang, kKindHang); }},
        {QStringLiteral("hang-pay"), 8, [&] { return payHangBill(); }},
        {QStringLiteral("return"), 5, [&] { return bookReturn(); }},
        {QStringLiteral("bill-delete"), 4, [&] { return deleteBill(); }},
        {QStringLiteral("recharge"), 8, [&] { return recharge(); }},
        {QStringLiteral("count-recharge"), 3, [&] { return countRecharge(); }},
        {QStringLiteral("transfer"), 6, [&] { return transfer(); }},
        {QStringLiteral("count-use"), 8, [&] { return countUse(); }},
        {QStringLiteral("redemption"), 4, [&] { return redemption(); }},
        {QStringLiteral("redemption-fix"), 2, [&] { return changeRedemption(true); }},
        {QStringLiteral("redemption-cancel"), 2, [&] { return changeRedemption(false); }},
        {QStringLiteral("stock"), 5, [&] { return stockMovement(); }},
        {QStringLiteral("replacement"), 1, [&] { return replaceCard(); }},
    };
    QVector<Kind> mix;
    for (const Kind& k : kinds)
        if (!m_o.skip.contains(k.name)) mix.push_back(k);
    if (mix.isEmpty()) return 4;
    int weights = 0;
    for (const Kind& k : mix) weights += k.weight;

    QHash<QString, Tally> byAction;
    Tally total;
    int errorsWritten = 0;
    bool stuckConnection = false;
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(m_o.seconds * 1000);
    // The time is checked only between actions, so the last one may run past the limit; the
    // summary gives the time really taken.
    while (clock.elapsed() < limit) {
        // Walks the weights to find the slot. In the full mix a roll of 16 passes bill-card,
        // leaving 16 − 14 = 2, which is below 7 and selects bill-cash.
        int roll = int(m_rng.bounded(quint32(weights)));
        const Kind* kind = &mix.first();
        for (const Kind& k : mix) {
            if (roll < k.weight) {
                kind = &k;
                break;
            }
            roll -= k.weight;
        }
        // Must be set before the action runs, because refused() files its reasons under this name.
        m_action = kind->name;
        Tally& t = byAction[kind->name];
        const qint64 before = t.busy + t.stuck + t.failed;
        auto fail = [&](const QString& text) {
            ++t.failed;
            // The worker writes at most 20 error lines over all its actions; the failed count goes
            // on beyond that.
            if (errorsWritten++ < 20) write({QStringLiteral("ERROR"), kind->name, text});
        };
        try {
            switch (kind->run()) {
            case Result::Done: ++t.done; break;
            case Result::Refused: ++t.refused; break;
            case Result::Nothing: break;
            }
        } catch (const DbError& e) {
            // The order of the tests decides the tally: a lost transaction first, then a vanished
            // row, then a lock, and whatever remains is a failure.
            if (reportsStuck(e)) {
                ++t.stuck;
            } else if (reportsRowGone(e)) {
                // The exception skipped the switch above, so the reason and the refused count are
                // both recorded by hand.
                refused(e.text());
                ++t.refused;
            } else if (reportsBusy(e)) {
                ++t.busy;
            } else {
                fail(e.text());
            }
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
        // The cashier reads the message before trying again.
        if (t.busy + t.stuck + t.failed > before) QThread::msleep(20);
        if (connectionStuck()) {
            // The note names the action after which the state first showed and is written once.
            // The flag is never cleared, so the summary reports it even if the connection
            // recovers.
            if (!stuckConnection) write({QStringLiteral("NOTE"), QStringLiteral("connection stuck after ") + kind->name});
            stuckConnection = true;
        }
    }
    for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it)
        write({QStringLiteral("REFUSAL"), it.key(), QString::number(it.value())});
    // Only kinds that were drawn at least once have an entry; the total is summed from the same
    // tallies.
    for (auto it = byAction.cbegin(); it != byAction.cend(); ++it) {
        write({QStringLiteral("ACTION"), it.key(), formatTally(it.value())});
        total.add(it.value());
    }
    // Has to be the last record, as its presence tells the reader that the worker got to its end.
    write({QStringLiteral("SUMMARY"), num(clock.elapsed() / 1000.0), formatTally(total), stuckConnection ? QStringLiteral("1") : QStringLiteral("0")});
    return 0;
}

} // namespace

// Runs one worker process from log file to closed database. Returns 3 when the log cannot be
// opened, 2 when the database cannot, and otherwise what Till::run returns. A log already at the
// path is overwritten.
int runWorker(const WorkerOptions& o)
{
    QFile file(o.logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return 3;
    QTextStream log(&file);
    setCurrentOperator(QStringLiteral("收银员%1").arg(o.worker));
    // Each till opens the database as the program does at start-up: its own data module and connection.
    OstrelDMForm = new TOstrelDMForm;
    try {
        openShop(*OstrelDMForm, o.target, kKey, kSuperPassword);
    } catch (const DbError& e) {
        // Written straight to the stream because no Till exists yet; the reader puts the text
        // among the errors and leaves opened false.
        log << "OPENFAIL\t" << e.text() << '\n';
        log.flush();
        return 2;
    }
    log << "OPEN\n";
    log.flush();
    // startAtMs is a moment in milliseconds since the epoch, so workers given the same value begin
    // together however long each took to open. One that is already late starts at once.
    const qint64 wait = o.startAtMs - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0) QThread::msleep(wait);
    Till till(OstrelDMForm->mainADOC, o, log);
    const int rc = till.run();
    OstrelDMForm->closeDatabase();
    return rc;
}

} // namespace qv::conc
