/*
 * Loads and saves the points settings, lists special goods, and works out the points of bills,
 * recharges and referrals. The calculations touch no database: a caller loads PointsSettings first
 * and passes it in, with the special points per unit already looked up for each line. Both writing
 * functions check their typed input before the statement runs and return an empty Outcome on
 * success.
 */
#include "points/points_rules.h"

#include "data/values.h"

#include <algorithm>
#include <cmath>

namespace qv::points {

namespace {
// The whole part of a quotient. The quotient is first taken to nine decimals so that sums of
// decimal amounts that are exact in yuan (0.3 / 0.1) do not lose a point to binary rounding.
int wholePart(double q)
{
    // In binary 0.3 / 0.1 is 2.9999999999999996; scaled by 1e9 it rounds to 3000000000, so the
    // result is 3, while 2.9 still gives 2.
    return int(std::trunc(std::nearbyint(q * 1e9) / 1e9));
}
} // namespace

PointsSettings loadPointsSettings(Database& db)
{
    QStringList cols;
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [启用积分],[消费积分],[推荐奖励],[推荐分数],[累计积分],[积分规则] from [积分设置]"), {}, &cols, &rows);
    PointsSettings s;
    // Without a settings row the struct defaults apply: points disabled, base 10, rule on
    // consumption.
    if (rows.isEmpty()) return s;
    const auto& r = rows.first();
    s.enabled = r.value(0).toLongLong() != 0;
    s.base = r.value(1).toDouble();
    s.referral = r.value(2).toLongLong() != 0;
    s.referralPoints = int(r.value(3).toLongLong());
    s.threshold = r.value(4).toDouble();
    s.rule = int(r.value(5).toLongLong());
    return s;
}

Outcome savePointsSettings(Database& db, const SettingsInput& in)
{
    const auto base = readAmount(in.base, QStringLiteral("积分基数"));
    if (!base.ok()) return {base.refusal, QStringLiteral("base")};
    // A zero base may be stored while points are disabled; the calculations return 0 for it
    // instead of dividing.
    if (in.enabled && base.value == 0)
        return {QStringLiteral("如果启用会员积分制，则积分基数不能是空或零！"), QStringLiteral("base"), true};
    const auto threshold = readAmount(in.threshold, QStringLiteral("累计消费金额"));
    if (!threshold.ok()) return {threshold.refusal, QStringLiteral("threshold")};
    const auto reward = readCount(in.referralPoints, QStringLiteral("推荐奖励分数"));
    if (!reward.ok()) return {reward.refusal, QStringLiteral("reward")};
    db.exec(QStringLiteral("update [积分设置] set [启用积分]=:qyjf,[消费积分]=:xfjf,[推荐奖励]=:tjjl,[推荐分数]=:tjfs,[累计积分]=:ljjf,[积分规则]=:jfgz"),
            {{QStringLiteral("qyjf"), in.enabled}, {QStringLiteral("xfjf"), base.value}, {QStringLiteral("tjjl"), in.referral},
             {QStringLiteral("tjfs"), reward.value}, {QStringLiteral("ljjf"), threshold.value}, {QStringLiteral("jfgz"), in.rule == 0 ? 0 : 1}});
    return {};
}

Outcome addSpecialGoods(Database& db, const QString& code, const QString& name, const QString& pointsText)
{
    if (code.isEmpty()) return {QStringLiteral("请选择积分商品！"), {}, true};
    const auto pts = readCount(pointsText, QStringLiteral("积分数"));
    if (pts.ok() && pts.value == 0) return {QStringLiteral("积分数不能为空或零！"), QStringLiteral("points")};
    if (!pts.ok()) return {pts.refusal, QStringLiteral("points")};
    db.exec(QStringLiteral("insert into [积分商品] ([商品编号],[商品名称],[所得积分]) values(:spbh,:spmc,:sdjf)"),
            {{QStringLiteral("spbh"), code}, {QStringLiteral("spmc"), name}, {QStringLiteral("sdjf"), pts.value}});
    return {};
}

int specialPointsPerUnit(Database& db, const QString& code)
{
    QVector<QVector<QVariant>> rows;
    // The order by 编号 decides which row counts when a code is listed more than once: the lowest
    // 编号.
    db.query(QStringLiteral("select [所得积分] from [积分商品] where [商品编号]=:spbh order by [编号]"), {{QStringLiteral("spbh"), code}}, nullptr, &rows);
    return rows.isEmpty() ? 0 : int(rows.first().value(0).toLongLong());
}

bool billEarnsPoints(const PointsSettings& s, const QString& card)
{
    return s.enabled && s.rule == PointsOnConsumption && card != kWalkInCard;
}

int amountPoints(double amount, double balance, double threshold, double base)
{
    if (!(base > 0)) return 0;
    if (amount >= threshold || balance >= threshold) return wholePart(amount / base);
    // With threshold 100 and base 10, amount 60 on balance 70 earns (130 - 100) / 10 = 3 points;
    // on balance 150 the branch above gives 6.
    if (amount + balance >= threshold) return wholePart((amount + balance - threshold) / base);
    return 0;
}

int specialPoints(const QVector<SpecialLine>& lines)
{
    double total = 0;
    // Rounding inside the loop affects the result: two lines of 1 point × 1.5 go 1.5 to 2, then
    // 3.5 to 4, where rounding the sum once would give 3.
    for (const SpecialLine& l : lines) total = std::nearbyint(total + l.pointsPerUnit * l.quantity);
    return int(total);
}

int billPoints(const PointsSettings& s, const QString& card, double amount, double balance, double base,
               const QVector<SpecialLine>& lines)
{
    if (!billEarnsPoints(s, card)) return 0;
    return specialPoints(lines) + amountPoints(amount, balance, s.threshold, base);
}

int rechargePoints(const PointsSettings& s, const QString& card, double paid)
{
    if (!s.enabled || s.rule != PointsOnRecharge || card == kWalkInCard) return 0;
    const double base = std::nearbyint(s.base);
    // Tested after rounding, because a base such as 0.4 has become 0 by now.
    if (!(base > 0)) return 0;
    // A points total never goes past what a count holds.
    return int(std::min(std::trunc(std::nearbyint(paid) / base), double(kMaxCount)));
}

int referralReward(const PointsSettings& s)
{
    return s.referral ? s.referralPoints : 0;
}

} // namespace qv::points
