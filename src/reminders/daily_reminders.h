#pragma once
// The day's reminders, built right after each login: event reminders due today, birthdays within
// the days ahead and low balances go into 每日提醒; today's due dates are read beside them.
#include "reminders/event_due.h"
#include "reminders/reminder_settings.h"

#include <QDate>
#include <QStringList>

namespace qv {
class Database;

struct DailyReminders {
    bool generated = false;  // false: daily reminders are off, 每日提醒 was left as it was
    int eventRows = 0;       // rows of 事件提醒 found due
    int balanceRows = 0;     // members at or below the amount
    int dueDates = 0;        // due-date reminders of the day (ADOQ_mrdqtx)
    // Event reminders whose kind or moment does not fit, skipped so that the others still show:
    // one line each naming the row, the member and what is wrong.
    QStringList skipped;

    bool anything() const { return eventRows + balanceRows + dueDates > 0; }
    // The daily window shows when something is due, or when a reminder had to be skipped.
    bool showWindow() const { return generated && (anything() || !skipped.isEmpty()); }
};

// The daily reminders built in two steps: the reading (every event reminder put to the due test,
// every member's balance to the low-balance test), which may be spread over several turns of the
// event loop, and the writing, one transaction.
class DailyReminderRun {
public:
    // Reads the settings; nothing is read further while 每日提醒 is off.
    DailyReminderRun(Database& db, const QDate& day);
    ~DailyReminderRun();
    DailyReminderRun(const DailyReminderRun&) = delete;
    DailyReminderRun& operator=(const DailyReminderRun&) = delete;

    // Reads up to maxRows more reminders or members; true once the reading is done.
    bool step(int maxRows);
    // Rebuilds 每日提醒 from scratch in one transaction, while 每日提醒 is (still) on in 提醒项目:
    // the due event rows, then the low balances (卡内余额 at or below 余额提醒金额, the walk-in
    // card included) in table order. What is left of the reading is done first; settings changed
    // since it began make it read again, and members added since are read too.
    DailyReminders write();

private:
    void restart();
    bool stageBalances(int maxRows);

    Database& m_db;
    const QString m_stagingName;  // the table where the new list is put together, bare
    const QString m_staging;      // and as temp.[…]
    ReminderSettings m_settings;
    DueEventScan m_scan;
    int m_eventsStaged = 0;                    // due event rows put in the new list so far
    int m_balanceRows = 0;                     // low balances put in it so far
    qint64 m_memberLast = 0, m_memberTop = 0;  // rowids read up to, and the highest one
};

// Both steps at once.
DailyReminders generateDailyReminders(Database& db, const QDate& day);

} // namespace qv
