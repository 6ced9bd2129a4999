#pragma once
// Whether an event reminder falls on a given day, by its kind. The daily reminders, the event
// reminder page and the cashier front's reminder list all decide with this one test.
#include "data/db.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <limits>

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

// Every event reminder put to the due test for one day, read in 编号 order a slice at a time, so
// that a window can keep answering between slices. Only the columns the test needs are read, and
// no slice keeps a statement open: the database is free between slices.
class DueEventScan {
public:
    DueEventScan(const QDate& day, const BirthdaySettings& birthdays) : m_day(day), m_birthdays(birthdays) {}

    // Tests up to maxRows more reminders; true once every reminder has been tested.
    bool step(Database& db, int maxRows);
    void finish(Database& db);
    bool done() const { return m_done; }
    // Starts again with these birthday settings when they are not those the scan began with
    // (they were changed while it was read).
    void keepTo(const BirthdaySettings& birthdays);

    const QDate& day() const { return m_day; }
    // 编号 of the reminders due, ascending (table order).
    const QVector<int>& due() const { return m_due; }
    // Reminders whose kind or moment does not fit, with what is wrong.
    struct Malformed {
        int id;
        QString text;
    };
    const QVector<Malformed>& malformed() const { return m_malformed; }

private:
    QDate m_day;
    BirthdaySettings m_birthdays;
    qint64 m_last = std::numeric_limits<qint64>::min();
    bool m_done = false;
    QVector<int> m_due;
    QVector<Malformed> m_malformed;
};

} // namespace qv
