#pragma once
// Count consumption: the current member spends uses of his count cards. The work table
// 临时消费次数 lists his count cards while the window is open; settlement stores a "计次" bill with
// one line per service used, lowers each service's 可用次数, the member's 剩余次数 and the stock of
// a service filed under a goods category, and posts the commissions — in one transaction. No
// points, no money, no level change.
#include "checkout/commissions.h"
#include "data/refusal.h"

#include <QString>
#include <optional>

namespace qv {
class Database;
}

namespace qv::bill {

// Focus key of the per-service window's 消费次数 box.
inline const QString kUsesField = QStringLiteral("uses");

// 计次消费 after the member password: refused with "次数已用完，不能增加消费！" when the member's
// 剩余次数 is below 1; otherwise the bill's commissions start empty and 临时消费次数 is refilled
// from the member's count cards in order of 交费日期. One transaction.
Check startCountConsumption(Database& db, const QString& card);

// A row of 临时消费次数 as the per-service window remembers it when it opens.
struct ServiceRow {
    QString code;       // 服务编号
    QString name;       // 服务项目
    int remaining = 0;  // 剩余次数
    QString names;      // 提成员工
    int mark = 0;       // 标记编号
};

// 确定 of the per-service window, first half: the uses typed (empty is 0; not a whole number, too
// large, or more than the row's remaining uses are refused naming 消费次数), the row's earlier
// commission shares dropped, and — when 消费 is ticked — a placeholder line in 临时消费商品 whose
// key is the mark a commission split files its shares under. One transaction.
struct ServiceUse {
    bool used = false;  // 消费 ticked
    int uses = 0;
    int placeholderMark = 0;  // the placeholder line's key (0 when not used)
    // The item's commission when it has a pool: a split is to be opened on the list price.
    std::optional<commissions::ItemCommission> commission;
};
struct ServiceChoice {
    std::optional<ServiceUse> use;
    Check refusal;
};
ServiceChoice chooseServiceUse(Database& db, const ServiceRow& row, bool used, const QString& usesText);

// Second half: the row takes the choice. mark is the placeholder's key when a split was opened
// for it, else 0; names are the employees the split handed back.
void recordServiceUse(Database& db, const QString& code, bool used, int uses, const QString& names, int mark);

// Whether any service of 临时消费次数 is ticked (the window then asks before it is closed unsaved).
bool anyServiceChosen(Database& db);

// 确定 of 消费次数: the member's texts as the cashier front shows them.
struct CountBill {
    QString card, name, modeName, level, note;
};
struct SettledCountBill {
    QString billNo;
    int uses = 0;       // 消费次数 of the bill
    int remaining = 0;  // the member's 剩余次数 afterwards
};
struct CountSettlement {
    std::optional<SettledCountBill> done;  // nothing: refused, nothing written
    Check refusal;
};
// Refused with kUsesGone, nothing written, when a chosen item's stored 可用次数 no longer covers
// its uses (spent at another till since the window was filled).
extern const QString kUsesGone;
CountSettlement settleCountConsumption(Database& db, const CountBill& bill);

} // namespace qv::bill
