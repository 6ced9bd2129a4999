/*
 * Builds the day's list in a temporary table and swaps it into 每日提醒 at the end. step() moves
 * through three stages, one slice a call: the event scan, the copying of the due rows, then the
 * members' balances; the member fields remember how far each has come. write() runs whatever
 * stages are left inside its transaction, so it works equally after many step() calls or none.
 * restart() sets all progress back to the beginning.
 */
#include "reminders/daily_reminders.h"

#include "data/db.h"
#include "data/values.h"
#include "reminders/event_due.h"
#include "reminders/event_reminders.h"
#include "reminders/reminder_settings.h"

namespace qv {

namespace {
BirthdaySettings birthdaysOf(const ReminderSettings& s) { return {s.birthday, s.birthdayDays}; }
const QString kColumns = QStringLiteral("[会员卡号],[会员姓名],[提醒方式],[提醒内容]");
// The new list is put together in a table of its own outside the file, and copied into 每日提醒
// at once. The table is named bare where it is made ("create temp table" puts it among the
// connection's temporary tables on both backends) and as temp.[…] wherever it is used.
QString stagingName()
{
    // The counter gives each run its own table, so two runs alive on one connection do not write
    // into each other's list.
    static int runs = 0;
    return QStringLiteral("[待写每日提醒%1]").arg(++runs);
}
QString inTemp(const QString& bareName) { return QStringLiteral("temp.") + bareName; }
constexpr int kEventPiece = 400;
} // namespace

// The initialisers run in the order the members are declared: the bare name before the temp.[…]
// name made from it, and the settings before the scan that takes its birthday part. Reordering the
// fields would break this.
DailyReminderRun::DailyReminderRun(Database& db, const QDate& day)
    : m_db(db), m_stagingName(stagingName()), m_staging(inTemp(m_stagingName)), m_settings(loadReminderSettings(db)), m_scan(day, birthdaysOf(m_settings))
{
    restart();
}

DailyReminderRun::~DailyReminderRun()
{
    // The connection may already be closed by now, and an exception must not leave a destructor,
    // so a failed drop is ignored.
    try {
        if (m_db.isOpen()) m_db.exec(QStringLiteral("drop table if exists ") + m_staging);
    } catch (const DbError&) {
    }
}

void DailyReminderRun::restart()
{
    m_scan = DueEventScan(m_scan.day(), birthdaysOf(m_settings));
    m_eventsStaged = 0;
    m_balanceRows = 0;
    m_db.exec(QStringLiteral("create temp table if not exists ") + m_stagingName + QStringLiteral(" (") +
              QStringLiteral("[会员卡号] TEXT,[会员姓名] TEXT,[提醒方式] TEXT,[提醒内容] TEXT)"));
    // The table may exist from before a restart; rows left in it would appear twice.
    m_db.exec(QStringLiteral("delete from ") + m_staging);
    QVector<QVector<QVariant>> rows;
    m_db.query(QStringLiteral("select min(rowid),max(rowid) from [会员信息]"), {}, nullptr, &rows);
    // One below the lowest rowid, because stageBalances() reads from just after this value. With
    // rowids 1 to 5000 it starts at 0, and slices of 4096 cover 1–4096 and then 4097–5000. An
    // empty table gives nulls, read as 0, and a single slice that finds nobody.
    m_memberLast = rows.value(0).value(0).toLongLong() - 1;
    m_memberTop = rows.value(0).value(1).toLongLong();
}

bool DailyReminderRun::step(int maxRows)
{
    if (!m_settings.daily) return true;
    if (!m_scan.done()) {
        m_scan.step(m_db, maxRows);
        // False even when the scan has just finished, since its due rows still have to be copied.
        return false;
    }
    // The due event rows first, in table order, then the low balances.
    if (m_eventsStaged < m_scan.due().size()) {
        // Pieces have their own size, whatever maxRows is: 1000 due rows take three calls, of 400,
        // 400 and 200.
        const QVector<int> piece = m_scan.due().mid(m_eventsStaged, kEventPiece);
        copyEventRows(m_db, m_staging, kColumns, kColumns, piece);
        m_eventsStaged += int(piece.size());
        return false;
    }
    return stageBalances(maxRows);
}

// The members of one stretch of rowids whose balance is at or below the amount, in table order.
bool DailyReminderRun::stageBalances(int maxRows)
{
    if (!m_settings.balance || m_memberLast >= m_memberTop) return true;
    const qint64 to = std::min(m_memberTop, m_memberLast + maxRows);
    m_balanceRows += m_db.exec(QStringLiteral("insert into ") + m_staging + QStringLiteral(" (") + kColumns +
                                   QStringLiteral(") select [会员卡号],[会员姓名],:txfs,:txnr from [会员信息] "
                                                  "where rowid>:a and rowid<=:b and [卡内余额]<=:je order by rowid"),
                               {{QStringLiteral("txfs"), QStringLiteral("6:余额提醒")},
                                {QStringLiteral("txnr"), QStringLiteral("余额不足，请续费！")},
                                {QStringLiteral("a"), m_memberLast},
                                {QStringLiteral("b"), to},
                                {QStringLiteral("je"), m_settings.balanceAmount}});
    // Moves on by the stretch of rowids, not by the rows found, so gaps and members with enough
    // balance do not hold the reading up.
    m_memberLast = to;
    return m_memberLast >= m_memberTop;
}

DailyReminders DailyReminderRun::write()
{
    DailyReminders out;
    Database& db = m_db;
    Transaction tx(db);
    // The settings are read again inside the transaction, as they may have changed while step()
    // was being called. If 每日提醒 is off by now, the result goes back with generated false and the
    // old list untouched.
    const ReminderSettings s = loadReminderSettings(db);
    if (!s.daily) return out;
    // Any of these would make the rows staged so far wrong for the new settings. A run that began
    // with daily reminders off has read nothing, so it starts over too.
    const bool changed = s.birthday != m_settings.birthday || s.birthdayDays != m_settings.birthdayDays || s.balance != m_settings.balance ||
                         s.balanceAmount != m_settings.balanceAmount || !m_settings.daily;
    m_settings = s;
    if (changed) {
        restart();
    } else {
        // Members registered since the reading began are read as well.
        m_memberTop = db.scalar(QStringLiteral("select max(rowid) from [会员信息]")).toLongLong();
    }
    while (!step(4096)) {
    }
    out.generated = true;
    for (const DueEventScan::Malformed& m : m_scan.malformed()) {
        const QString card = db.scalar(QStringLiteral("select [会员卡号] from [事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), m.id}}).toString();
        out.skipped << QStringLiteral("编号") + QString::number(m.id) + QStringLiteral("（会员卡号") + card + QStringLiteral("）：") + m.text;
    }
    db.exec(QStringLiteral("delete from [每日提醒]"));
    // The staging order is the display order, events before balances, and sorting by rowid carries
    // it over.
    db.exec(QStringLiteral("insert into [每日提醒] (") + kColumns + QStringLiteral(") select ") + kColumns + QStringLiteral(" from ") + m_staging +
            QStringLiteral(" order by rowid"));
    out.eventRows = int(m_scan.due().size());
    out.balanceRows = m_balanceRows;
    // Due dates are counted, not copied; the join leaves out those whose card has no member.
    out.dueDates = db.scalar(QStringLiteral("select count(*) from [到期提醒],[会员信息] where [到期提醒].[会员卡号]=[会员信息].[会员卡号] "
                                            "and [到期提醒].[到期时间]=:txsj"),
                             {{QStringLiteral("txsj"), m_scan.day()}})
                       .toInt();
    tx.commit();
    // Emptied after the commit, when 每日提醒 already holds the rows.
    db.exec(QStringLiteral("delete from ") + m_staging);
    return out;
}

DailyReminders generateDailyReminders(Database& db, const QDate& day) { return DailyReminderRun(db, day).write(); }

} // namespace qv
