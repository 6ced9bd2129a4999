/*
 * Checks the typed fields of one redemption gift in the order name, stock, points, and stops at
 * the first refusal, naming the field concerned. Only when all three pass does it insert a row or
 * update the existing one.
 */
#include "points/redemption_catalogue.h"

#include "data/values.h"

namespace qv::points {

Outcome saveRedemptionGoods(Database& db, bool adding, int id, const QString& code, const QString& nameTyped,
                            const QString& stockText, const QString& pointsText)
{
    const QString name = trimmed(nameTyped);
    if (name.isEmpty()) return {QStringLiteral("商品名称不能为空！"), QStringLiteral("name")};
    const auto stock = readCount(stockText, QStringLiteral("库存数量"));
    if (!stock.ok()) return {stock.refusal, QStringLiteral("stock")};
    const auto points = readCount(pointsText, QStringLiteral("兑换积分"));
    if (!points.ok()) return {points.refusal, QStringLiteral("points")};
    Params p{{QStringLiteral("spbh"), trimmed(code)}, {QStringLiteral("spmc"), name},
             {QStringLiteral("kcsl"), stock.value}, {QStringLiteral("dhjf"), points.value}};
    if (adding) {
        db.exec(QStringLiteral("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values(:spbh,:spmc,:kcsl,:dhjf)"), p);
    } else {
        // The key is appended only here because the insert statement has no :bh parameter; when
        // adding, id is ignored.
        p.append({QStringLiteral("bh"), id});
        db.exec(QStringLiteral("update [兑换商品] set [商品编号]=:spbh,[商品名称]=:spmc,[库存数量]=:kcsl,[兑换积分]=:dhjf where [编号]=:bh"), p);
    }
    return {};
}

} // namespace qv::points
