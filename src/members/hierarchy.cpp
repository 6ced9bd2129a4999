#include "members/hierarchy.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace qv {

HierarchyModel::HierarchyModel(QObject* parent) : QAbstractItemModel(parent) { clear(); }

void HierarchyModel::forget()
{
    disconnect(m_sourceReset);
    disconnect(m_sourceGone);
    m_source = nullptr;
    m_nameColumn = -1;
    m_cards = TextColumn();
    m_names = TextColumn();
    m_member = {-1};
    m_parent = {-1};
}

void HierarchyModel::clear()
{
    beginResetModel();
    forget();
    link();
    endResetModel();
}

void HierarchyModel::build(DataSet& members)
{
    const TextColumn* cards = members.columnTexts(QStringLiteral("会员卡号"));
    const TextColumn* intros = members.columnTexts(QStringLiteral("介绍人"));
    const int nameColumn = members.columnIndex(QStringLiteral("会员姓名"));
    if (!cards || !intros || nameColumn < 0) { clear(); return; }
    beginResetModel();
    forget();
    m_source = &members;
    m_nameColumn = nameColumn;
    m_sourceReset = connect(&members, &DataSet::rowsReset, this, &HierarchyModel::clear);
    m_sourceGone = connect(&members, &QObject::destroyed, this, &HierarchyModel::clear);
    place(*cards, *intros);
    endResetModel();
}

void HierarchyModel::build(const TextColumn& cards, const TextColumn& names, const TextColumn& introducers)
{
    beginResetModel();
    forget();
    m_names = names;
    place(cards, introducers);
    endResetModel();
}

void HierarchyModel::place(const TextColumn& cards, const TextColumn& introducers)
{
    m_cards = cards;
    const int n = cards.size();
    m_member.reserve(n + 1);
    m_parent.reserve(n + 1);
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
        nodeOfMember[i] = int(m_parent.size());
        m_parent.append(parent);
        m_member.append(i);
    }
    link();
}

// Children lists in the order the nodes were added, and each node's row under its parent.
void HierarchyModel::link()
{
    const int n = int(m_parent.size());
    const int* parent = m_parent.constData();
    m_childStart.fill(0, n + 1);
    int* start = m_childStart.data();
    for (int i = 1; i < n; ++i) ++start[parent[i] + 1];
    for (int i = 0; i < n; ++i) start[i + 1] += start[i];
    m_children.resize(n > 0 ? n - 1 : 0);
    m_rowInParent.resize(n);
    int* children = m_children.data();
    int* row = m_rowInParent.data();
    if (n > 0) row[0] = 0;
    QVector<int> used(n, 0);
    int* next = used.data();
    for (int i = 1; i < n; ++i) {
        const int p = parent[i];
        row[i] = next[p]++;
        children[start[p] + row[i]] = i;
    }
}

QString HierarchyModel::nodeText(int node) const
{
    if (node <= 0) return QStringLiteral("所有会员");
    const int m = m_member[node];
    QString text = m_cards.at(m).toString() + QLatin1Char(':');
    if (m_source) text += m_source->row(m).value(m_nameColumn).toString();
    else text.append(m_names.at(m));
    return text;
}

QString HierarchyModel::nodeCardOf(int node) const { return node <= 0 ? QString() : m_cards.at(m_member[node]).toString(); }

int HierarchyModel::findCard(const QString& card) const
{
    QVector<int> matches;
    for (int node = 1; node < nodeCount(); ++node)
        if (m_cards.at(m_member[node]) == card) matches.append(node);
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

QModelIndex HierarchyModel::indexOfNode(int node) const
{
    if (node < 0 || node >= nodeCount()) return {};
    return createIndex(m_rowInParent[node], 0, quintptr(node));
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
    return node > 0 ? indexOfNode(m_parent[node]) : QModelIndex();
}

int HierarchyModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return 1;
    return parent.column() == 0 ? childCount(nodeOf(parent)) : 0;
}

int HierarchyModel::columnCount(const QModelIndex&) const { return 1; }

bool HierarchyModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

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
