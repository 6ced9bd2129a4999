#pragma once
// Bill numbers: the day "yyyyMMdd" followed by the day's sequence, at least three digits. Bills,
// returns and count consumptions share one sequence per day; hang bills keep the number they got.
#include <QDate>
#include <QString>

namespace qv {
class Database;
}

namespace qv::bill {

// The number the next bill of the day gets: the highest sequence among the day's bills, taken as a
// number (so 999 is followed by 1000, and 1000 by 1001), plus one; 001 for the day's first bill.
// When the day's highest bill was deleted, its number is given again. Call it inside the
// transaction that stores the bill.
QString nextBillNumber(Database& db, const QDate& day);

// The sequence part of a bill number of that day (0 when the number is not of that form).
int billSequence(const QString& billNo);

} // namespace qv::bill
