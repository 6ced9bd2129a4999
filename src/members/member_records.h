#pragma once
// Member records: registration with its opening deposit, count items, birthday reminder and
// introducer reward; modification; deletion with the member-keyed tables.
#include "data/refusal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qv {
class Database;

// What the member window holds, as typed or chosen (text fields untrimmed; dates as typed).
struct MemberEntry {
    QString card;
    QString name;
    QString level;
    QString password;
    QString confirm;
    QString mode;
    QString points;    // whole number; empty = 0
    // Modify only: the points shown when the member was opened. When set, the save adds the
    // difference to the stored points instead of writing them over (another till may have changed
    // them since).
    std::optional<int> shownPoints;
    QString discount;  // the level's service rate shown read-only; empty = 1
    QString deposit;   // opening stored value (add mode only); empty = 0
    bool hasExpiry = false;  // 是否永久: the card has an expiry date
    QString expiry;          // "yyyy-MM-dd" or empty
    bool autoUpgrade = true;
    bool usable = true;
    QString remark;
    QString sex;
    QString birth;  // "yyyy-MM-dd" or empty
    QString occupation;
    QString mobile;
    QString phone;
    QString email;
    QString idKind;
    QString idNumber;
    QString address;
    QString other;
    QString joined;  // "yyyy-MM-dd" or empty
    QString introducer;
    QString photo;
};

// Field keys for Refusal::field.
namespace memberField {
inline const QString card = QStringLiteral("card"), name = QStringLiteral("name"), password = QStringLiteral("password"),
                     level = QStringLiteral("level"), mode = QStringLiteral("mode"), points = QStringLiteral("points"),
                     deposit = QStringLiteral("deposit"), expiry = QStringLiteral("expiry"), birth = QStringLiteral("birth"),
                     joined = QStringLiteral("joined");
}

inline const QString kNotFilled = QStringLiteral("未填");

// One count item of a member being registered or topped up (a row of 临时计次充值).
struct CountItem {
    QString serviceCode;
    QString serviceName;
    double paid = 0;
    int uses = 0;
    QDateTime paidAt;
};

// The rows of the work table 临时计次充值, in table order.
QVector<CountItem> workCountItems(Database& db);
void clearWorkCountItems(Database& db);

// Apply count items: one recharge-log row per item, the uses added to the member's item of the
// same service (or a new item), and 剩余次数 = previousTotal + all added uses. Returns the new total.
int applyCountItems(Database& db, const QString& card, const QString& name, const QString& level, int previousTotal,
                    const QVector<CountItem>& items);

// Saves a new member: the checks in the window's order, then, in one transaction, the member row,
// the opening deposit log, the count items of 临时计次充值, the birthday reminder and the
// introducer's reward with the automatic level rule.
Check addMember(Database& db, const MemberEntry& entry);
// Saves the changes of an existing member (card number and balance stay), and its birthday reminder.
Check modifyMember(Database& db, const MemberEntry& entry);

// The walk-in member cannot be modified or deleted.
Check refuseMemberModify(const QString& card);
Check refuseMemberDelete(const QString& card);
// The eight member-keyed tables, in the order deletion clears them (card replacement renumbers them).
const QStringList& memberKeyedTables();
// Deletes the member's rows from the eight tables, then the member row, in one transaction.
void deleteMember(Database& db, const QString& card);

// "mmdd" of a birth date, empty when there is none (the birthday reminder's 提醒格式).
QString birthdayFormat(const QDate& birth);

} // namespace qv
