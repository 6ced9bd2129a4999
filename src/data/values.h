#pragma once
// One home for the number, date and text forms every Part uses.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv {

// Money to the cent: an exact half goes to the even neighbour (the default rounding mode).
double roundCent(double yuan);
// Shortest general form, no trailing zeros: 1.20 → "1.2", 500 → "500".
QString shortNumber(double v);
// Lists and reports: two decimals, "12.50", rounded to the cent as roundCent does (0.125 → "0.12").
QString money2(double v);
// Trims spaces and control characters at both ends.
QString trimmed(const QString& s);

// Strict conversions of typed text: nothing, a second ".", a lone "." or letters give no value.
std::optional<double> parseNumber(const QString& text);
std::optional<int> parseWhole(const QString& text);
// Like parseNumber, but an empty box counts as 0.
std::optional<double> numberOrZero(const QString& text);
// Refusals of typed text that does not convert, naming the field to correct:
// a number is needed: "<caption>必须是数字！".
QString mustBeNumber(const QString& caption);
// a whole number is needed: "<caption>必须是整数！".
QString mustBeWhole(const QString& caption);
// a date is needed: "<caption>不是正确的日期！".
QString notADate(const QString& caption);

// The largest amount of money, quantity or rate a box takes, and the largest count or points.
inline constexpr double kMaxAmount = 9999999999.99;
inline constexpr int kMaxCount = 2147483647;
enum class NumberKind { Amount, Count };
// Refusal of a number the field's keys cannot type: below 0 ("<caption>不能是负数！") or above
// its kind's largest value ("<caption>不能大于9999999999.99！", "<caption>不能大于2147483647！").
// Nothing when the value is in range.
std::optional<QString> outOfRange(double v, const QString& caption, NumberKind kind = NumberKind::Amount);

// What was typed or pasted into a number box, read as the box's keys allow it: an empty box is 0
// and "-0" is 0; otherwise the refusal naming the field, in this order: not a number (or not a
// whole number), below 0, too large.
template <class T>
struct TypedNumber {
    T value{};
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};
// Money, quantities and rates: digits and one ".".
TypedNumber<double> readAmount(const QString& text, const QString& caption);
// Counts and points: digits only.
TypedNumber<int> readCount(const QString& text, const QString& caption);
// "yyyy-MM-dd" (or the storage form); an empty or malformed text gives no value.
std::optional<QDate> parseDate(const QString& text);

// Storage forms of dates: "yyyy-MM-dd HH:mm:ss", a date carrying 00:00:00.
QString dbDate(const QDate& d);
QString dbDateTime(const QDateTime& t);
// Reads a stored date or date-time back; an empty value gives an invalid date.
QDate dateOf(const QVariant& stored);
QDateTime dateTimeOf(const QVariant& stored);
// A period of whole days: the first date at 00:00:00 and the second at 23:59:59.
QString periodStart(const QDate& d);
QString periodEnd(const QDate& d);
// Shown form: "yyyy-MM-dd".
QString showDate(const QDate& d);

} // namespace qv
