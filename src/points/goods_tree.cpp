/*
 * Builds the goods tree from two queries, one for categories and one for goods, and joins them in
 * memory by category name. Goods whose category name matches no category row are left out.
 */
#include "points/goods_tree.h"

#include "data/values.h"

namespace qv::points {

QVector<TreeCategory> goodsTree(Database& db)
{
    QVector<QVector<QVariant>> cats, items;
    db.query(QStringLiteral("select [类别名称] from [商品类别]"), {}, nullptr, &cats);
    db.query(QStringLiteral("select [商品编号],[商品名称],[预售单价],[所属类别] from [商品信息]"), {}, nullptr, &items);
    QVector<TreeCategory> tree;
    for (const auto& c : cats) {
        TreeCategory cat{c.value(0).toString(), {}};
        for (const auto& i : items) {
            if (i.value(3).toString() != cat.name) continue;
            const QString code = i.value(0).toString(), name = i.value(1).toString();
            // Code A01, name 茶 and price 5 give the label "A01:茶 ￥5.00".
            cat.items.append({code, name, code + QStringLiteral(":") + name + QStringLiteral(" ￥") + money2(i.value(2).toDouble())});
        }
        tree.append(cat);
    }
    return tree;
}

} // namespace qv::points
