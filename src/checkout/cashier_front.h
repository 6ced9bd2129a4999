#pragma once
// The cashier front's rules: loading a member by card number, the note, and the member's event
// reminders due today for the reminder list.
#include "checkout/current_member.h"
#include "data/refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {
class Database;

// The card number no member has: the front's lists open empty with their columns.
inline const QString kNoMemberCard = QStringLiteral("XXXYYYZZZ");

struct FrontMember {
    CurrentMember::Values values;
    QString note;  // 备注信息
};
struct FrontLoad {
    std::optional<FrontMember> member;  // nothing and no refusal: stop silently
    Check refusal;
};
// Reads the member with exactly this card number. byEnter: a missing card is refused with
// "会员卡号不存在！" (the 确定 path stops silently). A card that is not usable is refused.
FrontLoad loadFrontMember(Database& db, const QString& card, bool byEnter);

// 保存备注: the trimmed note of the current member.
Check saveMemberNote(Database& db, const QString& card, const QString& note);

// Empties 临时个人提醒 and fills it with the member's event reminders due on the day. A reminder
// whose kind or moment does not fit its kind is left out so that the others still show; the ones
// left out are named, one text each: "编号7：提醒方式“x”不正确！".
QStringList fillPersonalReminders(Database& db, const QString& card, const QDate& day);
void clearPersonalReminders(Database& db);
// Deletes an event reminder and its row of 临时个人提醒.
void deletePersonalReminder(Database& db, int id);

// Opening a bill of the front's bill list for modification: what the bill window is given.
struct BillForModification {
    double productDiscount = 1;  // the card level's 产品折扣; 1 when the level no longer exists
    QString remark;              // 消费备注
    double amount = 0;           // 消费金额
};
// Reads the bill and the level's discount, and fills the work table 临时消费商品 (emptied first)
// with the bill's goods lines: 单价, 打折率 = 折扣率, 数量, 折后单价 = 单价 × 折扣率 to the cent and
// 合计金额 = 折后金额. One transaction.
BillForModification prepareBillModification(Database& db, const QString& bill, const QString& level);

} // namespace qv
