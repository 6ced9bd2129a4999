/*
 * Converts between the text a user types or a database stores and the numbers and dates the
 * program works with. Typed text is trimmed first and then parsed strictly; readAmount and
 * readCount go on to a range check and hand back either a value or a refusal that starts with the
 * field's caption. Stored dates are fixed-width text with the year first, so comparing two of them
 * as text also compares the moments. The functions share no state and can be called in any order.
 */
#include "data/values.h"

#include <cmath>

namespace qv {

// The half is judged after the multiplication, in binary: 0.375 gives exactly 37.5 and becomes
// 0.38, but 1.005 gives 100.49999999999999 and becomes 1.
double roundCent(double yuan) { return std::nearbyint(yuan * 100.0) / 100.0; }

QString shortNumber(double v)
{
    if (v == 0) return QStringLiteral("0");  // also turns -0 into "0"
    // Fifteen significant digits drop the binary noise of a sum, so 0.1 + 0.2 reads "0.3"; from
    // 1e15 upwards the text switches to an exponent.
    return QString::number(v, 'g', 15);
}

QString money2(double v)
{
    // The text shows the cent the program charges: rounded here by the one rule, never by the
    // formatting (which would send an exact half away from zero).
    const double c = roundCent(v);
    // A small negative such as -0.004 rounds to -0, which would print as "-0.00" without this
    // test.
    return QString::number(c == 0 ? 0.0 : c, 'f', 2);
}

QString trimmed(const QString& s)
{
    // In a text of nothing but blanks b runs up to e, the second loop stops at once and the result
    // is empty.
    int b = 0, e = s.size();
    while (b < e && (s.at(b).isSpace() || s.at(b).category() == QChar::Other_Control)) ++b;
    while (e > b && (s.at(e - 1).isSpace() || s.at(e - 1).category() == QChar::Other_Control)) --e;
    return s.mid(b, e - b);
}

std::optional<double> parseNumber(const QString& text)
{
    const QString t = trimmed(text);
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // toDouble accepts exponents and "inf"; a typed amount is digits, at most one "." and a leading "-".
    int dots = 0, digits = 0;
    // Digits outside ASCII, such as full-width ones, are refused too, although isDigit accepts
    // them.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.')) ++dots;
        else if (c == QLatin1Char('-') && i == 0) {}
        else if (c.isDigit() && c.unicode() < 128) ++digits;
        else return std::nullopt;
    }
    if (dots > 1 || digits == 0) return std::nullopt;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<double> numberOrZero(const QString& text)
{
    if (trimmed(text).isEmpty()) return 0.0;
    return parseNumber(text);
}

QString mustBeNumber(const QString& caption)
{
    return caption + QStringLiteral("必须是数字！");
}

QString mustBeWhole(const QString& caption)
{
    return caption + QStringLiteral("必须是整数！");
}

QString notADate(const QString& caption)
{
    return caption + QStringLiteral("不是正确的日期！");
}

// Both limits are themselves allowed. The texts spell the limits out, so a change to kMaxCount or
// kMaxAmount needs the same change here.
std::optional<QString> outOfRange(double v, const QString& caption, NumberKind kind)
{
    if (v < 0) return caption + QStringLiteral("不能是负数！");
    if (kind == NumberKind::Count && v > kMaxCount) return caption + QStringLiteral("不能大于2147483647！");
    if (kind == NumberKind::Amount && v > kMaxAmount) return caption + QStringLiteral("不能大于9999999999.99！");
    return std::nullopt;
}

TypedNumber<double> readAmount(const QString& text, const QString& caption)
{
    const auto v = numberOrZero(text);
    if (!v) return {0, mustBeNumber(caption)};
    if (const auto r = outOfRange(*v, caption)) return {0, *r};
    return {*v + 0.0, {}};  // + 0.0 turns -0 into 0
}

TypedNumber<int> readCount(const QString& text, const QString& caption)
{
    const QString t = trimmed(text);
    if (t.isEmpty()) return {0, {}};
    // Digits with an optional leading "-", however many: a long run of digits is a number too
    // large for the box, not a text that is no number.
    const bool minus = t.startsWith(QLatin1Char('-'));
    const QString digits = minus ? t.mid(1) : t;
    if (digits.isEmpty()) return {0, mustBeWhole(caption)};
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {0, mustBeWhole(caption)};
    // The range is checked on the double because converting an oversized value to int is
    // undefined. 2147483648 is refused here, and a run of digits too long even for a double
    // becomes infinity and is refused the same way.
    const double v = (minus ? -1 : 1) * digits.toDouble();
    if (const auto r = outOfRange(v, caption, NumberKind::Count)) return {0, *r};
    return {int(v), {}};
}

std::optional<int> parseWhole(const QString& text)
{
    const QString t = trimmed(text);
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<QDate> parseDate(const QString& text)
{
    const QString t = trimmed(text);
    if (t.isEmpty()) return std::nullopt;
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // Beyond ten characters the whole text must be a valid date and time, so "2024-05-01x" is
    // refused rather than cut to its first ten characters. The time is checked but not returned.
    if (!d.isValid() || (t.size() > 10 && !QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()))
        return std::nullopt;
    return d;
}

QString dbDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }
QString dbDateTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The value may arrive as a real date type or as text; of a text only the first ten characters
// count, so any time part is ignored.
QDate dateOf(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QDate) return stored.toDate();
    if (stored.typeId() == QMetaType::QDateTime) return stored.toDateTime().date();
    return QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime dateTimeOf(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QDateTime) return stored.toDateTime();
    const QString s = stored.toString();
    QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A date without a time, as text or as a QDate, fails the full format above and is taken as
    // midnight of that day.
    if (!t.isValid()) t = QDateTime(dateOf(stored), QTime(0, 0));
    return t;
}

QString periodStart(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }
QString periodEnd(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"); }
QString showDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

} // namespace qv
