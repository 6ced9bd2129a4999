#pragma once
// Card levels and discount modes: their maintenance and the rules checkout, recharge and
// registration apply with them.
#include "data/refusal.h"

#include <QString>
#include <QVector>
#include <optional>

namespace qv {
class Database;

inline const QString kWalkInLevel = QStringLiteral("无卡客户");
inline const QString kDefaultLevel = QStringLiteral("普通会员");
inline const QString kNoDiscountMode = QStringLiteral("不优惠");
inline const QString kWalkInCard = QStringLiteral("0000");
inline const QString kServiceCategory = QStringLiteral("服务类");

// ---- Card levels ----

struct Level {
    int id = 0;
    QString code;
    QString name;
    double serviceRate = 1;
    double productRate = 1;
    int low = 0;   // 积分区间（上）: lower bound, inclusive
    int high = 0;  // 积分区间（下）: upper bound, inclusive
};

// Every level in stored order (the order the automatic rule walks).
QVector<Level> loadLevels(Database& db);

// What the level window holds, as typed.
struct LevelEntry {
    QString code;
    QString name;
    QString serviceRate;
    QString productRate;
    QString low;
    QString high;
};

// Field keys of LevelEntry for Refusal::field.
namespace levelField {
inline const QString code = QStringLiteral("code"), name = QStringLiteral("name"), serviceRate = QStringLiteral("serviceRate"),
                     productRate = QStringLiteral("productRate"), low = QStringLiteral("low"), high = QStringLiteral("high");
}

// Checks the entry in the window's order and inserts it (no id) or updates the level with that id.
Check saveLevel(Database& db, const LevelEntry& entry, std::optional<int> id = std::nullopt);
// The built-in levels: "无卡客户" cannot be modified; it and "普通会员" cannot be deleted.
Check refuseLevelModify(const QString& levelName);
Check refuseLevelDelete(const QString& levelName);
void deleteLevel(Database& db, int id);

// ---- Rates at checkout ----

struct Rates {
    double service = 1;
    double product = 1;
};
// The level's two rates by name; both 1 when no level carries that name.
Rates levelRates(Database& db, const QString& levelName);
// The rate of one goods line: service items take the service rate, others the product rate,
// never below the item's lowest rate.
double lineRate(const Rates& rates, const QString& category, double minimumRate);
double lineRate(Database& db, const QString& levelName, const QString& category, double minimumRate);

// ---- Automatic level rule ----

enum class LevelRuleForm {
    // after a consumption or an introducer reward: the first matching level, even the current one
    AfterConsumption,
    // after a recharge with points: a matching level equal to the current one is passed over
    AfterRecharge,
};
// The level the rule picks for points n, or nothing when no level matches.
std::optional<QString> pickLevel(const QVector<Level>& levels, int n, const QString& currentLevel, LevelRuleForm form);
// Applies the rule to a member whose points were just set to n: only when the member's 自动升级 is
// on (the walk-in member never changes level). Returns the level written, if any.
std::optional<QString> applyAutomaticLevel(Database& db, const QString& card, int n, LevelRuleForm form);

// ---- Discount modes ----

enum ModeKind { DepositBonus = 1, ConsumptionToCash = 2 };

struct DiscountMode {
    QString code;
    QString name;
    QString kindText;  // "存款优惠" or "消费金额转现金"
    int kind = DepositBonus;
    double factor = 0;  // 优惠量
    double step = 0;    // 累计消费
    double cash = 0;    // 转换现金
    QString description;
};

std::optional<DiscountMode> findMode(Database& db, const QString& name);
// Names of every mode in stored order (the member window's drop-down).
QStringList modeNames(Database& db);

QString modeKindText(int kind);
// 优惠说明: "实际款=所付存款*" + the factor as typed, or "累计消费" + step + "元，转换现金" + cash + "元".
QString modeDescription(int kind, const QString& factorAsTyped, double step, double cash);

struct ModeEntry {
    QString code;
    QString name;
    int kind = DepositBonus;
    QString factor;  // as typed
    QString step;
    QString cash;
};
namespace modeField {
inline const QString code = QStringLiteral("code"), name = QStringLiteral("name"), factor = QStringLiteral("factor"),
                     step = QStringLiteral("step"), cash = QStringLiteral("cash");
}

// Checks the entry in the window's order and inserts it, or (modify) updates the mode with its code.
Check saveMode(Database& db, const ModeEntry& entry, bool modify);
Check refuseModeModify(const QString& modeName);
Check refuseModeDelete(const QString& modeName);
void deleteMode(Database& db, const QString& code);

// Stored-value bonus: a payment is credited as payment × factor (to the cent).
double depositCredit(double factor, double paid);

} // namespace qv
