#pragma once
// The member hierarchy by introducer: a root "所有会员" and one node per member under the first
// node of its introducer, as one pass over the members in card-number order places them; a member
// whose introducer has no node yet when it is reached is left out.
#include "data/dataset.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVector>

namespace qv {
// The card number of a node text: the text before the first ":".
QString nodeCard(const QString& nodeText);
QString nodeName(const QString& nodeText);

// The same tree as a model for a tree view. Built from the file, a node's children are read when
// the view asks for them, a chunk at a time in card-number order (fetchMore), from the introducer
// index; the root's children (the members without an introducer) from the card-number index. A
// view thus holds only the nodes it has shown. Top level: the root, row 0.
class HierarchyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kChunk = 128;  // children read at a time: a few screens

    explicit HierarchyModel(QObject* parent = nullptr);

    // The members of 会员信息 in db (the walk-in card 0000 has no node). Reads only the root's
    // first children now; the tree is that of the file as its nodes are read.
    void build(Database& db);
    // The whole tree at once from the three columns of a list in its order, row for row.
    void build(const TextColumn& cards, const TextColumn& names, const TextColumn& introducers);
    void clear();
    bool isBuilt() const { return m_db != nullptr || m_nodes.size() > 1; }

    // Nodes made so far (read from the file, or all of a tree built from columns).
    int nodeCount() const { return int(m_nodes.size()); }
    int parentNode(int node) const { return m_nodes[node].parent; }
    // Children read so far; allChildren reads the rest first.
    int childCount(int node) const { return int(m_nodes[node].children.size()); }
    int childNode(int node, int i) const { return m_nodes[node].children[i]; }
    void allChildren(int node);
    QString nodeText(int node) const;   // card + ":" + name; "所有会员" for the root
    QString nodeCardOf(int node) const;  // empty for the root
    // The first node, in the tree's order from the top, whose card number is `card`, with the
    // nodes on its way read; -1 if none.
    int findCard(const QString& card);
    QModelIndex indexOfNode(int node) const;
    static int nodeOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Node {
        qint64 key = 0;  // the member's rowid (file), or its row in the columns
        QString card;
        QString name;
        int parent = -1;
        int row = 0;
        QVector<int> children;
        bool done = false;       // every child read
        qint8 anyChild = -1;     // unknown / none / some (asked before the children are read)
    };
    struct Member {
        qint64 key;
        QString card;
        QString intro;
    };
    void reset();
    // Reads up to n more children of node; false when none came (all are read).
    bool readChildren(int node, int n);
    bool probeChildren(int node);
    // Asks for node and the siblings after it that are not asked yet, in one statement, whether
    // anyone they introduced comes after them in the list; settles those it can.
    void probeSiblings(int node);
    QString childSql() const;
    // The member placed first (in list order) among those with this card, or key 0.
    Member firstPlaced(const QString& card);
    bool placed(const Member& m);
    // The member list's order: card number, then rowid.
    bool before(const Member& a, const Member& b) const;
    int addNode(int parent, qint64 key, const QString& card, const QString& name);

    Database* m_db = nullptr;
    mutable QVector<Node> m_nodes;  // anyChild is found on the view's asking
    QHash<qint64, bool> m_placed;  // members' placement, found while the tree is read
};

} // namespace qv
