#pragma once
// The member hierarchy by introducer: a root "所有会员" and one node per member under the node of
// its introducer, built in one pass over the members in card-number order.
#include <QString>
#include <QVector>

namespace qv {
class Database;

struct HierarchyMember {
    QString card;
    QString name;
    QString introducer;
};

struct HierarchyNode {
    QString card;  // empty for the root
    QString text;  // card + ":" + name; "所有会员" for the root
    int parent = -1;
    QVector<int> children;  // in the order they were added
};

// Members other than "0000", in card-number order, with their introducers.
QVector<HierarchyMember> hierarchyMembers(Database& db);

// Node 0 is the root. A member goes under the first node holding its introducer's card number
// (the root when it has none); a member whose introducer has no node yet is left out.
QVector<HierarchyNode> buildHierarchy(const QVector<HierarchyMember>& members);

// The card number of a node text: the text before the first ":".
QString nodeCard(const QString& nodeText);
QString nodeName(const QString& nodeText);

} // namespace qv
