#pragma once
// Whether an event reminder falls on a given day, by its kind. The daily reminders, the event
// reminder page and the cashier front's reminder list all decide with this one test.
#include "data/db.h"

#include <QDate>
#include <QString>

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

} // namespace qv
