#include "members/hierarchy.h"

#include "data/db.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>

namespace qv {

namespace {
// Children of a node in the list's order (card number, then rowid), after (:lc, :lr). The root's
// are the members without an introducer, read along the card-number index; a member's are read
// from the introducer index ("+" keeps the card-number index out of it).
const QString kRootChildren = QStringLiteral(
    "select rowid,[会员卡号],[会员姓名] from [会员信息] where ifnull(+[介绍人],'')='' and [会员卡号]<>'0000' "
    "and [会员卡号]>=:lc and ([会员卡号]>:lc or rowid>:lr) order by [会员卡号],rowid limit :n");
const QString kMemberChildren = QStringLiteral(
    "select rowid,[会员卡号],[会员姓名] from [会员信息] where [介绍人]=:c and +[会员卡号]<>'0000' "
    "and +[会员卡号]>=:lc and (+[会员卡号]>:lc or rowid>:lr) order by [会员卡号],rowid limit :n");
} // namespace

HierarchyModel::HierarchyModel(QObject* parent) : QAbstractItemModel(parent) { clear(); }

void HierarchyModel::reset()
{
    m_db = nullptr;
    m_placed.clear();
    m_nodes.clear();
    Node root;
    root.done = true;
    root.anyChild = 0;
    m_nodes.append(root);
}

void HierarchyModel::clear()
{
    beginResetModel();
    reset();
    endResetModel();
}

void HierarchyModel::build(Database& db)
{
    beginResetModel();
    reset();
    m_db = &db;
    m_nodes[0].done = false;
    m_nodes[0].anyChild = -1;
    endResetModel();
    try {
        readChildren(0, kChunk);
    } catch (const DbError&) {
        clear();
        throw;
    }
}

void HierarchyModel::build(const TextColumn& cards, const TextColumn& names, const TextColumn& introducers)
{
    beginResetModel();
    reset();
    const int n = cards.size();
    // The introducer's node is the first node of its card number. The members come sorted by card
    // number, so it is found by binary search; a list sorted another way (its collation) is
    // searched in a sorted copy of its positions. Equal cards stay in list order.
    const auto card = [&](int m) { return std::u16string_view(cards.at(m).utf16(), size_t(cards.at(m).size())); };
    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i) sorted = !(card(i) < card(i - 1));
    QVector<int> byCard;
    if (!sorted) {
        byCard.resize(n);
        std::iota(byCard.begin(), byCard.end(), 0);
        std::stable_sort(byCard.begin(), byCard.end(), [&](int a, int b) { return card(a) < card(b); });
    }
    const auto memberAt = [&](int k) { return sorted ? k : byCard[k]; };
    QVector<int> nodeOfMember(n, -1);
    m_nodes.reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        // No introducer: under the root. An introducer without a node yet (it comes later in the
        // list, or was itself left out): the member is left out.
        const QStringView introView = introducers.at(i);
        const std::u16string_view intro(introView.utf16(), size_t(introView.size()));
        int parent = intro.empty() ? 0 : -1;
        if (parent < 0) {
            int lo = 0, hi = n;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (card(memberAt(mid)) < intro) lo = mid + 1;
                else hi = mid;
            }
            for (; lo < n; ++lo) {
                const int m = memberAt(lo);
                if (m >= i || card(m) != intro) break;
                if (nodeOfMember[m] >= 0) { parent = nodeOfMember[m]; break; }
            }
        }
        if (parent < 0) continue;
        nodeOfMember[i] = addNode(parent, i, cards.at(i).toString(), names.at(i).toString());
    }
    for (Node& node : m_nodes) {
        node.done = true;
        node.anyChild = node.children.isEmpty() ? 0 : 1;
    }
    endResetModel();
}

int HierarchyModel::addNode(int parent, qint64 key, const QString& card, const QString& name)
{
    Node node;
    node.key = key;
    node.card = card;
    node.name = name;
    node.parent = parent;
    node.row = int(m_nodes[parent].children.size());
    const int id = int(m_nodes.size());
    m_nodes.append(std::move(node));
    m_nodes[parent].children.append(id);
    m_nodes[parent].anyChild = 1;
    if (m_db) m_placed.insert(key, true);
    return id;
}

bool HierarchyModel::before(const Member& a, const Member& b) const
{
    const QByteArray x = a.card.toUtf8(), y = b.card.toUtf8();  // the file's order of texts
    if (x != y) return x < y;
    return a.key < b.key;
}

bool HierarchyModel::placed(const Member& m)
{
    if (m.intro.isEmpty()) return true;
    const auto known = m_placed.constFind(m.key);
    if (known != m_placed.constEnd()) return known.value();
    // Placed when a member of the introducer's card before it in the list is placed: those come
    // earlier, so the question always goes back towards the top.
    bool found = false;
    Cursor c(*m_db, QStringLiteral("select rowid,[会员卡号],[介绍人] from [会员信息] where [会员卡号]=:c and [会员卡号]<>'0000' order by rowid"),
             {{QStringLiteral("c"), m.intro}});
    QVector<Member> earlier;
    while (c.next()) {
        Member p{c.int64(0), c.value(1).toString(), c.value(2).toString()};
        if (!before(p, m)) break;
        earlier.append(p);
    }
    for (const Member& p : earlier)
        if ((found = placed(p))) break;
    m_placed.insert(m.key, found);
    return found;
}

HierarchyModel::Member HierarchyModel::firstPlaced(const QString& card)
{
    QVector<Member> members;
    {
        Cursor c(*m_db, QStringLiteral("select rowid,[会员卡号],[介绍人] from [会员信息] where [会员卡号]=:c and [会员卡号]<>'0000' order by rowid"),
                 {{QStringLiteral("c"), card}});
        while (c.next()) members.append({c.int64(0), c.value(1).toString(), c.value(2).toString()});
    }
    for (const Member& m : members)
        if (placed(m)) return m;
    return {0, {}, {}};
}

bool HierarchyModel::readChildren(int node, int n)
{
    if (m_nodes[node].done) return false;
    if (!m_db) { m_nodes[node].done = true; return false; }
    const Node& parent = m_nodes[node];
    // Only the first node of a card number takes the members it introduced.
    if (node > 0 && parent.children.isEmpty() && firstPlaced(parent.card).key != parent.key) {
        m_nodes[node].done = true;
        m_nodes[node].anyChild = 0;
        return false;
    }
    QString lastCard = node > 0 ? parent.card : QString(QLatin1String(""));
    qint64 lastKey = node > 0 ? parent.key : std::numeric_limits<qint64>::min();
    if (!parent.children.isEmpty()) {
        const Node& last = m_nodes[parent.children.last()];
        lastCard = last.card;
        lastKey = last.key;
    }
    Params p{{QStringLiteral("lc"), lastCard}, {QStringLiteral("lr"), lastKey}, {QStringLiteral("n"), n}};
    if (node > 0) p.append({QStringLiteral("c"), parent.card});
    struct Row { qint64 key; QString card, name; };
    QVector<Row> rows;
    {
        Cursor c(*m_db, node > 0 ? kMemberChildren : kRootChildren, p);
        while (c.next()) rows.append({c.int64(0), c.value(1).toString(), c.value(2).toString()});
    }
    if (rows.size() < n) m_nodes[node].done = true;
    if (rows.isEmpty()) {
        if (m_nodes[node].children.isEmpty()) m_nodes[node].anyChild = 0;
        return false;
    }
    const int first = int(m_nodes[node].children.size());
    beginInsertRows(indexOfNode(node), first, first + int(rows.size()) - 1);
    for (const Row& r : rows) addNode(node, r.key, r.card, r.name);
    endInsertRows();
    return true;
}

void HierarchyModel::probeSiblings(int node)
{
    // A view asks its rows one by one as it draws them: one round trip for a screenful.
    constexpr int kBatch = 200;
    const Node& parent = m_nodes[m_nodes[node].parent];
    QVector<int> asked;
    QStringList marks;
    Params p;
    for (int i = m_nodes[node].row; i < parent.children.size() && asked.size() < kBatch; ++i) {
        const int id = parent.children[i];
        const Node& n = m_nodes[id];
        if (n.anyChild >= 0 || !n.children.isEmpty() || n.done) continue;
        const QString name = QStringLiteral("c%1").arg(asked.size());
        marks << QLatin1Char(':') + name;
        p.append({name, n.card});
        asked.append(id);
    }
    if (asked.isEmpty()) return;
    // The last member (by card number) each card introduced: none after this node when that
    // card sorts before the node's, some when after it; an equal card is asked alone.
    QHash<QString, QString> lastIntroduced;
    {
        Cursor c(*m_db, QStringLiteral("select [介绍人],max([会员卡号]) from [会员信息] where [介绍人] in (") + marks.join(QLatin1Char(',')) +
                            QStringLiteral(") and [会员卡号]<>'0000' group by [介绍人]"),
                 p);
        while (c.next()) lastIntroduced.insert(c.value(0).toString(), c.value(1).toString());
    }
    QVector<int> later;  // introduced someone whose card sorts after their own
    QStringList laterMarks;
    Params laterParams;
    for (const int id : asked) {
        Node& n = m_nodes[id];
        const auto it = lastIntroduced.constFind(n.card);
        if (it == lastIntroduced.constEnd()) {
            n.anyChild = 0;
            n.done = true;
            continue;
        }
        const QByteArray last = it.value().toUtf8(), own = n.card.toUtf8();  // the file's order of texts
        if (last < own) {
            n.anyChild = 0;
            n.done = true;
        } else if (own < last) {
            const QString name = QStringLiteral("c%1").arg(later.size());
            laterMarks << QLatin1Char(':') + name;
            laterParams.append({name, n.card});
            later.append(id);
        }
        // An equal card depends on the rows' order: asked alone in probeChildren.
    }
    if (later.isEmpty()) return;
    // Only the first node of a card takes the members it introduced. A card that one member alone
    // has is this node's (it is in the tree): it takes them. Cards of several members are asked
    // alone in probeChildren.
    QHash<QString, qint64> members;
    {
        Cursor c(*m_db, QStringLiteral("select [会员卡号],count(*) from [会员信息] where [会员卡号] in (") + laterMarks.join(QLatin1Char(',')) +
                            QStringLiteral(") group by [会员卡号]"),
                 laterParams);
        while (c.next()) members.insert(c.value(0).toString(), c.int64(1));
    }
    for (const int id : later)
        if (members.value(m_nodes[id].card) == 1) m_nodes[id].anyChild = 1;
}

bool HierarchyModel::probeChildren(int node)
{
    Node& n = m_nodes[node];
    if (n.anyChild >= 0) return n.anyChild > 0;
    if (!n.children.isEmpty()) return true;
    if (n.done || !m_db) return false;
    try {
        if (node > 0) {
            probeSiblings(node);
            if (m_nodes[node].anyChild >= 0) return m_nodes[node].anyChild > 0;
        }
        bool any = false;
        {
            Params p{{QStringLiteral("lc"), node > 0 ? n.card : QString(QLatin1String(""))},
                     {QStringLiteral("lr"), node > 0 ? n.key : std::numeric_limits<qint64>::min()},
                     {QStringLiteral("n"), 1}};
            if (node > 0) p.append({QStringLiteral("c"), n.card});
            Cursor c(*m_db, node > 0 ? kMemberChildren : kRootChildren, p);
            any = c.next();
        }
        // Most members introduced nobody: whether this is the first node of its card is asked
        // only of the others.
        if (any && node > 0) any = firstPlaced(m_nodes[node].card).key == m_nodes[node].key;
        m_nodes[node].anyChild = any ? 1 : 0;
        if (!any) m_nodes[node].done = true;
        return any;
    } catch (const DbError&) {
        return false;
    }
}

void HierarchyModel::allChildren(int node)
{
    while (readChildren(node, 4096)) {
    }
}

QString HierarchyModel::nodeText(int node) const
{
    if (node <= 0) return QStringLiteral("所有会员");
    return m_nodes[node].card + QLatin1Char(':') + m_nodes[node].name;
}

QString HierarchyModel::nodeCardOf(int node) const { return node <= 0 ? QString() : m_nodes[node].card; }

int HierarchyModel::findCard(const QString& card)
{
    if (!m_db) {
        QVector<int> matches;
        for (int node = 1; node < nodeCount(); ++node)
            if (m_nodes[node].card == card) matches.append(node);
        if (matches.size() <= 1) return matches.value(0, -1);
        // Several nodes of one card: the first met going down the tree from the top.
        QVector<int> stack{0};
        while (!stack.isEmpty()) {
            const int node = stack.takeLast();
            if (matches.contains(node)) return node;
            for (int i = childCount(node) - 1; i >= 0; --i) stack.append(childNode(node, i));
        }
        return -1;
    }
    try {
        // The members of the card that have a node, each with its way up to the root.
        QVector<Member> members;
        {
            Cursor c(*m_db, QStringLiteral("select rowid,[会员卡号],[介绍人] from [会员信息] where [会员卡号]=:c and [会员卡号]<>'0000' order by rowid"),
                     {{QStringLiteral("c"), card}});
            while (c.next()) members.append({c.int64(0), c.value(1).toString(), c.value(2).toString()});
        }
        QVector<QVector<Member>> ways;  // root side first
        for (const Member& m : members) {
            if (!placed(m)) continue;
            QVector<Member> way{m};
            while (!way.first().intro.isEmpty()) way.prepend(firstPlaced(way.first().intro));
            ways.append(way);
        }
        if (ways.isEmpty()) return -1;
        // The first going down from the top: where two ways part, the earlier child in the list.
        const auto earlier = [this](const QVector<Member>& a, const QVector<Member>& b) {
            for (int i = 0; i < qMin(a.size(), b.size()); ++i)
                if (a[i].key != b[i].key) return before(a[i], b[i]);
            return a.size() < b.size();
        };
        const QVector<Member> way = *std::min_element(ways.begin(), ways.end(), earlier);
        // Its nodes, each read among its parent's children.
        int node = 0;
        for (const Member& m : way) {
            int found = -1;
            for (;;) {
                for (int i = 0; i < childCount(node) && found < 0; ++i)
                    if (m_nodes[childNode(node, i)].key == m.key) found = childNode(node, i);
                if (found >= 0) break;
                const int had = childCount(node);
                if (!readChildren(node, 4096)) return -1;
                for (int i = had; i < childCount(node) && found < 0; ++i)
                    if (m_nodes[childNode(node, i)].key == m.key) found = childNode(node, i);
                if (found >= 0) break;
            }
            node = found;
        }
        return node;
    } catch (const DbError&) {
        return -1;
    }
}

QModelIndex HierarchyModel::indexOfNode(int node) const
{
    if (node < 0 || node >= nodeCount()) return {};
    return createIndex(m_nodes[node].row, 0, quintptr(node));
}

int HierarchyModel::nodeOf(const QModelIndex& index) { return index.isValid() ? int(index.internalId()) : -1; }

QModelIndex HierarchyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const int p = nodeOf(parent);
    if (row >= childCount(p)) return {};
    return createIndex(row, 0, quintptr(childNode(p, row)));
}

QModelIndex HierarchyModel::parent(const QModelIndex& child) const
{
    const int node = nodeOf(child);
    return node > 0 ? indexOfNode(m_nodes[node].parent) : QModelIndex();
}

int HierarchyModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return 1;
    return parent.column() == 0 ? childCount(nodeOf(parent)) : 0;
}

int HierarchyModel::columnCount(const QModelIndex&) const { return 1; }

bool HierarchyModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid()) return true;
    if (parent.column() != 0) return false;
    return const_cast<HierarchyModel*>(this)->probeChildren(nodeOf(parent));
}

bool HierarchyModel::canFetchMore(const QModelIndex& parent) const
{
    const int node = nodeOf(parent);
    return node >= 0 && !m_nodes[node].done;
}

void HierarchyModel::fetchMore(const QModelIndex& parent)
{
    const int node = nodeOf(parent);
    if (node < 0) return;
    try {
        readChildren(node, kChunk);
    } catch (const DbError&) {
        m_nodes[node].done = true;  // what could be read stays; the next build reads again
    }
}

QVariant HierarchyModel::data(const QModelIndex& index, int role) const
{
    const int node = nodeOf(index);
    if (node < 0) return {};
    if (role == Qt::DisplayRole) return nodeText(node);
    if (role == Qt::UserRole) return nodeCardOf(node);
    return {};
}

QString nodeCard(const QString& nodeText) { return nodeText.section(QLatin1Char(':'), 0, 0); }
QString nodeName(const QString& nodeText)
{
    const int i = nodeText.indexOf(QLatin1Char(':'));
    return i < 0 ? QString() : nodeText.mid(i + 1);
}

} // namespace qv
