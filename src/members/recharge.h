#pragma once
// Recharge: stored value (会员续费) with the discount mode's bonus, recharge points and the level
// rule; count items (计次卡续费) applied from the work table.
#include "data/refusal.h"

#include <QString>
#include <optional>

namespace qv {
class Database;

// What the 会员续费 window shows and remembers for the member.
struct RechargeStart {
    QString card;
    QString name;
    QString mode;         // 优惠方式 name
    QString description;  // the mode's 优惠说明
    QString level;        // level when the window opened (written into the log)
    double factor = 0;    // what 实际续费 proposes per yuan paid: the 优惠量 of a 存款优惠 mode, else 1
    double balance = 0;
};
struct RechargeOpening {
    std::optional<RechargeStart> start;  // nothing and no refusal: stop silently
    Check refusal;
};
// The member must exist and be usable, and its discount mode must exist.
RechargeOpening startRecharge(Database& db, const QString& card);

// 实际续费 proposed for a typed 续费金额: paid × factor to the cent; nothing when the text is not a number.
std::optional<double> proposedCredit(double factor, const QString& paidText);

namespace rechargeField {
inline const QString paid = QStringLiteral("paid"), credited = QStringLiteral("credited");
}
struct RechargeDone {
    double balance = 0;
    int points = 0;
    int pointsAdded = 0;
    QString level;  // the level after the rule
};
struct RechargeOutcome {
    std::optional<RechargeDone> done;  // nothing and no refusal: the member is gone
    Check refusal;
};
// 确定 of 会员续费, in one transaction: the balance, the points under 储值时积分 with the level
// rule in its recharge form, and the log row with the level of the opening.
RechargeOutcome saveRecharge(Database& db, const RechargeStart& start, const QString& paidText, const QString& creditedText);

// 确定 of the count-item dialog: 可用次数 (a whole number) and 此次交费 (money), each empty = 0,
// refused when not a number, below 0 or too large. Fills uses and paid (to the cent) when it passes.
namespace countItemField {
inline const QString uses = QStringLiteral("uses"), paid = QStringLiteral("paid");
}
Check readCountItem(const QString& usesText, const QString& paidText, int* uses, double* paid);

// 保存 of 计次卡续费: applies the rows of 临时计次充值 to the member (one transaction). Returns the
// new 剩余次数, or nothing when the member is gone. The card's state is not checked.
std::optional<int> saveCountRecharge(Database& db, const QString& card);

} // namespace qv
