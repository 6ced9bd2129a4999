/*
 * Checks the statistics that are rebuilt into database tables, the reports printed from such data
 * and the Excel export. A test writes bills, item lines, commissions or members through the Stats
 * fixture, runs a rebuild for one day and reads the result table back with rows(). Two tests on
 * random data compare the rebuilt tables with those of the stepwise functions, which work out the
 * same figures row by row; both write to the same table, so the first result has to be dumped
 * before the second build starts. The report and export tests open a DataSet on the tables and
 * check the texts and cells made from it.
 */
#include "reports/statistics.h"
#include "reports/statistics_reports.h"
#include "reports/xlsx_export.h"

#include "data/dataset.h"
#include "data/values.h"
#include "support/test_db.h"
#include "reports/xlsx_read.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <random>

using namespace qv;
using qv::stats::Period;

namespace {

const QDate kDay(2026, 12, 20);
// First and last day are the same. The tests expect a bill at 23:59:59 of that day to count and
// one at 00:00:00 of the next day not to.
const Period kToday{kDay, kDay};

// GoogleTest constructs the fixture anew for each test, so a test has its own TestDb member and
// cleans up only the rows it doesn't want to find there.
struct Stats : ::testing::Test {
    test::TestDb t;
    // Must stay below t: members are initialised in the order they are declared, and this
    // reference is taken from t.
    Database& db = t.db();

    // born is a QVariant so that a test can pass a null or an empty text as well as a date. The
    // name is 会员 plus the card number, unlike the 客 that bill() writes, which tells the two
    // sources of a name apart.
    void member(const QString& card, const QString& level, const QVariant& born, const QString& mode = QStringLiteral("打折"),
                const QString& joined = QStringLiteral("2025-03-04 00:00:00"), int points = 0, const QString& job = {})
    {
        db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[出生日期],[优惠方式],[加入日期],[会员积分],[单位职业]) "
                               "values(:k,:n,:l,:b,:m,:j,:p,:o)"),
                {{"k", card}, {"n", QStringLiteral("会员") + card}, {"l", level}, {"b", born}, {"m", mode}, {"j", joined}, {"p", points}, {"o", job}});
    }
    // The level is stored with the bill and may differ from the one in the member record; the
    // ranking tests depend on that difference.
    void bill(const QString& no, const QString& card, const QString& level, const QString& time, double amount,
              const QString& kind = QStringLiteral("现金"), const QString& state = QStringLiteral("已结帐"))
    {
        db.exec(QStringLiteral("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额],[收款方式],[结帐状态]) "
                               "values(:b,:k,:n,:l,:t,:a,:p,:s)"),
                {{"b", no}, {"k", card}, {"n", QStringLiteral("客") + card}, {"l", level}, {"t", time}, {"a", amount}, {"p", kind}, {"s", state}});
    }
    // All lines share the bill number B, as the goods summary is grouped by item code and not by
    // bill.
    void line(const QString& code, const QString& time, double price, double qty, double rate, double amount,
              const QString& name = QStringLiteral("洗发"), const QString& category = QStringLiteral("服务"))
    {
        db.exec(QStringLiteral("insert into [消费商品] ([消费编号],[消费日期],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别]) "
                               "values('B',:t,:c,:n,:p,:q,:r,:a,:g)"),
                {{"t", time}, {"c", code}, {"n", name}, {"p", price}, {"q", qty}, {"r", rate}, {"a", amount}, {"g", category}});
    }
    // mode decides what share means: with 1 it is a percentage of price × quantity, with 2 an
    // amount paid for each unit, whatever the price.
    void commission(const QString& employee, const QString& date, double share, double qty, double price, int mode)
    {
        db.exec(QStringLiteral("insert into [员工提成] ([员工姓名],[提成比例],[日期],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别]) "
                               "values(:e,:s,:d,'8001','张三',:q,:p,:m)"),
                {{"e", employee}, {"s", share}, {"d", date}, {"q", qty}, {"p", price}, {"m", mode}});
    }
    // An SQL statement that finds nothing gives an empty vector, so a test checks the size with
    // ASSERT_EQ before it indexes rows whose number is in question.
    QVector<QVector<QVariant>> rows(const QString& sql)
    {
        QVector<QVector<QVariant>> r;
        db.query(sql, {}, nullptr, &r);
        return r;
    }
};

} // namespace

TEST_F(Stats, BirthYearsCountMembersWithoutABirthDateUnder未填InAscendingOrder)
{
    db.exec("delete from [会员信息]");  // without the walk-in card's fixed row
    member("1", "金卡", "1990-05-01 00:00:00");
    member("2", "金卡", QVariant());
    member("3", "银卡", "1985-01-01 00:00:00");
    member("4", "银卡", "1990-12-31 00:00:00");
    member("5", "银卡", QString());
    db.exec("insert into [出生日期统计] values('1800',9)");  // a previous run's row
    const auto counts = stats::memberCounts(db, stats::MemberGrouping::BirthYear);
    const QVector<QPair<QString, int>> want{{"1985", 1}, {"1990", 2}, {"未填", 2}};
    // Compared without sorting, since the order is part of the result: years ascending, then 未填.
    // The two 1990 birthdays in May and December fall together, and the null and the empty birth
    // date make up the 2 at the end.
    EXPECT_EQ(counts, want);
    // Three groups and three rows: the 1800 row has been cleared and not added to.
    EXPECT_EQ(rows("select count(*) from [出生日期统计]")[0][0].toInt(), 3);
}

TEST_F(Stats, MemberCountsGroupEveryMemberByLevelModeAndOccupation)
{
    db.exec("delete from [会员信息]");
    member("1", "金卡", {}, "打折", "2025-01-01 00:00:00", 0, "教师");
    member("2", "金卡", {}, "积分", "2025-01-01 00:00:00", 0, "教师");
    member("3", "银卡", {}, "积分", "2025-01-01 00:00:00", 0, "医生");
    // The order of these groups is left open, so both sides are compared sorted. The expected
    // lists must be written in QString's order, by code unit: 金卡 before 银卡, 医生 before 教师.
    const auto sorted = [](QVector<QPair<QString, int>> v) { std::sort(v.begin(), v.end()); return v; };
    EXPECT_EQ(sorted(stats::memberCounts(db, stats::MemberGrouping::Level)), (QVector<QPair<QString, int>>{{"金卡", 2}, {"银卡", 1}}));
    EXPECT_EQ(sorted(stats::memberCounts(db, stats::MemberGrouping::DiscountMode)), (QVector<QPair<QString, int>>{{"打折", 1}, {"积分", 2}}));
    EXPECT_EQ(sorted(stats::memberCounts(db, stats::MemberGrouping::Occupation)), (QVector<QPair<QString, int>>{{"医生", 1}, {"教师", 2}}));
}

TEST_F(Stats, RankingSumsEveryBillOfACardIntoOneRowWithTheFirstBillsLevel)
{
    member("8001", "金卡", {}, "打折", "2025-03-04 00:00:00", 120);
    bill("B1", "8001", "银卡", "2026-12-20 09:00:00", 30.10);
    bill("B2", "8001", "金卡", "2026-12-20 18:00:00", 20.20, "计次");
    bill("B3", "8002", "普通", "2026-12-20 23:59:59", 99, "现金", "挂单");  // no member record
    bill("B4", "8001", "金卡", "2026-12-21 00:00:00", 1000);                // next day
    bill("B5", "8001", "金卡", "2026-12-19 23:59:59", 1000);                // day before
    // A row from an earlier run, which the rebuild has to remove; the size of 2 below would be 3
    // with it.
    db.exec("insert into [会员消费排行] ([会员卡号],[消费次数],[消费总额]) values('old',1,1)");
    stats::rebuildRanking(db, kToday);
    // Sorted by total, so 8002 with 99 comes before 8001 with 50.30. The held bill (挂单) of 8002
    // and the 计次 bill of 8001 are both counted.
    const auto r = rows("select [会员卡号],[会员姓名],[加入日期],[优惠方式],[会员卡等级],[会员积分],[消费次数],[消费总额] "
                        "from [会员消费排行] order by [消费总额] desc");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0][0].toString(), "8002");
    EXPECT_EQ(r[0][6].toInt(), 1);
    // Without a member record the join date is null, the discount mode an empty text and the
    // points 0.
    EXPECT_TRUE(r[0][2].isNull());
    EXPECT_EQ(r[0][3].toString(), "");
    EXPECT_EQ(r[0][5].toInt(), 0);
    EXPECT_EQ(r[1][0].toString(), "8001");
    // The name comes from the bill; the member record would give 会员8001.
    EXPECT_EQ(r[1][1].toString(), "客8001");
    EXPECT_EQ(r[1][2].toString(), "2025-03-04 00:00:00");
    EXPECT_EQ(r[1][3].toString(), "打折");
    // The level of the 09:00 bill, although both the later bill and the member record say 金卡.
    EXPECT_EQ(r[1][4].toString(), "银卡");
    EXPECT_EQ(r[1][5].toInt(), 120);
    EXPECT_EQ(r[1][6].toInt(), 2);
    EXPECT_DOUBLE_EQ(r[1][7].toDouble(), 30.10 + 20.20);
}

TEST_F(Stats, RankingOfMoreCardsThanOneInsertStatementTakesKeepsEveryCard)
{
    // One transaction around the 300 inserts spares a commit for each of them.
    db.begin();
    for (int i = 0; i < 300; ++i) bill(QStringLiteral("B%1").arg(i), QStringLiteral("C%1").arg(i), "金卡", "2026-12-20 12:00:00", i + 1);
    db.commit();
    stats::rebuildRanking(db, kToday);
    const auto r = rows("select count(*),sum([消费总额]),count(distinct [会员卡号]),min([会员卡号]) from [会员消费排行]");
    EXPECT_EQ(r[0][0].toInt(), 300);
    // The amounts are 1 to 300, so the total is 45150. Together with the two counts it shows that
    // no card was lost, doubled or given another amount where one insert statement ends and the
    // next begins.
    EXPECT_DOUBLE_EQ(r[0][1].toDouble(), 300 * 301 / 2);
    EXPECT_EQ(r[0][2].toInt(), 300);
}

// ---- the rebuilds against a step-by-step build: the period's rows read one by one as the database
// returns them, every sum and rounding done in memory as each row is met.

namespace {

// Every row of a table with each value's kind, doubles to the last bit, sorted.
QStringList dump(Database& db, const QString& table)
{
    // Seventeen significant digits identify a double exactly, so two sums that differ only in
    // their last bit give different texts. Sorting the rows makes the result independent of the
    // order in which they were inserted.
    QStringList out;
    Cursor c(db, QStringLiteral("select * from [%1]").arg(table));
    while (c.next()) {
        QString row;
        for (int i = 0; i < c.columnCount(); ++i) {
            const QVariant v = c.value(i);
            // Null is tested before the type, which keeps it apart from an empty text: the one
            // gives null|, the other t:|.
            if (c.isNull(i)) row += QStringLiteral("null|");
            else if (v.typeId() == QMetaType::Double) row += QStringLiteral("f:%1|").arg(QString::number(v.toDouble(), 'g', 17));
            else if (v.typeId() == QMetaType::QString) row += QStringLiteral("t:%1|").arg(v.toString());
            else row += QStringLiteral("i:%1|").arg(v.toLongLong());
        }
        out << row;
    }
    out.sort();
    return out;
}

// The bills in the order of the date index, as the statement under test reads them.
void stepwiseRanking(Database& db, const Period& p)
{
    // Name and level are those of the bill that created the entry; later bills of the card change
    // count and total only.
    struct Entry {
        QString card, name, level;
        int count = 0;
        double total = 0;
    };
    QVector<QVector<QVariant>> bills;
    db.query("select [会员卡号],[会员姓名],[会员卡等级],[消费金额] from [会员消费] where [消费日期]>=:a and [消费日期]<=:b order by [消费日期]",
             p.dateTimeParams("a", "b"), nullptr, &bills);
    QVector<Entry> entries;
    for (const auto& b : bills) {
        // toString() turns a null card into an empty text, so bills without a card share one
        // entry. A linear search is enough for the few cards here and keeps the entries in the
        // order they were first met.
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.card == b[0].toString(); });
        if (it != entries.end()) {
            ++it->count;
            it->total += b[3].toDouble();
        } else {
            entries.append({b[0].toString(), b[1].toString(), b[2].toString(), 1, b[3].toDouble()});
        }
    }
    db.exec("delete from [会员消费排行]");
    for (const Entry& e : entries) {
        QVector<QVector<QVariant>> m;
        db.query("select [加入日期],[优惠方式],[会员积分] from [会员信息] where [会员卡号]=:k", {{"k", e.card}}, nullptr, &m);
        // Stays invalid if there is no member record or its text is no date; both cases are then
        // stored as null.
        const QDate joined = m.isEmpty() ? QDate() : dateOf(m[0][0]);
        // The values go in by position, so their order must follow the columns of the table.
        db.exec("insert into [会员消费排行] values(:k,:n,:j,:m,:l,:p,:c,:t)",
                {{"k", e.card}, {"n", e.name}, {"j", joined.isValid() ? QVariant(dbDate(joined)) : QVariant()},
                 {"m", m.isEmpty() ? QString() : m[0][1].toString()}, {"l", e.level}, {"p", m.isEmpty() ? 0 : m[0][2].toInt()},
                 {"c", e.count}, {"t", e.total}});
    }
}

void stepwiseGoods(Database& db, const Period& p)
{
    QVector<QVector<QVariant>> lines;
    db.query("select [商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别] from [消费商品] where [消费日期]>=:a and [消费日期]<=:b order by [消费日期]",
             p.dateTimeParams("a", "b"), nullptr, &lines);
    db.exec("delete from [商品消费汇总]");
    for (const auto& l : lines) {
        // The running totals are kept in the table itself: each line reads back what the lines
        // before it wrote.
        QVector<QVector<QVariant>> row;
        db.query("select [消费数量],[合计金额] from [商品消费汇总] where [商品编号]=:c", {{"c", l[0]}}, nullptr, &row);
        // The first line of an item sets name, category and a price of list price × rate. For 0.25
        // at 0.5 that is 0.125, rounded to 0.12; the line's own amount is not used for the price.
        if (row.isEmpty()) {
            db.exec("insert into [商品消费汇总] values(:c,:n,:p,:q,:a,:g)",
                    {{"c", l[0]}, {"n", l[1].toString()}, {"p", roundCent(l[2].toDouble() * l[4].toDouble())}, {"q", l[3].toDouble()},
                     {"a", l[5].toDouble()}, {"g", l[6].toString()}});
        } else {
            // From the second line on the price is the average paid. Lines of 2 for 20.00 and 1
            // for 9.00 give 29 / 3 = 9.67. If returns bring the quantity to 0 there is nothing to
            // divide by, and the amount takes the place of the price.
            const double q = row[0][0].toDouble() + l[3].toDouble(), a = row[0][1].toDouble() + l[5].toDouble();
            db.exec("update [商品消费汇总] set [消费数量]=:q,[合计金额]=:a,[单价]=:p where [商品编号]=:c",
                    {{"q", q}, {"a", a}, {"p", q != 0 ? roundCent(a / q) : a}, {"c", l[0]}});
        }
    }
}

void stepwiseCommissions(Database& db, const Period& p)
{
    QVector<QVector<QVariant>> items;
    db.query("select [员工姓名],[提成比例],[数量],[消费金额],[提成类别] from [员工提成] where [日期]>=:a and [日期]<=:b order by [日期]", p.dateParams("a", "b"),
             nullptr, &items);
    db.exec("delete from [员工提成汇总]");
    for (const auto& i : items) {
        // Each commission is rounded before it is added: 33.33 × 1 × 10 / 100 = 3.333 becomes
        // 3.33. The sum is rounded again after each addition, so rounding once at the end could
        // give another cent.
        const double c = i[4].toInt() == 1 ? roundCent(i[3].toDouble() * i[2].toDouble() * i[1].toDouble() / 100)
                                           : roundCent(i[2].toDouble() * i[1].toDouble());
        // An invalid QVariant means the employee has no row yet. That decides between insert and
        // update below.
        const QVariant old = db.scalar("select [提成金额] from [员工提成汇总] where [员工姓名]=:e", {{"e", i[0]}});
        if (!old.isValid()) db.exec("insert into [员工提成汇总] values(:e,:c)", {{"e", i[0].toString()}, {"c", c}});
        else db.exec("update [员工提成汇总] set [提成金额]=:c where [员工姓名]=:e", {{"e", i[0]}, {"c", roundCent(old.toDouble() + c)}});
    }
}

// Amounts of whole cents, a third of them ending in 5 tenths of a cent once multiplied or averaged.
double cents(std::mt19937& rng, int most) { return std::uniform_int_distribution<int>(-most / 20, most)(rng) / 100.0; }

} // namespace

// A shop's day in the wrong order: bills stored out of time order, several of one card in the same
// second, amounts whose sum depends on the order they are added in, cards without a member record.
TEST_F(Stats, RankingEqualsTheStepByStepBuildOnAShuffledDay)
{
    // A fixed seed gives the same day on each run with the same standard library, so a difference
    // can be reproduced.
    std::mt19937 rng(20261220);
    db.begin();
    for (int m = 0; m < 40; ++m)
        member(QStringLiteral("C%1").arg(m), "金卡", {}, m % 3 ? "打折" : "积分", QStringLiteral("2025-0%1-1%2 00:00:00").arg(1 + m % 9).arg(m % 10), m * 7);
    for (int b = 0; b < 600; ++b) {
        const int card = std::uniform_int_distribution<int>(0, 49)(rng);  // C40..C49 have no member record
        const int second = std::uniform_int_distribution<int>(0, 120)(rng);
        // Spreads 0 to 120 over 08:00:00 to 10:00:00, two seconds to a minute: 75 becomes
        // 09:07:01. With 600 bills on 121 possible times, many share a second, so the choice of
        // the first bill among equals is tested too.
        const QString time = QStringLiteral("2026-12-20 %1:%2:%3").arg(8 + second / 60, 2, 10, QLatin1Char('0')).arg(second % 60 / 2, 2, 10, QLatin1Char('0')).arg(second % 2, 2, 10, QLatin1Char('0'));
        // The name is different for each bill and so shows which one an entry was started from.
        // Amounts run from −50.00 to 1000.00, and each seventh is 0.1, 0.2 or 0.3 instead, values
        // that have no exact double.
        db.exec("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额]) values(:b,:k,:n,:l,:t,:a)",
                {{"b", QString::number(b)}, {"k", QStringLiteral("C%1").arg(card)}, {"n", QStringLiteral("名%1").arg(b)},
                 {"l", QStringLiteral("等级%1").arg(b % 4)}, {"t", time}, {"a", b % 7 ? cents(rng, 100000) : 0.1 * (1 + b % 3)}});
    }
    bill("X1", "C1", "银卡", "2026-12-21 00:00:00", 5);  // outside the day
    db.commit();
    stats::rebuildRanking(db, kToday);
    // Has to be read before stepwiseRanking() empties and refills the same table.
    const QStringList rebuilt = dump(db, "会员消费排行");
    stepwiseRanking(db, kToday);
    // All cards from C0 to C49 must appear, which also rules out that two empty tables are found
    // equal.
    EXPECT_EQ(rebuilt.size(), 50);
    EXPECT_EQ(rebuilt, dump(db, "会员消费排行"));
}

TEST_F(Stats, RankingAddsTheBillsInTimeOrderAndTakesTheFirstOfTheSameSecond)
{
    member("8001", "金卡", {}, "打折", "2025-03-04 00:00:00", 5);
    // Stored newest first: in time order the sum is (0.1 + 0.2) + 0.3, not (0.3 + 0.2) + 0.1.
    db.exec("insert into [会员消费] ([会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额]) values"
            "('8001','丙','金卡','2026-12-20 12:00:00',0.3),('8001','乙','银卡','2026-12-20 11:00:00',0.2),"
            "('8001','甲','铜卡','2026-12-20 10:00:00',0.1),('8001','丁','普通','2026-12-20 10:00:00',0),"
            "(null,null,null,'2026-12-20 10:00:00',1.5)");
    // 甲 and 丁 both have 10:00:00. 甲 was stored first and is expected to give the name and level.
    stats::rebuildRanking(db, kToday);
    const auto r = rows("select [会员卡号],[会员姓名],[会员卡等级],[消费次数],[消费总额],[优惠方式],[会员积分] from [会员消费排行] order by [会员卡号]");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0][0].toString(), "");  // a bill without a card: an empty card, name and level
    EXPECT_EQ(r[0][1].toString(), "");
    // The bill's name was null in the database; the ranking stores an empty text in its place.
    EXPECT_FALSE(r[0][1].isNull());
    EXPECT_EQ(r[0][5].toString(), "");
    EXPECT_EQ(r[0][6].toInt(), 0);
    EXPECT_EQ(r[1][1].toString(), "甲");
    EXPECT_EQ(r[1][2].toString(), "铜卡");
    EXPECT_EQ(r[1][3].toInt(), 4);
    // Compared with EXPECT_EQ because the last bit matters: EXPECT_DOUBLE_EQ accepts a distance of
    // four units in the last place and would let either order of adding pass.
    EXPECT_EQ(r[1][4].toDouble(), (0.1 + 0.2) + 0.3 + 0);
    // Confirms that the two orders do give different doubles for these amounts; otherwise the line
    // above would prove nothing about the order.
    EXPECT_NE(r[1][4].toDouble(), (0.3 + 0.2) + 0.1);
}

TEST_F(Stats, RankingShowsTheJoinDateAsADateOrNothing)
{
    db.exec("insert into [会员信息] ([会员卡号],[加入日期]) values('A','2025-03-04 00:00:00'),('B','2025-03-04 18:30:00'),('C',''),"
            "('D','2025-13-01 00:00:0'),('E',null),('F','2025-03-04')");
    // The ranking starts from the bills, so a member without one would not show up in it.
    for (const char* card : {"A", "B", "C", "D", "E", "F"}) bill(card, card, "金卡", "2026-12-20 09:00:00", 1);
    stats::rebuildRanking(db, kToday);
    const auto r = rows("select [会员卡号],[加入日期] from [会员消费排行] order by [会员卡号]");
    ASSERT_EQ(r.size(), 6);
    // B loses its time of day and F, a bare date, gains midnight. The empty text, month 13 and
    // null all end as null.
    const QVariantList want{"2025-03-04 00:00:00", "2025-03-04 00:00:00", QVariant(), QVariant(), QVariant(), "2025-03-04 00:00:00"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r[i][1], want[i]) << r[i][0].toString().toStdString();
}

// Lines of many items over a day, stored out of time order, with prices, rates and amounts whose
// products and averages fall on half cents.
TEST_F(Stats, GoodsSummaryAndCommissionsEqualTheStepByStepBuildWithHalfCents)
{
    std::mt19937 rng(8);
    const double rates[] = {1, 0.5, 0.85, 0.95, 0.3};
    db.begin();
    for (int n = 0; n < 500; ++n) {
        const int item = std::uniform_int_distribution<int>(0, 24)(rng);
        // Price and rate both follow n % 5: multiples of 5 cost 0.25, 0.35 or 0.45 at rate 1, the
        // others −1.50 to 30.00 at one of the lower rates. An odd number of cents at 0.5 ends on a
        // half cent, as in 0.03 × 0.5 = 0.015.
        const double price = n % 5 ? cents(rng, 3000) : 0.25 + 0.1 * (n % 3), rate = rates[n % 5];
        // From −1 to 3, with an extra half on each eleventh line. Returns and zero quantities let
        // an item's running quantity pass through 0, where no average can be formed.
        const double qty = std::uniform_int_distribution<int>(-1, 3)(rng) + (n % 11 == 0 ? 0.5 : 0);
        // The hours count down from 23 to 0 as n grows, against the order of storing; after 24
        // lines they repeat, which makes lines of equal time.
        const QString time = QStringLiteral("2026-12-20 %1:00:00").arg(23 - n % 24, 2, 10, QLatin1Char('0'));
        // Each ninth amount has nothing to do with price, quantity and rate, so a price averaged
        // from the amounts can be told from one worked out from the list price.
        line(QStringLiteral("P%1").arg(item), time, price, qty, rate, n % 9 ? roundCent(price * qty * rate) : cents(rng, 100),
             QStringLiteral("品%1").arg(n), QStringLiteral("类%1").arg(n % 3));
        // Odd n pays 50 per unit (mode 2), even n 12.5 percent of price × quantity (mode 1), so
        // the employees get both kinds mixed.
        commission(QStringLiteral("员工%1").arg(item % 5), "2026-12-20 00:00:00", n % 2 ? 50 : 12.5, qty, price, 1 + n % 2);
    }
    db.commit();
    stats::rebuildGoodsSummary(db, kToday);
    stats::rebuildCommissionSummary(db, kToday);
    // Both tables are read here because the stepwise builds below delete their rows.
    const QStringList goods = dump(db, "商品消费汇总"), commissions = dump(db, "员工提成汇总");
    stepwiseGoods(db, kToday);
    stepwiseCommissions(db, kToday);
    EXPECT_EQ(goods.size(), 25);
    EXPECT_EQ(goods, dump(db, "商品消费汇总"));
    EXPECT_EQ(commissions.size(), 5);
    EXPECT_EQ(commissions, dump(db, "员工提成汇总"));
}

struct SummaryCase {
    const char* what;
    struct Line {
        double price, qty, rate, amount;
    };
    std::vector<Line> lines;
    // Expected after all lines have been added, with the price in whole cents.
    double qty, amount, price;
};

// Stats brings the database and ::testing::Test, the interface brings GetParam(); TEST_P needs
// both.
class GoodsSummary : public Stats, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(GoodsSummary, SumsQuantityAndAmountAndAveragesThePricePaid)
{
    const SummaryCase& c = GetParam();
    // Each line gets its own minute, so the rebuild meets the lines in the order of the list. The
    // first one matters, as its price stands alone until a second line follows.
    int minute = 0;
    for (const auto& l : c.lines)
        line("P1", QStringLiteral("2026-12-20 10:%1:00").arg(minute++, 2, 10, QLatin1Char('0')), l.price, l.qty, l.rate, l.amount);
    stats::rebuildGoodsSummary(db, kToday);
    const auto r = rows("select [商品编号],[消费数量],[合计金额],[单价] from [商品消费汇总]");
    ASSERT_EQ(r.size(), 1);
    EXPECT_DOUBLE_EQ(r[0][1].toDouble(), c.qty);
    // The amount is a plain sum of doubles and gets a tolerance; the price has been rounded to the
    // cent.
    EXPECT_NEAR(r[0][2].toDouble(), c.amount, 1e-9);
    EXPECT_DOUBLE_EQ(r[0][3].toDouble(), c.price);
}

// A test name may hold only letters, digits and underscores, hence the index, counted from 0, in
// place of the describing text. In the last case 0.05 / 2 = 0.025 goes to 0.02, where rounding
// half up would give 0.03.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodsSummary,
    ::testing::Values(SummaryCase{"two lines 2 for 20.00 and 1 for 9.00", {{10, 2, 1, 20}, {9, 1, 1, 9}}, 3, 29, 9.67},
                      SummaryCase{"one line at 0.85 of 10.00", {{10, 3, 0.85, 25.5}}, 3, 25.5, 8.5},
                      SummaryCase{"a count use lowers the average", {{10, 2, 1, 20}, {0, 2, 1, 0}}, 4, 20, 5},
                      SummaryCase{"a return lowers both totals", {{10, 3, 1, 30}, {10, -1, 1, -10}}, 2, 20, 10},
                      SummaryCase{"everything returned: the amount is the price", {{10, 1, 1, 10}, {10, -1, 1, -10}}, 0, 0, 0},
                      SummaryCase{"a half cent of price × rate goes to the even cent", {{0.25, 1, 0.5, 0.13}}, 1, 0.13, 0.12},
                      SummaryCase{"a half cent of the average goes to the even cent", {{0.03, 1, 1, 0.03}, {0.02, 1, 1, 0.02}}, 2, 0.05, 0.02}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Stats, GoodsSummaryKeepsTheFirstLinesNameAndCategoryAndOnlyThePeriod)
{
    // Midnight is the first moment of the period and belongs to it; the P2 line at the next
    // midnight does not, so P1 is the only row left.
    line("P1", "2026-12-20 00:00:00", 10, 1, 1, 10, "洗发", "服务");
    line("P1", "2026-12-20 12:00:00", 10, 1, 1, 10, "洗发水", "商品");
    line("P2", "2026-12-21 00:00:00", 5, 1, 1, 5);
    db.exec("insert into [商品消费汇总] ([商品编号]) values('old')");
    stats::rebuildGoodsSummary(db, kToday);
    const auto r = rows("select [商品编号],[商品名称],[所属类别],[消费数量] from [商品消费汇总]");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][1].toString(), "洗发");
    EXPECT_EQ(r[0][2].toString(), "服务");
    EXPECT_EQ(r[0][3].toDouble(), 2);
}

TEST_F(Stats, CommissionsByPercentageAndByAmountRoundedAtEachStep)
{
    commission("小李", "2026-12-20 00:00:00", 10, 2, 50, 1);     // 50 × 2 × 10 % = 10.00
    commission("小王", "2026-12-20 00:00:00", 5, 3, 40, 2);      // 3 × 5 = 15.00
    commission("小张", "2026-12-20 00:00:00", 10, 1, 33.33, 1);  // 3.333 → 3.33
    commission("小张", "2026-12-20 00:00:00", 0.5, 2, 8, 2);     // + 1.00 → 4.33
    commission("小张", "2026-12-21 00:00:00", 10, 1, 100, 1);    // another day
    stats::rebuildCommissionSummary(db, kToday);
    // The names sort by code point, which puts 小张 first, then 小李 and 小王.
    const auto sum = rows("select [员工姓名],[提成金额] from [员工提成汇总] order by [员工姓名]");
    ASSERT_EQ(sum.size(), 3);
    EXPECT_EQ(sum[0][0].toString(), "小张");
    EXPECT_DOUBLE_EQ(sum[0][1].toDouble(), 4.33);
    EXPECT_EQ(sum[1][0].toString(), "小李");
    EXPECT_DOUBLE_EQ(sum[1][1].toDouble(), 10.00);
    EXPECT_DOUBLE_EQ(sum[2][1].toDouble(), 15.00);

    stats::rebuildCommissionItems(db, "小王", kToday);
    auto items = rows("select [提成类型],[消费总额],[提成比例],[提成金额],[日期] from [员工提成明细]");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0][0].toString(), "按金额提成");
    // Price × quantity, 40 × 3, is shown for a commission by amount too, though the 15.00 does not
    // depend on it. The percentage is 0, since the 5 stored as share is money per unit.
    EXPECT_DOUBLE_EQ(items[0][1].toDouble(), 120);
    EXPECT_DOUBLE_EQ(items[0][2].toDouble(), 0);
    EXPECT_DOUBLE_EQ(items[0][3].toDouble(), 15);
    // Replaces the items of 小王; if they stayed, there would be 3 rows.
    stats::rebuildCommissionItems(db, "小张", kToday);
    items = rows("select [提成类型],[消费总额],[提成比例],[提成金额] from [员工提成明细] order by [提成金额]");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0][0].toString(), "按金额提成");
    EXPECT_DOUBLE_EQ(items[0][3].toDouble(), 1.00);
    EXPECT_EQ(items[1][0].toString(), "按比例提成");
    EXPECT_DOUBLE_EQ(items[1][1].toDouble(), 33.33);
    EXPECT_DOUBLE_EQ(items[1][2].toDouble(), 10);
    EXPECT_DOUBLE_EQ(items[1][3].toDouble(), 3.33);
}

// ---- printed reports

namespace {
// Parameters are set before open() runs the statement. The same object is returned so that the
// call can stand inside an argument list; it remains the caller's.
DataSet& opened(DataSet& ds, const Params& p = {})
{
    for (const auto& kv : p) ds.setParam(kv.first, kv.second);
    ds.open();
    return ds;
}
} // namespace

TEST_F(Stats, BillSummaryReportPrintsCriteriaAndSumsUnderTheirColumnsWithDashesElsewhere)
{
    bill("B1", "8001", "金卡", "2026-12-20 09:00:00", 30.10);
    bill("B2", "8002", "金卡", "2026-12-20 10:00:00", 19.90);
    DataSet ds(db, "bills", "select * from [会员消费] order by [消费日期]");
    const report::Report r = stats::billSummaryReport(opened(ds), "所有等级", stats::periodText("2026-12-20", "2026-12-20"));
    EXPECT_EQ(r.title, "会员消费汇总表");
    ASSERT_EQ(r.titleLines.size(), 1);
    EXPECT_EQ(r.titleLines[0].left, "会员等级：所有等级");
    EXPECT_EQ(r.titleLines[0].right, "消费日期：2026-12-20 至 2026-12-20");
    QStringList summary;
    for (int c = 0; c < r.columns.size(); ++c) summary << report::summaryCell(r, c);
    // 30.10 + 19.90 under the amount. The two columns after it are summed as well and print 0,
    // since these bills bring nothing to add there; columns without a sum show a dash.
    EXPECT_EQ(summary, (QStringList{"合计栏：", "—", "—", "—", "50.00", "0", "0", "—"}));
    EXPECT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][2], "金卡");  // 会员等级 prints 会员卡等级
}

TEST_F(Stats, SummaryCaptionsStandBeforeTheirSumsOrInFrontOfThemWhenNoCellIsFree)
{
    db.exec("insert into [会员消费排行] ([会员卡号],[消费次数],[消费总额]) values('1',2,10.5),('2',1,4.5)");
    DataSet ds(db, "rank", "select * from [会员消费排行] order by [消费总额] DESC");
    const report::Report r = stats::rankingReport(opened(ds), "金卡", "a 至 b");
    QStringList summary;
    for (int c = 0; c < r.columns.size(); ++c) summary << report::summaryCell(r, c);
    // The caption of the count, 2 + 1, stands in the free cell to its left. The amount follows
    // directly after the count, so its caption shares the cell with 10.5 + 4.5.
    EXPECT_EQ(summary, (QStringList{"", "", "", "", "", "次数合计：", "3", "金额合计：15.00"}));
}

TEST_F(Stats, MovementsReportSumsAReceiptAndAReturnOfOneItem)
{
    db.exec("insert into [商品信息] ([商品编号],[商品名称],[进货单价],[预售单价],[数量],[所属类别]) values('P1','洗发水',4.5,10,3,'商品')");
    db.exec("insert into [商品进退单] values('2026-12-20 00:00:00','P1',5,'超级用户','进货'),('2026-12-20 00:00:00','P1',-2,'超级用户','退货'),"
            "('2026-12-20 00:00:00','GONE',7,'超级用户','')");
    DataSet ds(db, "moves",
               "select [商品进退单].[日期],[商品进退单].[商品编号],[商品名称],[进货单价] as [进价],[预售单价] as [售价],[商品进退单].[数量] as [进货数量],"
               "([商品进退单].[数量]*[进货单价]) as [进货总价],[所属类别],[操作员],[备注] from [商品进退单],[商品信息] where [日期]>=:time1 and "
               "[日期]<=:time2 and [商品进退单].[商品编号]=[商品信息].[商品编号] order by [日期]");
    // dateParams() without names has to supply the :time1 and :time2 that the statement above
    // uses.
    const report::Report r = stats::movementsReport(opened(ds, kToday.dateParams()), "2026-12-20 至 2026-12-20");
    ASSERT_EQ(r.rows.size(), 2);  // the movement of an item that no longer exists is not shown
    EXPECT_EQ(r.rows[0][4], "5");
    EXPECT_EQ(r.rows[1][4], "-2");
    EXPECT_EQ(report::summaryCell(r, 4), "3");
    // The return counts negative in money too: 5 × 4.5 − 2 × 4.5 = 22.50 − 9.00.
    EXPECT_EQ(report::summaryCell(r, 5), "13.50");
    EXPECT_EQ(report::summaryCell(r, 3), "合计：");
}

// ---- Excel

TEST_F(Stats, ExcelWorkbookHoldsTitlesNumberAndDateCellsAndTheSumsRow)
{
    db.exec("insert into [会员充值] values('8001','张三','金卡','2026-12-20 09:30:00',100,10,'超级用户','')");
    db.exec("insert into [会员充值] values('8002','李四','银卡','2026-12-20 11:00:00',50.5,0,'超级用户','备注')");
    DataSet ds(db, "recharges", "select * from [会员充值] order by [交费日期]");
    opened(ds);
    ds.setFilter(RowFilter::contains("会员姓名", "张"));  // exported rows are the rows shown
    // Deletes the directory and the workbook in it when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("r.xlsx");
    const xlsx::Sheet s = xlsx::sheetOf(ds, ds.columns(), "会员充值统计表", "充值时间：2026-12-20 至 2026-12-20", {"交费金额", "优惠金额"});
    QString error;
    ASSERT_TRUE(xlsx::writeXlsx(s, path, &error)) << error.toStdString();
    // An xlsx file is a ZIP archive of XML parts. The cells are in the sheet part, while texts are
    // stored once in the shared strings and referred to by index, so texts are looked for there
    // and numbers here.
    const QString sheet = test::xlsxPart(path, "xl/worksheets/sheet1.xml");
    const QString strings = test::xlsxPart(path, "xl/sharedStrings.xml");
    ASSERT_FALSE(sheet.isEmpty());
    for (const char* t : {"会员充值统计表", "充值时间：2026-12-20 至 2026-12-20", "交费日期", "张三", "合计"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(strings.contains("李四"));
    // Row 4 is the one recharge: the amount a number cell, the time an Excel date serial.
    const auto cell = [&](const QString& ref) {
        // Takes the value of a cell with or without a formula before it, as the sums row may have
        // one. The closing quote after the reference keeps E4 from matching E40; a cell that isn't
        // found gives an empty text.
        const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*>(?:<f>[^<]*</f>)?<v>([^<]*)</v>").arg(ref)).match(sheet);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    EXPECT_EQ(cell("E4"), "100");
    EXPECT_EQ(cell("F4"), "10");
    // Excel counts days, with the time as a fraction: 46376 is the date and 9.5 / 24 = 0.395833
    // the half past nine. The tolerance is just under one second.
    EXPECT_NEAR(cell("D4").toDouble(), 46376.395833, 1e-5);  // 2026-12-20 09:30
    EXPECT_EQ(cell("E5"), "100");  // the sums row
    EXPECT_EQ(cell("F5"), "10");
    EXPECT_TRUE(sheet.contains("<cols>")) << "column widths";
}

TEST(Xlsx, TheWriterReportsItsRowsAndAStopWritesNothing)
{
    xlsx::Sheet s;
    s.title = "清单";
    s.columns = {"编号"};
    s.kinds = {ColumnKind::Integer};
    for (int i = 0; i < 2000; ++i) s.rows.append({QVariant(i)});
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xlsx");
    QList<qint64> seen;
    QString error;
    ASSERT_TRUE(xlsx::writeXlsx(s, path, &error, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 2000);
        seen << done;
        return true;
    }));
    // The callback runs before each block of 500 rows, starting at 0; there is no closing call
    // with 2000.
    EXPECT_EQ(seen, (QList<qint64>{0, 500, 1000, 1500}));
    EXPECT_TRUE(QFileInfo::exists(path));

    const QString stopped = dir.filePath("b.xlsx");
    // Returning false asks the writer to stop, here at the third call, when 1000 rows are done.
    // The export must then fail with its own message and leave no file at the path.
    EXPECT_FALSE(xlsx::writeXlsx(s, stopped, &error, [](qint64 done, qint64) { return done < 1000; }));
    EXPECT_EQ(error, "导出已取消。");
    EXPECT_FALSE(QFileInfo::exists(stopped));
}
