#pragma once
// The member hierarchy by introducer: a root "所有会员" and one node per member under the node of
// its introducer, built in one pass over the members in card-number order.
#include "data/dataset.h"

#include <QAbstractItemModel>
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

// The same tree as a model for a tree view: the members' card numbers, names and introducers are
// read once, parents and children are linked by card number, and the view asks only for the
// nodes it shows (the root, the children of expanded nodes). Top level: the root, row 0.
class HierarchyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit HierarchyModel(QObject* parent = nullptr);

    // Builds from a list of members in card-number order with the columns 会员卡号, 会员姓名 and
    // 介绍人 (ADODS_listdjhy), walked in order and unfiltered. clear() leaves the root alone.
    void build(DataSet& members);
    void clear();

    int nodeCount() const { return int(m_parent.size()); }
    int parentNode(int node) const { return m_parent[node]; }
    int childCount(int node) const { return m_childStart[node + 1] - m_childStart[node]; }
    int childNode(int node, int i) const { return m_children[m_childStart[node] + i]; }
    QString nodeText(int node) const;   // card + ":" + name; "所有会员" for the root
    QString nodeCardOf(int node) const;  // empty for the root
    // The first node, in the tree's order from the top, whose card number is `card`; -1 if none.
    int findCard(const QString& card) const;
    QModelIndex indexOfNode(int node) const;
    static int nodeOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void link();

    TextColumn m_cards, m_names;  // of the members, in list order
    QVector<int> m_member;        // node → its member's row (-1: the root)
    QVector<int> m_parent;        // node → parent node (-1: the root)
    QVector<int> m_rowInParent;
    QVector<int> m_childStart;    // children of node n: m_children[m_childStart[n] .. m_childStart[n+1])
    QVector<int> m_children;
};

} // namespace qv
