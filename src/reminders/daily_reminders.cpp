#include "reminders/daily_reminders.h"

#include "data/db.h"
#include "data/values.h"
#include "reminders/event_due.h"
#include "reminders/event_reminders.h"
#include "reminders/reminder_settings.h"

namespace qv {

namespace {
BirthdaySettings birthdaysOf(const ReminderSettings& s) { return {s.birthday, s.birthdayDays}; }
const QString kBalanceMethod = QStringLiteral("6:余额提醒");
const QString kBalanceContent = QStringLiteral("余额不足，请续费！");
} // namespace

DailyReminderRun::DailyReminderRun(Database& db, const QDate& day)
    : m_db(db), m_settings(loadReminderSettings(db)), m_scan(day, birthdaysOf(m_settings))
{
    restartBalances();
}

void DailyReminderRun::restartBalances()
{
    m_low.clear();
    QVector<QVector<QVariant>> rows;
    m_db.query(QStringLiteral("select min(rowid),max(rowid) from [会员信息]"), {}, nullptr, &rows);
    m_memberLast = rows.value(0).value(0).toLongLong() - 1;
    m_memberTop = rows.value(0).value(1).toLongLong();
}

bool DailyReminderRun::step(int maxRows)
{
    if (!m_settings.daily) return true;
    if (!m_scan.done()) {
        m_scan.step(m_db, maxRows);
        return false;
    }
    return readBalances(maxRows);
}

// The members of one stretch of rowids whose balance is at or below the amount, in table order.
bool DailyReminderRun::readBalances(int maxRows)
{
    if (!m_settings.balance || m_memberLast >= m_memberTop) return true;
    const qint64 to = std::min(m_memberTop, m_memberLast + maxRows);
    Cursor c(m_db, QStringLiteral("select [会员卡号],[会员姓名] from [会员信息] where rowid>:a and rowid<=:b and [卡内余额]<=:je order by rowid"),
             {{QStringLiteral("a"), m_memberLast}, {QStringLiteral("b"), to}, {QStringLiteral("je"), m_settings.balanceAmount}});
    while (c.next()) {
        m_low.append({c.value(0), c.value(1)});
    }
    m_memberLast = to;
    return m_memberLast >= m_memberTop;
}

DailyReminders DailyReminderRun::write()
{
    DailyReminders out;
    Database& db = m_db;
    Transaction tx(db);
    const ReminderSettings s = loadReminderSettings(db);
    if (!s.daily) return out;
    m_scan.keepTo(birthdaysOf(s));
    const bool balancesChanged = s.balance != m_settings.balance || s.balanceAmount != m_settings.balanceAmount;
    m_settings = s;
    if (balancesChanged) {
        restartBalances();
    } else {
        // Members registered since the reading began are read as well.
        m_memberTop = db.scalar(QStringLiteral("select max(rowid) from [会员信息]")).toLongLong();
    }
    m_scan.finish(db);
    while (!readBalances(4096)) {
    }
    out.generated = true;
    db.exec(QStringLiteral("delete from [每日提醒]"));

    for (const DueEventScan::Malformed& m : m_scan.malformed()) {
        const QString card = db.scalar(QStringLiteral("select [会员卡号] from [事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), m.id}}).toString();
        out.skipped << QStringLiteral("编号") + QString::number(m.id) + QStringLiteral("（会员卡号") + card + QStringLiteral("）：") + m.text;
    }
    const QString columns = QStringLiteral("[会员卡号],[会员姓名],[提醒方式],[提醒内容]");
    copyEventRows(db, QStringLiteral("[每日提醒]"), columns, columns, m_scan.due());
    out.eventRows = int(m_scan.due().size());

    if (s.balance) {
        QVector<Params> rows;
        rows.reserve(m_low.size());
        for (const LowBalance& m : m_low)
            rows.append({{QStringLiteral("k"), m.card}, {QStringLiteral("n"), m.name}, {QStringLiteral("txfs"), kBalanceMethod},
                         {QStringLiteral("txnr"), kBalanceContent}});
        db.execEach(QStringLiteral("insert into [每日提醒] (") + columns + QStringLiteral(") values (:k,:n,:txfs,:txnr)"), rows);
        out.balanceRows = int(m_low.size());
    }

    out.dueDates = db.scalar(QStringLiteral("select count(*) from [到期提醒],[会员信息] where [到期提醒].[会员卡号]=[会员信息].[会员卡号] "
                                            "and [到期提醒].[到期时间]=:txsj"),
                             {{QStringLiteral("txsj"), m_scan.day()}})
                       .toInt();
    tx.commit();
    return out;
}

DailyReminders generateDailyReminders(Database& db, const QDate& day) { return DailyReminderRun(db, day).write(); }

} // namespace qv
