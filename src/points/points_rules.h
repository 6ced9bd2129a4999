#pragma once
// The shop's points rules: the one settings row, the special points goods, and the calculations
// bills, returns and recharges make with them.
#include "data/db.h"
#include "goods/goods_records.h"

#include <QVector>

namespace qv::points {

using goods::Outcome;

inline const QString kWalkInCard = QStringLiteral("0000");

// 积分规则
enum PointsRule { PointsOnRecharge = 0, PointsOnConsumption = 1 };

struct PointsSettings {
    bool enabled = false;     // 启用积分
    double base = 10;         // 消费积分: yuan per point
    bool referral = false;    // 推荐奖励
    int referralPoints = 0;   // 推荐分数
    double threshold = 0;     // 累计积分
    int rule = PointsOnConsumption;  // 积分规则
};

PointsSettings loadPointsSettings(Database& db);

// 保存 of the ordinary points group, from the controls as typed.
struct SettingsInput {
    bool enabled = false;
    QString base;
    bool referral = false;
    QString referralPoints;
    QString threshold;
    int rule = PointsOnConsumption;
};
Outcome savePointsSettings(Database& db, const SettingsInput& in);

// 增加 of the special points goods: a chosen item and a points-per-unit other than zero.
Outcome addSpecialGoods(Database& db, const QString& code, const QString& name, const QString& pointsText);
// Points per unit of an item from the first 积分商品 row for its code; 0 when it is not listed.
int specialPointsPerUnit(Database& db, const QString& code);

// ---- calculations (the walk-in card "0000" never earns points)

// Whether a bill of this card earns points: 启用积分 set, rule 消费时积分, not the walk-in card.
bool billEarnsPoints(const PointsSettings& s, const QString& card);
// Amount points of a bill: amount A, the card balance B before the bill, threshold T, base.
// A ≥ T or B ≥ T: whole part of A/base; else A+B ≥ T: whole part of (A+B−T)/base; else 0.
// A base of 0 (or less) earns nothing.
int amountPoints(double amount, double balance, double threshold, double base);

struct SpecialLine {
    int pointsPerUnit = 0;  // 所得积分 of the item, 0 for ordinary items
    double quantity = 0;
};
// Special points of the lines: each line's points × quantity added to the running total, which is
// rounded to a whole number after each line.
int specialPoints(const QVector<SpecialLine>& lines);
// Points of a bill (or, with the returned amount, of a return): 0 unless the bill earns points;
// otherwise special points plus amount points. base is the bill's points base as shown on the bill.
int billPoints(const PointsSettings& s, const QString& card, double amount, double balance, double base,
               const QVector<SpecialLine>& lines);

// Points of a stored-value recharge: only with 启用积分 and rule 储值时积分; the paid amount and the
// base, each rounded to a whole number (a half to the even neighbour), divided, remainder dropped.
int rechargePoints(const PointsSettings& s, const QString& card, double paid);

// The one-off reward for introducing a new member (independent of 启用积分).
int referralReward(const PointsSettings& s);

} // namespace qv::points
