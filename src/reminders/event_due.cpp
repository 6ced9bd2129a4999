#include "reminders/event_due.h"

#include "data/values.h"

#include <QVector>

#include <algorithm>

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

QVector<DueEventScan::Range> DueEventScan::birthdayRanges(const QString& method, const QDate& day, const BirthdaySettings& birthdays)
{
    // A 提醒格式 that starts with a month and day that exist is never malformed, and it is due when
    // its first four characters are: those not due are skipped, each a stretch [mmdd, mmdd + 1).
    // An empty one is never due. Everything else is read (a text that is not a month and day, or
    // shorter, always sorts between the stretches of the months and days that exist).
    QVector<QPair<QString, QString>> skips;
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= QDate(2000, m, 1).daysInMonth(); ++d) {
            const QString p = QStringLiteral("%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
            if (isEventDue(method, p, day, birthdays)) continue;
            QString next = p;
            next[3] = QChar(p.at(3).unicode() + 1);
            if (!skips.isEmpty() && skips.last().second == p) skips.last().second = next;
            else skips.append({p, next});
        }
    }
    QVector<Range> out;
    Range r;
    r.method = method;
    r.hasLo = true;  // after the empty text
    for (const auto& [from, to] : skips) {
        if (r.lo < from) {
            r.hi = from;
            r.hasHi = true;
            out.append(r);
        }
        r.lo = to;
        r.loInclusive = true;
        r.hasHi = false;
    }
    out.append(r);
    return out;
}

void DueEventScan::planRanges(Database& db)
{
    m_ranges.clear();
    if (db.scalar(QStringLiteral("select exists (select 1 from [事件提醒] where [提醒方式] is null)")).toInt() != 0) {
        Range r;
        r.nullMethod = true;
        m_ranges.append(r);
    }
    // Each 提醒方式 there is, one step along the index at a time. The smallest value past the last
    // one, not the first row past it: a database that orders ties by row would sort the whole run
    // of equal values to find that row.
    QString method;
    for (bool first = true;; first = false) {
        Cursor c(db,
                 first ? QStringLiteral("select min([提醒方式]) from [事件提醒] where [提醒方式]>=:m")
                       : QStringLiteral("select min([提醒方式]) from [事件提醒] where [提醒方式]>:m"),
                 {{QStringLiteral("m"), method}});
        if (!c.next() || c.isNull(0)) break;
        method.clear();
        c.appendText(0, &method);
        const int kind = (!method.isEmpty() && method.at(0).isDigit()) ? method.at(0).digitValue() : -1;
        if (kind == 5) {
            if (m_birthdays.on) m_ranges += birthdayRanges(method, m_day, m_birthdays);
        } else if (kind == -1 || (kind >= 1 && kind <= 4)) {
            Range r;
            r.method = method;
            r.withNulls = true;
            m_ranges.append(r);
        }
    }
    m_planned = true;
}

void DueEventScan::test(qint64 id, const QString& method, const QString& format)
{
    try {
        if (isEventDue(method, format, m_day, m_birthdays)) m_due.append(int(id));
    } catch (const EventFormatError& e) {
        m_malformed.append({int(id), e.text()});
    }
}

bool DueEventScan::readRange(Database& db, int maxRows)
{
    const Range& r = m_ranges[m_range];
    QString format;  // reused for every row
    if (r.nullMethod) {
        Cursor c(db, QStringLiteral("select [编号],[提醒格式] from [事件提醒] where [提醒方式] is null"));
        while (c.next()) {
            format.clear();
            c.appendText(1, &format);
            test(c.int64(0), QString(), format);
        }
        return true;
    }
    const Params method{{QStringLiteral("m"), r.method}};
    if (r.withNulls && !m_nullsRead) {
        Cursor c(db, QStringLiteral("select [编号] from [事件提醒] where [提醒方式]=:m and [提醒格式] is null"), method);
        while (c.next()) test(c.int64(0), r.method, QString());
        m_nullsRead = true;
    }
    QStringList where{QStringLiteral("[提醒方式]=:m")};
    Params p = method;
    if (m_started) {
        // The rows of the last format read are read again whole: the slice may have ended among them.
        Cursor c(db, QStringLiteral("select [编号] from [事件提醒] where [提醒方式]=:m and [提醒格式]=:f"), p + Params{{QStringLiteral("f"), m_lastFormat}});
        while (c.next())
            if (!m_lastGroup.contains(c.int64(0))) test(c.int64(0), r.method, m_lastFormat);
        where << QStringLiteral("[提醒格式]>:lo");
        p.append({QStringLiteral("lo"), m_lastFormat});
    } else if (r.hasLo) {
        where << (r.loInclusive ? QStringLiteral("[提醒格式]>=:lo") : QStringLiteral("[提醒格式]>:lo"));
        p.append({QStringLiteral("lo"), r.lo});
    } else {
        where << QStringLiteral("[提醒格式] is not null");
    }
    if (r.hasHi) {
        where << QStringLiteral("[提醒格式]<:hi");
        p.append({QStringLiteral("hi"), r.hi});
    }
    p.append({QStringLiteral("n"), maxRows});
    Cursor c(db, QStringLiteral("select [编号],[提醒格式] from [事件提醒] where ") + where.join(QStringLiteral(" and ")) +
                     QStringLiteral(" order by [提醒格式] limit :n"),
             p);
    int read = 0;
    while (c.next()) {
        ++read;
        format.clear();
        c.appendText(1, &format);
        const qint64 id = c.int64(0);
        if (format != m_lastFormat || !m_started) {
            m_lastFormat = format;
            m_lastGroup.clear();
            m_started = true;
        }
        m_lastGroup.append(id);
        test(id, r.method, format);
    }
    return read < maxRows;
}

void DueEventScan::complete()
{
    std::sort(m_due.begin(), m_due.end());
    m_due.erase(std::unique(m_due.begin(), m_due.end()), m_due.end());
    std::stable_sort(m_malformed.begin(), m_malformed.end(), [](const Malformed& a, const Malformed& b) { return a.id < b.id; });
    m_malformed.erase(std::unique(m_malformed.begin(), m_malformed.end(), [](const Malformed& a, const Malformed& b) { return a.id == b.id; }),
                      m_malformed.end());
    m_done = true;
}

bool DueEventScan::step(Database& db, int maxRows)
{
    if (m_done) return true;
    if (!m_planned) {
        planRanges(db);
        return false;
    }
    if (m_range >= m_ranges.size()) {
        complete();
        return true;
    }
    if (readRange(db, std::max(1, maxRows))) {
        ++m_range;
        m_nullsRead = false;
        m_started = false;
        m_lastFormat.clear();
        m_lastGroup.clear();
    }
    return false;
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
