#include "data/db.h"
#include "members/hierarchy.h"
#include "support/test_db.h"

#include <QElapsedTimer>
#include <QHash>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// The tree as the page built it before it was made on demand: every node made at once, in one
// pass over the members in card-number order. The model must hold this tree node for node.
struct RefNode {
    QString card;
    QString text;
    QVector<int> children;
};

QVector<QVector<QVariant>> memberRows(Database& db, const char* order = "[会员卡号]")
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [会员卡号],[会员姓名],[介绍人] from [会员信息] where [会员卡号]<>'0000' order by %1").arg(order), {}, nullptr, &rows);
    return rows;
}

QVector<RefNode> referenceTree(const QVector<QVector<QVariant>>& rows)
{
    QVector<RefNode> nodes{{QString(), "所有会员", {}}};
    QHash<QString, int> byCard{{QString(), 0}};
    for (const auto& r : rows) {
        const auto it = byCard.constFind(r.value(2).toString());
        if (it == byCard.constEnd()) continue;
        const QString card = r.value(0).toString();
        nodes[it.value()].children.append(int(nodes.size()));
        nodes.append({card, card + ':' + r.value(1).toString(), {}});
        if (!byCard.contains(card)) byCard.insert(card, int(nodes.size()) - 1);
    }
    return nodes;
}

// Node texts under a node, in order (all of them read).
QStringList childTexts(HierarchyModel& model, int node)
{
    model.allChildren(node);
    QStringList out;
    for (int i = 0; i < model.childCount(node); ++i) out << model.nodeText(model.childNode(node, i));
    return out;
}

int nodeOf(const HierarchyModel& model, const QString& card)
{
    for (int i = 1; i < model.nodeCount(); ++i)
        if (model.nodeCardOf(i) == card) return i;
    return -1;
}

// Every node read, from the top.
void readAll(HierarchyModel& model, int node = 0)
{
    model.allChildren(node);
    for (int i = 0; i < model.childCount(node); ++i) readAll(model, model.childNode(node, i));
}

} // namespace

TEST(Hierarchy, MembersGoUnderTheirIntroducerAndOneWhoseIntroducerSortsAfterIsLeftOut)
{
    test::TestDb t;
    Database& db = t.db();
    const char* rows[][3] = {
        {"A001", "甲", ""},
        {"A002", "乙", "A001"},
        {"A003", "丙", "A009"},  // introducer sorts after: no node yet
        {"A004", "丁", "A003"},  // its introducer was left out
        {"A005", "戊", "0000"},  // the walk-in member has no node
        {"A006", "己", "A002"},
        {"A009", "庚", ""},
        {"A010", "辛", "A001"},
    };
    for (const auto& r : rows)
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[介绍人]) values(:a,:b,:c)", {{"a", r[0]}, {"b", r[1]}, {"c", r[2]}});
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名]) values('A011','壬')");  // no introducer at all (null)

    HierarchyModel model;
    model.build(db);
    EXPECT_EQ(model.nodeCount(), 4);  // only the root's children are read at first
    EXPECT_EQ(model.nodeText(0), "所有会员");
    EXPECT_TRUE(model.nodeCardOf(0).isEmpty());
    EXPECT_EQ(childTexts(model, 0), (QStringList{"A001:甲", "A009:庚", "A011:壬"}));
    EXPECT_EQ(childTexts(model, nodeOf(model, "A001")), (QStringList{"A002:乙", "A010:辛"}));
    EXPECT_EQ(childTexts(model, nodeOf(model, "A002")), (QStringList{"A006:己"}));
    readAll(model);
    for (const char* missing : {"A003", "A004", "A005", "0000"}) EXPECT_EQ(nodeOf(model, missing), -1) << missing;
    EXPECT_EQ(model.nodeCount(), 7);
    EXPECT_FALSE(model.hasChildren(model.indexOfNode(nodeOf(model, "A006"))));
    EXPECT_TRUE(model.hasChildren(model.indexOfNode(nodeOf(model, "A002"))));

    // Built again, the tree is the file's as it is now; cleared, the root alone.
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[介绍人]) values('A012','癸','A006')");
    model.build(db);
    EXPECT_EQ(model.nodeText(model.findCard("A012")), "A012:癸");
    model.clear();
    EXPECT_EQ(model.nodeCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.canFetchMore(model.index(0, 0)));
}

TEST(Hierarchy, NodeTextSplitsAtTheFirstColon)
{
    EXPECT_EQ(nodeCard("A001:张三"), "A001");
    EXPECT_EQ(nodeName("A001:张:三"), "张:三");
    EXPECT_EQ(nodeCard("所有会员"), "所有会员");
    EXPECT_EQ(nodeName("所有会员"), "");
}

TEST(Hierarchy, OneHundredThousandMembersBuildQuickly)
{
    // Deep chains and wide fans: every member introduced by the one ten places before it.
    TextColumn cards, names, intros;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        cards.append(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        names.append(QStringLiteral("会员%1").arg(i));
        intros.append(i < 10 ? QString() : QStringLiteral("%1").arg(i - 10, 6, 10, QLatin1Char('0')));
    }
    QElapsedTimer timer;
    timer.start();
    HierarchyModel model;
    model.build(cards, names, intros);
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(model.nodeCount(), n + 1);
    EXPECT_EQ(model.childCount(0), 10);
    EXPECT_EQ(model.childCount(model.findCard("099989")), 1);
    EXPECT_EQ(model.nodeText(model.childNode(model.findCard("099979"), 0)), "099989:会员99989");
    EXPECT_LT(ms, 500) << "building took " << ms << " ms";
}

namespace {

// The model's subtree under `index` against today's nodes under `node`, node for node.
void expectSameSubtree(HierarchyModel& model, const QModelIndex& index, const QVector<RefNode>& nodes, int node, int* seen)
{
    ++*seen;
    // Asked as a view asks before it draws the expander, ahead of reading the children.
    ASSERT_EQ(model.hasChildren(index), !nodes[node].children.isEmpty()) << nodes[node].text.toStdString();
    // Read as a view reads it: a chunk at a time while more can be fetched.
    while (model.canFetchMore(index)) model.fetchMore(index);
    ASSERT_EQ(model.data(index, Qt::DisplayRole).toString(), nodes[node].text);
    ASSERT_EQ(model.data(index, Qt::UserRole).toString(), nodes[node].card);
    ASSERT_EQ(model.rowCount(index), nodes[node].children.size()) << nodes[node].text.toStdString();
    for (int r = 0; r < nodes[node].children.size(); ++r) {
        const QModelIndex child = model.index(r, 0, index);
        ASSERT_EQ(model.parent(child), index);
        expectSameSubtree(model, child, nodes, nodes[node].children[r], seen);
    }
}

} // namespace

TEST(Hierarchy, TheTreeModelHoldsTheSameTreeNodeForNode)
{
    test::TestDb t;
    Database& db = t.db();
    // Edge cases first: a repeated card (the first one takes the children), a member introducing
    // himself, introducers that sort after, "0000", names with ":", empty and null introducers.
    const char* rows[][3] = {
        {"B001", "甲:一", ""},  {"B002", "乙", "B001"}, {"B002", "乙二", "B001"}, {"B003", "丙", "B002"},
        {"B004", "丁", "B004"}, {"B005", "戊", "B009"}, {"B006", "己", "0000"},   {"B009", "庚", ""},
        {"B010", "辛", "B005"}, {"B011", "", "B003"},
    };
    for (const auto& r : rows)
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[介绍人]) values(:a,:b,:c)", {{"a", r[0]}, {"b", r[1]}, {"c", r[2]}});
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名]) values('B012','壬')");
    // Then a random shop: chains, fans, forward references, cards inserted out of order.
    Transaction tx(db);
    quint32 seed = 7;
    auto rnd = [&seed](int n) { seed = seed * 1103515245u + 12345u; return int((seed >> 8) % quint32(n)); };
    for (int i = 0; i < 3000; ++i) {
        const QString card = QStringLiteral("C%1").arg((i * 977) % 3000, 4, 10, QLatin1Char('0'));
        const int kind = rnd(4);
        const QVariant intro = kind == 0 ? QVariant() : kind == 1 ? QVariant(QString()) : QVariant(QStringLiteral("C%1").arg(rnd(3000), 4, 10, QLatin1Char('0')));
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[介绍人]) values(:a,:b,:c)", {{"a", card}, {"b", QStringLiteral("会员%1").arg(i)}, {"c", intro}});
    }
    tx.commit();
    const QVector<RefNode> today = referenceTree(memberRows(db));

    for (const bool findFirst : {false, true}) {
        SCOPED_TRACE(findFirst ? "found before it is walked" : "walked");
        HierarchyModel model;
        model.build(db);
        if (findFirst) {
            // Finding reads only the nodes on the way; the walk then reads the rest around them.
            EXPECT_EQ(model.nodeText(model.findCard(today.last().card)), today.last().text);
            EXPECT_LT(model.nodeCount(), today.size());
        }
        ASSERT_EQ(model.rowCount(), 1);
        int seen = 0;
        expectSameSubtree(model, model.index(0, 0), today, 0, &seen);
        EXPECT_EQ(seen, today.size());
        EXPECT_EQ(model.nodeCount(), today.size());

        // Finding: the first node going down from the top; a card without a node gives none.
        EXPECT_EQ(model.nodeText(model.findCard("B002")), "B002:乙");
        EXPECT_EQ(model.nodeText(model.findCard("B003")), "B003:丙");
        for (const char* none : {"B004", "B005", "B010", "0000", "", "X"}) EXPECT_EQ(model.findCard(none), -1) << none;
        const int deep = model.findCard("B011");
        ASSERT_GT(deep, 0);
        QStringList path;
        for (int n = deep; n >= 0; n = model.parentNode(n)) path.prepend(model.nodeText(n));
        EXPECT_EQ(path, (QStringList{"所有会员", "B001:甲:一", "B002:乙", "B003:丙", "B011:"}));
        EXPECT_EQ(model.indexOfNode(deep).data().toString(), "B011:");
    }
    // A list in another order (as another collation would sort it): the same walk over it.
    const auto shuffled = memberRows(db, "rowid desc");
    TextColumn cards, names, intros;
    for (const auto& r : shuffled) {
        cards.append(r.value(0).toString());
        names.append(r.value(1).toString());
        intros.append(r.value(2).toString());
    }
    HierarchyModel unsorted;
    unsorted.build(cards, names, intros);
    const QVector<RefNode> walked = referenceTree(shuffled);
    int seen = 0;
    expectSameSubtree(unsorted, unsorted.index(0, 0), walked, 0, &seen);
    EXPECT_EQ(seen, walked.size());
    EXPECT_EQ(unsorted.nodeCount(), walked.size());

    HierarchyModel empty;
    EXPECT_EQ(empty.rowCount(), 1);
    EXPECT_EQ(empty.rowCount(empty.index(0, 0)), 0);
    EXPECT_EQ(empty.index(0, 0).data().toString(), "所有会员");
}
