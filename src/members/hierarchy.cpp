#include "members/hierarchy.h"

#include "data/db.h"

#include <QHash>

namespace qv {

QVector<HierarchyMember> hierarchyMembers(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [会员卡号],[会员姓名],[介绍人] from [会员信息] where [会员卡号]<>'0000' order by [会员卡号]"), {}, nullptr,
             &rows);
    QVector<HierarchyMember> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

QVector<HierarchyNode> buildHierarchy(const QVector<HierarchyMember>& members)
{
    QVector<HierarchyNode> nodes;
    nodes.reserve(members.size() + 1);
    nodes.append({QString(), QStringLiteral("所有会员"), -1, {}});
    // Card number → its node. The root's card is empty, so members without an introducer land there.
    // A card already present keeps its first node: that is the one a scan in index order finds.
    QHash<QString, int> byCard;
    byCard.reserve(members.size() + 1);
    byCard.insert(QString(), 0);
    for (const HierarchyMember& m : members) {
        const auto it = byCard.constFind(m.introducer);
        if (it == byCard.constEnd()) continue;
        const int parent = it.value();
        const int index = int(nodes.size());
        nodes.append({m.card, m.card + QLatin1Char(':') + m.name, parent, {}});
        nodes[parent].children.append(index);
        if (!byCard.contains(m.card)) byCard.insert(m.card, index);
    }
    return nodes;
}

QString nodeCard(const QString& nodeText) { return nodeText.section(QLatin1Char(':'), 0, 0); }
QString nodeName(const QString& nodeText)
{
    const int i = nodeText.indexOf(QLatin1Char(':'));
    return i < 0 ? QString() : nodeText.mid(i + 1);
}

} // namespace qv
