#include "data/db.h"
#include "members/hierarchy.h"
#include "support/test_db.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {
// Node texts under a node, in order.
QStringList childTexts(const QVector<HierarchyNode>& nodes, int index)
{
    QStringList out;
    for (int c : nodes[index].children) out << nodes[c].text;
    return out;
}
int nodeOf(const QVector<HierarchyNode>& nodes, const QString& card)
{
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes[i].card == card) return i;
    return -1;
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

    const auto nodes = buildHierarchy(hierarchyMembers(db));
    EXPECT_EQ(nodes[0].text, "所有会员");
    EXPECT_TRUE(nodes[0].card.isEmpty());
    EXPECT_EQ(childTexts(nodes, 0), (QStringList{"A001:甲", "A009:庚", "A011:壬"}));
    EXPECT_EQ(childTexts(nodes, nodeOf(nodes, "A001")), (QStringList{"A002:乙", "A010:辛"}));
    EXPECT_EQ(childTexts(nodes, nodeOf(nodes, "A002")), (QStringList{"A006:己"}));
    for (const char* missing : {"A003", "A004", "A005", "0000"}) EXPECT_EQ(nodeOf(nodes, missing), -1) << missing;
    EXPECT_EQ(nodes.size(), 7);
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
    QVector<HierarchyMember> members;
    const int n = 100000;
    members.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString card = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString intro = i < 10 ? QString() : QStringLiteral("%1").arg(i - 10, 6, 10, QLatin1Char('0'));
        members.append({card, QStringLiteral("会员%1").arg(i), intro});
    }
    QElapsedTimer timer;
    timer.start();
    const auto nodes = buildHierarchy(members);
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(nodes.size(), n + 1);
    EXPECT_EQ(nodes[0].children.size(), 10);
    EXPECT_EQ(nodes[nodeOf(nodes, "099989")].children.size(), 1);
    EXPECT_LT(ms, 2000) << "building took " << ms << " ms";
}
