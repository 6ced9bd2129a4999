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

// A one-off moment in its stored forms "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", read straight from
// the digits (the daily reminders test every row). Anything else, or a date or time that does not
// exist, is left to the general parser, which gives the same answer or the error.
std::optional<QDateTime> plainMoment(const QString& f)
{
    auto number = [&f](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            const QChar c = f.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
            v = v * 10 + (c.unicode() - '0');
        }
        return v;
    };
    if (f.size() != 10 && f.size() != 19) return std::nullopt;
    if (f.at(4) != QLatin1Char('-') || f.at(7) != QLatin1Char('-')) return std::nullopt;
    const int year = number(0, 4);
    if (year < 0) return std::nullopt;  // QDate counts negative years as years BC
    const QDate d(year, number(5, 2), number(8, 2));
    if (!d.isValid()) return std::nullopt;
    if (f.size() == 10) return QDateTime(d, QTime(0, 0));
    if (f.at(10) != QLatin1Char(' ') || f.at(13) != QLatin1Char(':') || f.at(16) != QLatin1Char(':')) return std::nullopt;
    const int h = number(11, 2), m = number(14, 2), s = number(17, 2);
    if (h < 0 || m < 0 || s < 0 || !QTime::isValid(h, m, s)) return std::nullopt;
    return QDateTime(d, QTime(h, m, s));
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
        if (const auto plain = plainMoment(f)) return plain->date() == day && plain->time() == QTime(0, 0);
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

bool DueEventScan::step(Database& db, int maxRows)
{
    if (m_done) return true;
    Cursor c(db, QStringLiteral("select [编号],[提醒方式],[提醒格式] from [事件提醒] where [编号]>:last order by [编号] limit :n"),
             {{QStringLiteral("last"), m_last}, {QStringLiteral("n"), maxRows}});
    QString method, format;  // reused for every row
    int read = 0;
    while (c.next()) {
        ++read;
        m_last = c.int64(0);
        method.clear();
        format.clear();
        c.appendText(1, &method);
        c.appendText(2, &format);
        try {
            if (isEventDue(method, format, m_day, m_birthdays)) m_due.append(int(m_last));
        } catch (const EventFormatError& e) {
            m_malformed.append({int(m_last), e.text()});
        }
    }
    m_done = read < maxRows;
    return m_done;
}

void DueEventScan::keepTo(const BirthdaySettings& birthdays)
{
    if (birthdays.on != m_birthdays.on || birthdays.daysAhead != m_birthdays.daysAhead) *this = DueEventScan(m_day, birthdays);
}

void DueEventScan::finish(Database& db)
{
    while (!step(db, 4096)) {
    }
}

} // namespace qv
