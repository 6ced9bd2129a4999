#pragma once
// The day's reminders, built right after each login: event reminders due today, birthdays within
// the days ahead and low balances go into 每日提醒; today's due dates are read beside them.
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

// Rebuilds 每日提醒 from scratch in one transaction, while 每日提醒 is on in 提醒项目. Low balances
// (卡内余额 at or below 余额提醒金额, the walk-in card included) follow the event rows.
DailyReminders generateDailyReminders(Database& db, const QDate& day);

} // namespace qv
