#pragma once
// The member hierarchy by introducer: a root "所有会员" and one node per member under the first
// node of its introducer, built in one pass over the members in card-number order; a member whose
// introducer has no node yet when it is reached is left out.
#include "data/dataset.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QVector>

namespace qv {
// The card number of a node text: the text before the first ":".
QString nodeCard(const QString& nodeText);
QString nodeName(const QString& nodeText);

// The same tree as a model for a tree view: the members' card numbers and introducers are read
// once, parents and children are linked by card number, and the view asks only for the nodes it
// shows (the root, the children of expanded nodes). Top level: the root, row 0.
class HierarchyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit HierarchyModel(QObject* parent = nullptr);

    // Builds from an open, unfiltered list of members in card-number order with the columns
    // 会员卡号, 会员姓名 and 介绍人 (ADODS_listdjhy), walked in order. The names are read from the
    // list as nodes are shown, so the list stays open: when it is closed, read again or destroyed,
    // the tree goes back to the root alone. clear() leaves the root alone.
    void build(DataSet& members);
    // The same from the three columns, row for row.
    void build(const TextColumn& cards, const TextColumn& names, const TextColumn& introducers);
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
    void forget();  // the former list and nodes
    void place(const TextColumn& cards, const TextColumn& introducers);
    void link();

    TextColumn m_cards;             // of the members, in list order
    TextColumn m_names;             // the same, when built from columns
    QPointer<DataSet> m_source;     // or the list the names are read from
    int m_nameColumn = -1;
    QMetaObject::Connection m_sourceReset, m_sourceGone;
    QVector<int> m_member;        // node → its member's row (-1: the root)
    QVector<int> m_parent;        // node → parent node (-1: the root)
    QVector<int> m_rowInParent;
    QVector<int> m_childStart;    // children of node n: m_children[m_childStart[n] .. m_childStart[n+1])
    QVector<int> m_children;
};

} // namespace qv
