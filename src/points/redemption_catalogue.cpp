#include "points/redemption_catalogue.h"

#include "data/values.h"

namespace qv::points {

Outcome saveRedemptionGoods(Database& db, bool adding, int id, const QString& code, const QString& nameTyped,
                            const QString& stockText, const QString& pointsText)
{
    const QString name = trimmed(nameTyped);
    if (name.isEmpty()) return {QStringLiteral("商品名称不能为空！"), QStringLiteral("name")};
    const auto whole = [](const QString& t) -> std::optional<int> {
        return trimmed(t).isEmpty() ? std::optional<int>(0) : parseWhole(t);
    };
    const auto stock = whole(stockText);
    if (!stock) return {mustBeWhole(QStringLiteral("库存数量")), QStringLiteral("stock")};
    const auto points = whole(pointsText);
    if (!points) return {mustBeWhole(QStringLiteral("兑换积分")), QStringLiteral("points")};
    Params p{{QStringLiteral("spbh"), trimmed(code)}, {QStringLiteral("spmc"), name},
             {QStringLiteral("kcsl"), *stock}, {QStringLiteral("dhjf"), *points}};
    if (adding) {
        db.exec(QStringLiteral("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values(:spbh,:spmc,:kcsl,:dhjf)"), p);
    } else {
        p.append({QStringLiteral("bh"), id});
        db.exec(QStringLiteral("update [兑换商品] set [商品编号]=:spbh,[商品名称]=:spmc,[库存数量]=:kcsl,[兑换积分]=:dhjf where [编号]=:bh"), p);
    }
    return {};
}

} // namespace qv::points
