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

// The daily reminders built a slice at a time, so that the main window answers meanwhile, and in
// short transactions, so that another till is never kept waiting on the file for long.
//
// 每日提醒 keeps its rows in list order by their rowid: an event reminder's row is keyed by its
// 编号 (below every member's key), a low balance by the member's rowid. The event reminders that
// can be due today are read along their index (DueEventScan) at every login, and each stretch of
// their part of the list is rewritten only where it differs. The low balances are kept up to date
// instead: 每日提醒状态 says for which amount they were made whole, and the triggers on 会员信息 log
// every member changed since in 每日提醒变更; a login rewrites the rows of the logged members
// alone. Without a state for the amount of the settings (the first login, another amount, a log
// grown too long), the low balances are made whole once, reading the members a stretch at a time
// in rowid order; with balance reminders off, their rows are deleted and nothing is logged. A
// login on a day whose list is already written therefore writes nothing, and two tills building
// the same day's list at once end with that one list.
class DailyReminderRun {
public:
    // Reads the settings; nothing is read further while 每日提醒 is off.
    DailyReminderRun(Database& db, const QDate& day);
    DailyReminderRun(const DailyReminderRun&) = delete;
    DailyReminderRun& operator=(const DailyReminderRun&) = delete;

    // Reads (about maxRows rows), or writes one stretch of 每日提醒; true once 每日提醒 is up to date.
    // Settings changed since the reading began make it begin again with them; 每日提醒 switched off
    // before anything was written leaves the table as it was.
    bool step(int maxRows);
    // Does what is left at once and says what the list holds.
    DailyReminders write();

    // The key of an event reminder's row in 每日提醒.
    static qint64 eventKey(qint64 id);

private:
    enum class Phase { Events, EventRows, WriteEvents, Balances, Changes, Done };
    enum class BalanceWork { Kept, Whole, Off };
    struct Row {
        qint64 key;
        qint32 at;      // its texts in m_texts, one after another
        qint32 len[4];  // -1: null; a low balance keeps its card and name only
    };
    void restart();
    bool settingsChanged();
    void addRow(QVector<Row>* to, qint64 key, const Cursor& c, int firstColumn, int columns);
    QStringView text(const Row& r, int i) const;
    bool isNullText(const Row& r, int i) const;
    bool readEventRows();
    bool writeEventStretch();
    bool sameStored(qint64 after, qint64 upTo, const QVector<Row>& rows);
    void replaceStored(qint64 after, qint64 upTo, const QVector<Row>& rows);
    void lowBalancesOf(const QString& where, const Params& p, QVector<Row>* out);
    void startWhole();
    bool wholeStretch(int maxRows);
    bool deleteBalanceStretch();
    void dropBookkeeping();
    bool applyChanges();

    Database& m_db;
    QDate m_day;
    ReminderSettings m_settings;
    DueEventScan m_scan;
    Phase m_phase = Phase::Events;
    BalanceWork m_balanceWork = BalanceWork::Off;
    bool m_off = false;
    bool m_wrote = false;  // something of this run's list was written
    // The due event reminders in 编号 order.
    QVector<Row> m_rows;
    QString m_texts;
    int m_eventsRead = 0;
    // Writing the events' part: written up to this key, from this row on.
    qint64 m_writtenTo = 0;
    int m_writeRow = 0;
    // Making the low balances whole: members done up to this rowid, their reminders counted, and
    // the last change logged before it began (those after are applied after it).
    bool m_wholeStarted = false;
    qint64 m_membersTo = 0;
    qint64 m_balanceCount = 0;
    qint64 m_logMark = 0;
};

// Both steps at once.
DailyReminders generateDailyReminders(Database& db, const QDate& day);

} // namespace qv
