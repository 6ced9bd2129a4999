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

// The daily reminders built a slice at a time, so that the main window answers meanwhile: the
// event reminders that can be due today are read along their index (DueEventScan), the members at
// or below the amount along the balance index, and 每日提醒 is brought to the new list in short
// transactions, each over one stretch of the list: a stretch already as it should be is left
// alone, so that a login on a day whose list is already written writes nothing, and another till
// is never kept waiting on the file for long.
//
// 每日提醒 keeps its rows in list order by their rowid: an event reminder's row is keyed by its
// 编号 (below every member's key), a low balance by the member's rowid. Two tills building the
// same day's list at once therefore end with that one list.
class DailyReminderRun {
public:
    // Reads the settings; nothing is read further while 每日提醒 is off.
    DailyReminderRun(Database& db, const QDate& day);
    DailyReminderRun(const DailyReminderRun&) = delete;
    DailyReminderRun& operator=(const DailyReminderRun&) = delete;

    // Reads (about maxRows rows), or writes one stretch of 每日提醒; true once 每日提醒 is up to date.
    bool step(int maxRows);
    // Does what is left at once and says what the list holds. Settings changed since the reading
    // began make it read again; members registered since are read too; 每日提醒 switched off
    // meanwhile leaves the table as it was.
    DailyReminders write();

    // The key of an event reminder's row in 每日提醒.
    static qint64 eventKey(qint64 id);

private:
    enum class Phase { Events, EventRows, Balances, Added, Check, Write, Done };
    struct Row {
        qint64 key;
        qint32 at;      // its texts in m_texts, one after another
        qint32 len[4];  // -1: null; a low balance keeps its card and name only
    };
    void restart();
    void addRow(QVector<Row>* to, qint64 key, const Cursor& c, int firstColumn, int columns);
    QStringView text(const Row& r, int i) const;
    bool isNullText(const Row& r, int i) const;
    bool readEventRows();
    bool readBalances(int maxRows);
    void addBalances(const Cursor& c);
    void readAdded();
    bool writeStretch();

    Database& m_db;
    QDate m_day;
    ReminderSettings m_settings;
    DueEventScan m_scan;
    Phase m_phase = Phase::Events;
    bool m_off = false;
    // The new list: the due event reminders in 编号 order, then the low balances (sorted by rowid
    // once all are read).
    QVector<Row> m_rows;
    QVector<Row> m_balances;
    QString m_texts;
    int m_eventsRead = 0;
    int m_eventRows = 0;
    // Along the balance index: the balance and card number of the last row read (their rows are read
    // again whole next time), the rowids read among them, and the highest member rowid at the start.
    bool m_balanceStarted = false;
    double m_lastBalance = 0;
    bool m_lastCardNull = false;
    QString m_lastCard;
    QVector<qint64> m_lastGroup;
    qint64 m_memberTop = 0;
    // Writing: the list is written up to this key, from this row on.
    qint64 m_writtenTo = 0;
    int m_writeRow = 0;
};

// Both steps at once.
DailyReminders generateDailyReminders(Database& db, const QDate& day);

} // namespace qv
