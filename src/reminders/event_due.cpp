#include "reminders/event_due.h"

#include "data/values.h"

#include <QVector>

namespace qv {

namespace {

[[noreturn]] void badFormat(const QString& method, const QString& format)
{
    throw EventFormatError(QStringLiteral("提醒方式“") + method + QStringLiteral("”的提醒格式“") + format +
                           QStringLiteral("”不正确！"));
}

// Two digits of the format as a number, or nothing. Read in place: the daily reminders run this
// on every row.
std::optional<int> twoDigits(const QString& format, int from)
{
    if (format.size() < from + 2) return std::nullopt;
    const QChar a = format.at(from), b = format.at(from + 1);
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9')) return std::nullopt;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

} // namespace

BirthdaySettings loadBirthdaySettings(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [生日提醒],[生日提醒天数] from [提醒项目]"), {}, nullptr, &rows);
    BirthdaySettings s;
    if (!rows.isEmpty()) {
        s.on = rows.first().value(0).toBool();
        s.daysAhead = rows.first().value(1).toInt();
    }
    return s;
}

bool isEventDue(const QString& method, const QString& format, const QDate& day, const BirthdaySettings& birthdays)
{
    if (method.isEmpty() || !method.at(0).isDigit()) {
        throw EventFormatError(QStringLiteral("提醒方式“") + method + QStringLiteral("”不正确！"));
    }
    const int kind = method.at(0).digitValue();
    switch (kind) {
    case 1: {
        const QString f = format.trimmed();
        QDateTime t = QDateTime::fromString(f, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid()) {
            const QDate d = QDate::fromString(f, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid()) badFormat(method, format);
            t = QDateTime(d, QTime(0, 0));
        }
        return t.date() == day && t.time() == QTime(0, 0);
    }
    case 2: {
        const int d = day.dayOfWeek();  // Monday = 1 … Sunday = 7
        return format.size() >= d && format.at(d - 1) == QLatin1Char('1');
    }
    case 3: {
        const auto n = parseWhole(format.trimmed());
        if (!n) badFormat(method, format);
        return *n == day.day();
    }
    case 4: {
        const auto m = twoDigits(format, 0);
        const auto d = twoDigits(format, 2);
        if (!m || !d) badFormat(method, format);
        return *m == day.month() && *d == day.day();
    }
    case 5: {
        if (!birthdays.on || format.isEmpty()) return false;
        const auto m = twoDigits(format, 0);
        int d = twoDigits(format, 2).value_or(0);
        if (!m || *m < 1 || *m > 12 || d < 1 || d > QDate(2000, *m, 1).daysInMonth()) badFormat(method, format);
        // 29 February in a year without it: reminded on 28 February.
        if (*m == 2 && d == 29 && !QDate::isLeapYear(day.year())) d = 28;
        const QDate b(day.year(), *m, d);
        const qint64 ahead = day.daysTo(b);
        return ahead >= 0 && ahead <= birthdays.daysAhead;
    }
    default:
        return false;
    }
}

} // namespace qv
