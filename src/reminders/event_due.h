#pragma once
// Whether an event reminder falls on a given day, by its kind. The daily reminders, the event
// reminder page and the cashier front's reminder list all decide with this one test.
#include "data/db.h"

#include <QDate>
#include <QString>
#include <QVector>


namespace qv {

// A reminder whose kind or moment does not have the form its kind needs. It is a DbError so
// that every caller shows its text in the error box and its transaction rolls back.
class EventFormatError : public DbError {
public:
    using DbError::DbError;
};

struct BirthdaySettings {
    bool on = false;   // 提醒项目.生日提醒
    int daysAhead = 0; // 提醒项目.生日提醒天数
};

BirthdaySettings loadBirthdaySettings(Database& db);

// method = 提醒方式 ("1:一次性" … "5:生日提醒"), format = 提醒格式. Kinds 1 one-off (a date),
// 2 weekly ("1" at the weekday, Monday first), 3 monthly (day of month), 4 yearly ("mmdd"),
// 5 birthday ("mmdd", reminded on the daysAhead days before and on the day, within the
// birthday's own year; 29 February falls on 28 February in other years); other kinds never.
// Throws EventFormatError when the kind is not a digit or the moment does not fit the kind.
bool isEventDue(const QString& method, const QString& format, const QDate& day, const BirthdaySettings& birthdays);

// The event reminders that can be due on a day, or malformed, put to the due test, read a slice at
// a time along the index on [提醒方式],[提醒格式] so that a window can keep answering between slices.
// Kinds 1 to 4 and kinds that are not a digit are read whole (a shop has a few of each per member at
// most); of the birthdays (one per member) only those whose month and day fall in the days ahead,
// and those that are not a month and day at all, are read. No slice keeps a statement open: the
// database is free between slices.
class DueEventScan {
public:
    DueEventScan(const QDate& day, const BirthdaySettings& birthdays) : m_day(day), m_birthdays(birthdays) {}

    // Tests up to about maxRows more reminders; true once every reminder has been tested.
    bool step(Database& db, int maxRows);
    void finish(Database& db);
    bool done() const { return m_done; }
    // Starts again with these birthday settings when they are not those the scan began with
    // (they were changed while it was read).
    void keepTo(const BirthdaySettings& birthdays);

    const QDate& day() const { return m_day; }
    // 编号 of the reminders due, ascending (table order).
    const QVector<int>& due() const { return m_due; }
    // Reminders whose kind or moment does not fit, with what is wrong, by 编号.
    struct Malformed {
        int id;
        QString text;
    };
    const QVector<Malformed>& malformed() const { return m_malformed; }

    // One stretch of the index: one 提醒方式 (or the rows without one) and the 提醒格式 from lo
    // (inclusive or not) to hi (exclusive; none: to the end). Public for the tests of the ranges.
    struct Range {
        QString method;
        bool nullMethod = false;
        bool withNulls = false;  // the rows of this method without a 提醒格式 too
        QString lo, hi;
        bool hasLo = false, loInclusive = false, hasHi = false;
    };
    // The stretches of 提醒格式 a birthday method must be read in for this day: every 提醒格式 that
    // is not a month and day, and the months and days that fall in the days ahead.
    static QVector<Range> birthdayRanges(const QString& method, const QDate& day, const BirthdaySettings& birthdays);

private:
    void planRanges(Database& db);
    // Reads up to maxRows of the current range; true when it is done.
    bool readRange(Database& db, int maxRows);
    void test(qint64 id, const QString& method, const QString& format);
    void complete();

    QDate m_day;
    BirthdaySettings m_birthdays;
    bool m_planned = false;
    bool m_done = false;
    QVector<Range> m_ranges;
    int m_range = 0;
    // Where the current range goes on: its rows without a format read, the last format read
    // (its rows read again whole next time), and the 编号 of that format's rows read so far.
    bool m_nullsRead = false;
    bool m_started = false;
    QString m_lastFormat;
    QVector<qint64> m_lastGroup;
    QVector<int> m_due;
    QVector<Malformed> m_malformed;
};

} // namespace qv
