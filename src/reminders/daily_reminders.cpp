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
constexpr int kEventPiece = 400;   // event rows read per statement
constexpr int kStretch = 1024;     // rows of the new list per write
constexpr int kStoredCap = 2048;   // stored rows compared (and replaced) per write at most
constexpr qint64 kEventKeys = std::numeric_limits<qint64>::min() / 2;
constexpr qint64 kFirstKey = std::numeric_limits<qint64>::min();
constexpr qint64 kLastKey = std::numeric_limits<qint64>::max();

bool sameSettings(const ReminderSettings& a, const ReminderSettings& b)
{
    return a.daily == b.daily && a.birthday == b.birthday && a.birthdayDays == b.birthdayDays && a.balance == b.balance &&
           a.balanceAmount == b.balanceAmount;
}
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
    m_balances.clear();
    m_texts.clear();
    m_eventsRead = 0;
    m_eventRows = 0;
    m_balanceStarted = false;
    m_lastGroup.clear();
    m_writtenTo = kFirstKey;
    m_writeRow = 0;
    if (m_settings.daily && m_settings.balance)
        m_memberTop = m_db.scalar(QStringLiteral("select max(rowid) from [会员信息]")).toLongLong();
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
    if (r.key >= 0 && i >= 2) return i == 2 ? QStringView(kBalanceMethod) : QStringView(kBalanceText);
    qint32 at = r.at;
    for (int k = 0; k < i; ++k) at += std::max<qint32>(0, r.len[k]);
    return QStringView(m_texts).mid(at, std::max<qint32>(0, r.len[i]));
}

bool DailyReminderRun::isNullText(const Row& r, int i) const { return !(r.key >= 0 && i >= 2) && r.len[i] < 0; }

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
    m_eventRows = int(m_rows.size());
    return m_eventsRead >= due.size();
}

// Rows of (rowid, 卡内余额, 会员卡号, 会员姓名) in the order of the balance index.
void DailyReminderRun::addBalances(const Cursor& c)
{
    const double balance = c.value(1).toDouble();
    addRow(&m_balances, c.int64(0), c, 2, 2);
    const Row& r = m_balances.last();
    const bool cardNull = r.len[0] < 0;
    const QStringView card = text(r, 0);
    if (!m_balanceStarted || balance != m_lastBalance || cardNull != m_lastCardNull || card != m_lastCard) {
        m_balanceStarted = true;
        m_lastBalance = balance;
        m_lastCardNull = cardNull;
        m_lastCard = card.toString();
        m_lastGroup.clear();
    }
    m_lastGroup.append(r.key);
}

// The members at or below the amount along the balance index, which holds their card numbers and
// names too. A slice ends after maxRows rows; the next goes on after the balance and card number
// of the last one (reading their rows again whole, as the slice may have ended among them).
bool DailyReminderRun::readBalances(int maxRows)
{
    const QString columns = QStringLiteral("select rowid,[卡内余额],[会员卡号],[会员姓名] from [会员信息] where ");
    const QString order = QStringLiteral(" order by [卡内余额],[会员卡号],[会员姓名] limit :n");
    const Params amount{{QStringLiteral("je"), m_settings.balanceAmount}, {QStringLiteral("n"), maxRows}};
    auto batch = [&](const QString& where, const Params& p) {
        Cursor c(m_db, columns + where + order, p + amount);
        int read = 0;
        while (c.next()) {
            ++read;
            addBalances(c);
        }
        return read == maxRows;  // more to come
    };
    if (!m_balanceStarted) return !batch(QStringLiteral("[卡内余额]<=:je"), {});
    const Params at{{QStringLiteral("b"), m_lastBalance}, {QStringLiteral("k"), m_lastCard}};
    {
        const QVector<qint64> seen = m_lastGroup;
        Cursor c(m_db, columns + (m_lastCardNull ? QStringLiteral("[卡内余额]=:b and [会员卡号] is null") : QStringLiteral("[卡内余额]=:b and [会员卡号]=:k")),
                 at);
        while (c.next())
            if (!seen.contains(c.int64(0))) addRow(&m_balances, c.int64(0), c, 2, 2);
    }
    if (batch(m_lastCardNull ? QStringLiteral("[卡内余额]=:b and [会员卡号] is not null") : QStringLiteral("[卡内余额]=:b and [会员卡号]>:k"), at))
        return false;
    return !batch(QStringLiteral("[卡内余额]>:b and [卡内余额]<=:je"), at);
}

// Members registered since the reading began.
void DailyReminderRun::readAdded()
{
    Cursor c(m_db, QStringLiteral("select rowid,[会员卡号],[会员姓名] from [会员信息] where rowid>:top and +[卡内余额]<=:je"),
             {{QStringLiteral("top"), m_memberTop}, {QStringLiteral("je"), m_settings.balanceAmount}});
    while (c.next()) addRow(&m_balances, c.int64(0), c, 1, 2);
    std::sort(m_balances.begin(), m_balances.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    m_balances.erase(std::unique(m_balances.begin(), m_balances.end(), [](const Row& a, const Row& b) { return a.key == b.key; }),
                     m_balances.end());
    m_rows += m_balances;
    m_balances.clear();
    m_balances.squeeze();
}

// One stretch of 每日提醒: the stored rows after the last key written, up to the key of the
// kStretch-th row of the new list (or fewer when more rows are stored there), compared with the
// new list and replaced in one transaction when they differ. True once the whole list is written.
bool DailyReminderRun::writeStretch()
{
    const int last = std::min<int>(m_rows.size(), m_writeRow + kStretch) - 1;
    qint64 to = last + 1 < m_rows.size() ? m_rows[last].key : kLastKey;
    bool same = true;
    int stored = 0;
    {
        // A low balance's kind and wording are the same on every row: compared by the database.
        Cursor c(m_db, QStringLiteral("select rowid,[会员卡号],[会员姓名],[提醒方式],[提醒内容],([提醒方式]=:c and [提醒内容]=:d) from [每日提醒] "
                                      "where rowid>:a and rowid<=:b order by rowid limit :n"),
                 {{QStringLiteral("a"), m_writtenTo}, {QStringLiteral("b"), to}, {QStringLiteral("n"), kStoredCap},
                  {QStringLiteral("c"), kBalanceMethod}, {QStringLiteral("d"), kBalanceText}});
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
            const bool balance = lastKey >= 0;
            if (balance) same = !c.isNull(5) && c.int64(5) == 1;
            for (int i = 0; i < (balance ? 2 : 4) && same; ++i) {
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
    if (!same) {
        QVector<QVector<QVariant>> rows;
        rows.reserve(end - m_writeRow);
        for (int i = m_writeRow; i < end; ++i) {
            QVector<QVariant> v{m_rows[i].key};
            for (int k = 0; k < 4; ++k) v.append(isNullText(m_rows[i], k) ? QVariant() : QVariant(text(m_rows[i], k).toString()));
            rows.append(v);
        }
        Transaction tx(m_db);
        m_db.exec(QStringLiteral("delete from [每日提醒] where rowid>:a and rowid<=:b"), {{QStringLiteral("a"), m_writtenTo}, {QStringLiteral("b"), to}});
        if (!rows.isEmpty())
            m_db.execRows(QStringLiteral("insert into [每日提醒] (rowid,[会员卡号],[会员姓名],[提醒方式],[提醒内容]) values(:k,:a,:b,:c,:d)"), rows);
        tx.commit();
    }
    m_writtenTo = to;
    m_writeRow = end;
    return to == kLastKey;
}

bool DailyReminderRun::step(int maxRows)
{
    switch (m_phase) {
    case Phase::Events:
        if (m_scan.step(m_db, maxRows)) m_phase = Phase::EventRows;
        return false;
    case Phase::EventRows:
        if (readEventRows()) m_phase = m_settings.balance ? Phase::Balances : Phase::Check;
        return false;
    case Phase::Balances:
        if (readBalances(maxRows)) m_phase = Phase::Added;
        return false;
    case Phase::Added:
        readAdded();
        m_phase = Phase::Check;
        return false;
    case Phase::Check: {
        // Settings changed while reading: read again with the new ones; switched off: write nothing.
        const ReminderSettings s = loadReminderSettings(m_db);
        const bool changed = !sameSettings(s, m_settings);
        m_settings = s;
        if (!s.daily) {
            m_off = true;
            m_phase = Phase::Done;
            return true;
        }
        if (changed) restart();
        else m_phase = Phase::Write;
        return false;
    }
    case Phase::Write:
        if (writeStretch()) m_phase = Phase::Done;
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
    out.eventRows = m_eventRows;
    out.balanceRows = int(m_rows.size()) - m_eventRows;
    out.dueDates = m_db.scalar(QStringLiteral("select count(*) from [到期提醒],[会员信息] where [到期提醒].[会员卡号]=[会员信息].[会员卡号] "
                                              "and [到期提醒].[到期时间]=:txsj"),
                               {{QStringLiteral("txsj"), m_day}})
                       .toInt();
    return out;
}

DailyReminders generateDailyReminders(Database& db, const QDate& day) { return DailyReminderRun(db, day).write(); }

} // namespace qv
