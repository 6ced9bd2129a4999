#pragma once
// Due-date reminders of a member: saving one from the due-date window, and the lists of its callers.
#include "data/refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {
class Database;
class DataSet;

// Who opened the due-date window; its list is refreshed after saving.
enum class DueDateCaller { MemberWindow = 1, CashierFront = 2 };

struct DueDateEntry {
    bool adding = true;
    int id = 0;  // 编号 of the reminder being edited
    QString card;
    QString eventName;
    QString dueDate;  // as typed, "yyyy-MM-dd"
    QString remark;
};
namespace dueDateField {
inline const QString event = QStringLiteral("event"), date = QStringLiteral("date");
}

// Inserts the reminder or updates the one with that 编号.
Check saveDueDate(Database& db, const DueDateEntry& entry);
void deleteDueDate(Database& db, int id);

// Every event name of 事件名称, in table order.
QStringList eventNames(Database& db);

// The member window's list of a member's due dates (ADOQ_hydqtx).
void openMemberDueDates(DataSet& hydqtx, const QString& card);
// The cashier front's list of the member's due dates of one day (ADOQ_xfdqtx).
void openFrontDueDates(DataSet& xfdqtx, const QString& card, const QDate& day);
// The viewer's list (ADOQ_dqtx): every due date of members from the first day to the last, both
// included.
void openPeriodDueDates(DataSet& dqtx, const QDate& from, const QDate& to);
// Today's due dates of the daily window (ADOQ_mrdqtx).
void openTodayDueDates(DataSet& mrdqtx, const QDate& day);

} // namespace qv
