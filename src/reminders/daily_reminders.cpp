#include "reminders/daily_reminders.h"

#include "data/db.h"
#include "data/values.h"
#include "reminders/event_due.h"
#include "reminders/reminder_settings.h"

#include <algorithm>
#include <limits>

namespace qv {

namespace {
BirthdaySettings birthdaysOf(const ReminderSettings& s) { return {s.birthday, s.birthdayDays}; }
const QString kBalanceMethod = QStringLiteral("6:余额提醒");
const QString kBalanceText = QStringLiteral("余额不足，请续费！");
constexpr int kEventPiece = 400;      // event rows read per statement
constexpr int kStretch = 1024;        // rows of the events' part per write
constexpr int kStoredCap = 2048;      // stored rows compared (and replaced) per write at most
constexpr int kMemberStretch = 512;   // members per stretch when the low balances are made whole
constexpr int kChangeBatch = 256;     // logged changes applied per transaction
// More changes logged than this (a clearing, an import): the low balances are made whole instead.
constexpr qint64 kChangesKept = 50000;
constexpr qint64 kEventKeys = std::numeric_limits<qint64>::min() / 2;
constexpr qint64 kFirstKey = std::numeric_limits<qint64>::min();
constexpr qint64 kEventsEnd = 0;  // the events' keys are at most this, the members' above it
constexpr qint64 kLastKey = std::numeric_limits<qint64>::max();

bool sameSettings(const ReminderSettings& a, const ReminderSettings& b)
{
    return a.daily == b.daily && a.birthday == b.birthday && a.birthdayDays == b.birthdayDays && a.balance == b.balance &&
           a.balanceAmount == b.balanceAmount;
}

// "(:k0,:k1,…)" with the keys added to p.
QString keyList(const QVector<qint64>& keys, Params* p)
{
    QString marks;
    for (int i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral("k%1").arg(i);
        marks += (i ? QStringLiteral(",:") : QStringLiteral("(:")) + name;
        p->append({name, keys[i]});
    }
    return marks + QLatin1Char(')');
}

const QString kInsert = QStringLiteral("insert into [每日提醒] (rowid,[会员卡号],[会员姓名],[提醒方式],[提醒内容]) values(:k,:a,:b,:c,:d)");
} // namespace

qint64 DailyReminderRun::eventKey(qint64 id) { return kEventKeys + id; }

DailyReminderRun::DailyReminderRun(Database& db, const QDate& day)
    : m_db(db), m_day(day), m_settings(loadReminderSettings(db)), m_scan(day, birthdaysOf(m_settings))
{
    restart();
}

void DailyReminderRun::restart()
{
    m_scan = DueEventScan(m_day, birthdaysOf(m_settings));
    m_phase = m_settings.daily ? Phase::Events : Phase::Done;
    m_off = !m_settings.daily;
    m_rows.clear();
    m_texts.clear();
    m_eventsRead = 0;
    m_writtenTo = kFirstKey;
    m_writeRow = 0;
    m_wholeStarted = false;
    m_membersTo = 0;
    m_balanceCount = 0;
    m_logMark = 0;
    if (!m_settings.daily) {
        // Nothing is kept up to date while the daily reminders are off: the next login with them on
        // makes the low balances whole.
        if (m_db.scalar(QStringLiteral("select count(*) from [每日提醒状态]")).toInt() > 0) dropBookkeeping();
        return;
    }
    if (!m_settings.balance) {
        m_balanceWork = BalanceWork::Off;
        return;
    }
    QVector<QVector<QVariant>> state;
    m_db.query(QStringLiteral("select [余额提醒金额],[已完成] from [每日提醒状态]"), {}, nullptr, &state);
    bool kept = state.size() == 1 && !state[0][0].isNull() && state[0][0].toDouble() == m_settings.balanceAmount && state[0][1].toBool();
    if (kept) {
        QVector<QVector<QVariant>> span;
        m_db.query(QStringLiteral("select min([编号]),max([编号]) from [每日提醒变更]"), {}, nullptr, &span);
        if (!span.isEmpty() && !span[0][0].isNull()) kept = span[0][1].toLongLong() - span[0][0].toLongLong() < kChangesKept;
    }
    m_balanceWork = kept ? BalanceWork::Kept : BalanceWork::Whole;
}

// Settings changed since the run began: it begins again with them. Switched off once something of
// the list was written, the list is finished with the settings it was begun with.
bool DailyReminderRun::settingsChanged()
{
    const ReminderSettings s = loadReminderSettings(m_db);
    if (sameSettings(s, m_settings)) return false;
    if (!s.daily && m_wrote) return false;
    m_settings = s;
    restart();
    return true;
}

void DailyReminderRun::addRow(QVector<Row>* to, qint64 key, const Cursor& c, int firstColumn, int columns)
{
    Row r{key, qint32(m_texts.size()), {-1, -1, -1, -1}};
    for (int i = 0; i < columns; ++i) {
        if (c.isNull(firstColumn + i)) continue;
        const qsizetype at = m_texts.size();
        c.appendText(firstColumn + i, &m_texts);
        r.len[i] = qint32(m_texts.size() - at);
    }
    to->append(r);
}

QStringView DailyReminderRun::text(const Row& r, int i) const
{
    if (r.key > kEventsEnd && i >= 2) return i == 2 ? QStringView(kBalanceMethod) : QStringView(kBalanceText);
    qint32 at = r.at;
    for (int k = 0; k < i; ++k) at += std::max<qint32>(0, r.len[k]);
    return QStringView(m_texts).mid(at, std::max<qint32>(0, r.len[i]));
}

bool DailyReminderRun::isNullText(const Row& r, int i) const { return !(r.key > kEventsEnd && i >= 2) && r.len[i] < 0; }

// The due reminders' rows, a piece at a time in 编号 order.
bool DailyReminderRun::readEventRows()
{
    const QVector<int>& due = m_scan.due();
    const int to = std::min<int>(due.size(), m_eventsRead + kEventPiece);
    if (m_eventsRead < to) {
        QStringList marks;
        Params p;
        for (int i = m_eventsRead; i < to; ++i) {
            marks << QStringLiteral(":b%1").arg(i - m_eventsRead);
            p.append({QStringLiteral("b%1").arg(i - m_eventsRead), due[i]});
        }
        Cursor c(m_db, QStringLiteral("select [编号],[会员卡号],[会员姓名],[提醒方式],[提醒内容] from [事件提醒] where [编号] in (") +
                           marks.join(QLatin1Char(',')) + QStringLiteral(") order by [编号]"),
                 p);
        while (c.next()) addRow(&m_rows, eventKey(c.int64(0)), c, 1, 4);
        m_eventsRead = to;
    }
    return m_eventsRead >= due.size();
}

// One stretch of the events' part of 每日提醒: the stored rows after the last key written, up to the
// key of the kStretch-th row of the new list (or fewer when more rows are stored there), compared
// with the new list and replaced in one transaction when they differ. True once the whole part is
// written.
bool DailyReminderRun::writeEventStretch()
{
    const int last = std::min<int>(m_rows.size(), m_writeRow + kStretch) - 1;
    qint64 to = last + 1 < m_rows.size() ? m_rows[last].key : kEventsEnd;
    bool same = true;
    int stored = 0;
    {
        Cursor c(m_db, QStringLiteral("select rowid,[会员卡号],[会员姓名],[提醒方式],[提醒内容] from [每日提醒] "
                                      "where rowid>:a and rowid<=:b order by rowid limit :n"),
                 {{QStringLiteral("a"), m_writtenTo}, {QStringLiteral("b"), to}, {QStringLiteral("n"), kStoredCap}});
        QString t;
        qint64 lastKey = m_writtenTo;
        while (c.next()) {
            lastKey = c.int64(0);
            const int row = m_writeRow + stored++;
            if (!same) continue;
            if (row >= m_rows.size() || m_rows[row].key != lastKey) {
                same = false;
                continue;
            }
            for (int i = 0; i < 4 && same; ++i) {
                t.clear();
                c.appendText(1 + i, &t);
                same = c.isNull(1 + i) == isNullText(m_rows[row], i) && QStringView(t) == text(m_rows[row], i);
            }
        }
        // More rows stored there than compared: this stretch ends at the last one compared.
        if (stored == kStoredCap) to = lastKey;
    }
    int end = m_writeRow;
    while (end < m_rows.size() && m_rows[end].key <= to) ++end;
    if (stored != end - m_writeRow) same = false;
    if (!same) replaceStored(m_writtenTo, to, m_rows.mid(m_writeRow, end - m_writeRow));
    m_writtenTo = to;
    m_writeRow = end;
    return to == kEventsEnd;
}

// Whether the stored low balances with keys in (after, upTo] are these rows.
bool DailyReminderRun::sameStored(qint64 after, qint64 upTo, const QVector<Row>& rows)
{
    Cursor c(m_db, QStringLiteral("select rowid,[会员卡号],[会员姓名],([提醒方式]=:c and [提醒内容]=:d) from [每日提醒] "
                                  "where rowid>:a and rowid<=:b order by rowid"),
             {{QStringLiteral("a"), after}, {QStringLiteral("b"), upTo}, {QStringLiteral("c"), kBalanceMethod}, {QStringLiteral("d"), kBalanceText}});
    QString t;
    int row = 0;
    while (c.next()) {
        if (row >= rows.size() || rows[row].key != c.int64(0) || c.isNull(3) || c.int64(3) != 1) return false;
        for (int i = 0; i < 2; ++i) {
            t.clear();
            c.appendText(1 + i, &t);
            if (c.isNull(1 + i) != isNullText(rows[row], i) || QStringView(t) != text(rows[row], i)) return false;
        }
        ++row;
    }
    return row == rows.size();
}

// The stored rows with keys in (after, upTo] replaced by these, in one transaction.
void DailyReminderRun::replaceStored(qint64 after, qint64 upTo, const QVector<Row>& rows)
{
    QVector<QVector<QVariant>> values;
    values.reserve(rows.size());
    for (const Row& r : rows) {
        QVector<QVariant> v{r.key};
        for (int k = 0; k < 4; ++k) v.append(isNullText(r, k) ? QVariant() : QVariant(text(r, k).toString()));
        values.append(v);
    }
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from [每日提醒] where rowid>:a and rowid<=:b"), {{QStringLiteral("a"), after}, {QStringLiteral("b"), upTo}});
    if (!values.isEmpty()) m_db.execRows(kInsert, values);
    tx.commit();
    m_wrote = true;
}

// The members the statement's condition picks that are at or below the amount, as low-balance rows.
void DailyReminderRun::lowBalancesOf(const QString& where, const Params& p, QVector<Row>* out)
{
    Cursor c(m_db, QStringLiteral("select rowid,[会员卡号],[会员姓名] from [会员信息] where [卡内余额]<=:je and ") + where + QStringLiteral(" order by rowid"),
             p + Params{{QStringLiteral("je"), m_settings.balanceAmount}});
    while (c.next()) addRow(out, c.int64(0), c, 1, 2);
}

// The low balances are made whole from here on: the changes logged from now are applied after.
void DailyReminderRun::startWhole()
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from [每日提醒状态]"));
    m_db.exec(QStringLiteral("insert into [每日提醒状态] ([余额提醒金额],[余额提醒行数],[已完成]) values(:je,0,0)"),
              {{QStringLiteral("je"), m_settings.balanceAmount}});
    m_logMark = m_db.scalar(QStringLiteral("select max([编号]) from [每日提醒变更]")).toLongLong();
    tx.commit();
    m_wholeStarted = true;
    m_membersTo = 0;
    m_balanceCount = 0;
}

// The members after the last stretch, in rowid order, and the stored low balances among their keys
// (the last stretch: every key after them), rewritten when they differ. True once all are done.
bool DailyReminderRun::wholeStretch(int maxRows)
{
    const int n = std::max(1, std::min(maxRows, kMemberStretch));
    const qsizetype texts = m_texts.size();
    QVector<Row> want;
    int read = 0;
    qint64 lastKey = m_membersTo;
    {
        Cursor c(m_db, QStringLiteral("select rowid,[会员卡号],[会员姓名],[卡内余额]<=:je from [会员信息] where rowid>:a order by rowid limit :n"),
                 {{QStringLiteral("a"), m_membersTo}, {QStringLiteral("n"), n}, {QStringLiteral("je"), m_settings.balanceAmount}});
        while (c.next()) {
            ++read;
            lastKey = c.int64(0);
            if (!c.isNull(3) && c.int64(3) == 1) addRow(&want, lastKey, c, 1, 2);
        }
    }
    const qint64 to = read < n ? kLastKey : lastKey;
    if (!sameStored(m_membersTo, to, want)) replaceStored(m_membersTo, to, want);
    m_texts.truncate(texts);
    m_balanceCount += want.size();
    m_membersTo = to;
    if (to != kLastKey) return false;
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from [每日提醒变更] where [编号]<=:m"), {{QStringLiteral("m"), m_logMark}});
    m_db.exec(QStringLiteral("update [每日提醒状态] set [余额提醒行数]=:n,[已完成]=1"), {{QStringLiteral("n"), m_balanceCount}});
    tx.commit();
    return true;
}

void DailyReminderRun::dropBookkeeping()
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from [每日提醒状态]"));
    m_db.exec(QStringLiteral("delete from [每日提醒变更]"));
    tx.commit();
}

// Balance reminders off: their rows go a stretch at a time, and nothing is logged any more.
bool DailyReminderRun::deleteBalanceStretch()
{
    if (m_membersTo == 0 && m_db.scalar(QStringLiteral("select count(*) from [每日提醒状态]")).toInt() > 0) dropBookkeeping();
    const QVariant last = m_db.scalar(QStringLiteral("select max([k]) from (select rowid as [k] from [每日提醒] where rowid>:a order by rowid limit :n) as [s]"),
                                      {{QStringLiteral("a"), std::max<qint64>(m_membersTo, kEventsEnd)}, {QStringLiteral("n"), kStoredCap}});
    if (last.isNull()) return true;
    replaceStored(std::max<qint64>(m_membersTo, kEventsEnd), last.toLongLong(), {});
    m_membersTo = last.toLongLong();
    return false;
}

// The rows of the members changed since the low balances were last brought up to date, a batch of
// logged changes at a time, each read, compared and written in one transaction (another till may
// apply the same ones meanwhile). True once the log is empty.
bool DailyReminderRun::applyChanges()
{
    const QString batch = QStringLiteral("select [编号],[会员] from [每日提醒变更] order by [编号] limit :n");
    const Params n{{QStringLiteral("n"), kChangeBatch}};
    if (!m_db.scalar(batch, n).isValid()) return true;
    const qsizetype texts = m_texts.size();
    Transaction tx(m_db);
    QVector<qint64> members;
    qint64 lastChange = 0;
    {
        Cursor c(m_db, batch, n);
        while (c.next()) {
            lastChange = c.int64(0);
            members.append(c.int64(1));
        }
    }
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    QVector<Row> want, stored;
    Params p;
    const QString keys = keyList(members, &p);
    lowBalancesOf(QStringLiteral("rowid in ") + keys, p, &want);
    {
        Cursor c(m_db, QStringLiteral("select rowid,[会员卡号],[会员姓名],([提醒方式]=:c and [提醒内容]=:d) from [每日提醒] where rowid in ") + keys +
                           QStringLiteral(" order by rowid"),
                 p + Params{{QStringLiteral("c"), kBalanceMethod}, {QStringLiteral("d"), kBalanceText}});
        // A stored row of another kind or wording under a member's key is never the one wanted.
        while (c.next()) {
            addRow(&stored, c.int64(0), c, 1, 2);
            if (c.isNull(3) || c.int64(3) != 1) stored.last().len[2] = -2;
        }
    }
    QVector<qint64> changed;
    QVector<Row> added;
    qint64 delta = 0;
    auto sameRow = [this](const Row& a, const Row& b) {
        if (b.len[2] == -2) return false;
        for (int i = 0; i < 2; ++i)
            if (isNullText(a, i) != isNullText(b, i) || text(a, i) != text(b, i)) return false;
        return true;
    };
    int w = 0, s = 0;
    for (const qint64 m : members) {
        const Row* a = w < want.size() && want[w].key == m ? &want[w++] : nullptr;
        const Row* b = s < stored.size() && stored[s].key == m ? &stored[s++] : nullptr;
        if (!a && !b) continue;
        if (a && b && sameRow(*a, *b)) continue;
        if (b) {
            changed.append(m);
            --delta;
        }
        if (a) {
            added.append(*a);
            ++delta;
        }
    }
    if (!changed.isEmpty()) {
        Params d;
        m_db.exec(QStringLiteral("delete from [每日提醒] where rowid in ") + keyList(changed, &d), d);
    }
    if (!added.isEmpty()) {
        QVector<QVector<QVariant>> values;
        for (const Row& r : added) {
            QVector<QVariant> v{r.key};
            for (int k = 0; k < 4; ++k) v.append(isNullText(r, k) ? QVariant() : QVariant(text(r, k).toString()));
            values.append(v);
        }
        m_db.execRows(kInsert, values);
    }
    if (delta) m_db.exec(QStringLiteral("update [每日提醒状态] set [余额提醒行数]=[余额提醒行数]+:d"), {{QStringLiteral("d"), delta}});
    m_db.exec(QStringLiteral("delete from [每日提醒变更] where [编号]<=:m"), {{QStringLiteral("m"), lastChange}});
    tx.commit();
    m_texts.truncate(texts);
    if (!changed.isEmpty() || !added.isEmpty()) m_wrote = true;
    return false;
}

bool DailyReminderRun::step(int maxRows)
{
    switch (m_phase) {
    case Phase::Events:
        if (m_scan.step(m_db, maxRows)) m_phase = Phase::EventRows;
        return false;
    case Phase::EventRows:
        if (readEventRows()) m_phase = Phase::WriteEvents;
        return false;
    case Phase::WriteEvents:
        if (settingsChanged()) return m_phase == Phase::Done;
        if (writeEventStretch()) m_phase = Phase::Balances;
        return false;
    case Phase::Balances:
        if (settingsChanged()) return m_phase == Phase::Done;
        switch (m_balanceWork) {
        case BalanceWork::Kept:
            m_phase = Phase::Changes;
            break;
        case BalanceWork::Whole:
            if (!m_wholeStarted) startWhole();
            else if (wholeStretch(maxRows)) m_phase = Phase::Changes;
            break;
        case BalanceWork::Off:
            if (deleteBalanceStretch()) m_phase = Phase::Done;
            break;
        }
        return m_phase == Phase::Done;
    case Phase::Changes:
        if (settingsChanged()) return m_phase == Phase::Done;
        if (applyChanges()) m_phase = Phase::Done;
        return m_phase == Phase::Done;
    case Phase::Done:
        return true;
    }
    return true;
}

DailyReminders DailyReminderRun::write()
{
    while (!step(4096)) {
    }
    DailyReminders out;
    if (m_off) return out;
    out.generated = true;
    for (const DueEventScan::Malformed& m : m_scan.malformed()) {
        const QString card = m_db.scalar(QStringLiteral("select [会员卡号] from [事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), m.id}}).toString();
        out.skipped << QStringLiteral("编号") + QString::number(m.id) + QStringLiteral("（会员卡号") + card + QStringLiteral("）：") + m.text;
    }
    out.eventRows = int(m_rows.size());
    if (m_settings.balance) out.balanceRows = m_db.scalar(QStringLiteral("select [余额提醒行数] from [每日提醒状态]")).toInt();
    out.dueDates = m_db.scalar(QStringLiteral("select count(*) from [到期提醒],[会员信息] where [到期提醒].[会员卡号]=[会员信息].[会员卡号] "
                                              "and [到期提醒].[到期时间]=:txsj"),
                               {{QStringLiteral("txsj"), m_day}})
                       .toInt();
    return out;
}

DailyReminders generateDailyReminders(Database& db, const QDate& day) { return DailyReminderRun(db, day).write(); }

} // namespace qv
