/*
 * Tests how an item's commission pool is split among employees and follows the bill until it is
 * posted. A split starts with newSplit() and prepareSplitTables(), takes shares one by one from
 * the remaining pool, and is confirmed into the bill's work table under the mark of its goods
 * line. Posting then copies the shares into the permanent table, from which the amounts are
 * calculated. startBill() empties the work table between bills, while prepareSplitTables() resets
 * only the tables of a single split.
 */
#include "checkout/commissions.h"
#include "data/clock.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::commissions;

namespace {

class Commissions : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        // The order matters: the tests expect the list of available employees to follow it.
        for (const char* n : {"小王", "小李", "小张"})
            ASSERT_TRUE(saveEmployee(db(), true, 0, {QString::fromUtf8(n), "技师", "", "", ""}).ok());
    }
    void TearDown() override { setFixedNow(QDateTime()); }
    Database& db() { return t.db(); }
    // Returns the first column of the result as text, in the order the query delivers the rows.
    QStringList column(const QString& sql)
    {
        QVector<QVector<QVariant>> rows;
        db().query(sql, {}, nullptr, &rows);
        QStringList out;
        for (const auto& r : rows) out << r.value(0).toString();
        return out;
    }
    // Employees who can still be given a share of the current split; whoever receives one leaves
    // this list.
    QStringList available() { return column("select [员工姓名] from [所有员工]"); }
    test::TestDb t;
};

} // namespace

TEST_F(Commissions, EmployeeNamesAreRequiredAndUnique)
{
    EXPECT_EQ(saveEmployee(db(), true, 0, {"  ", "", "", "", ""}).message, "员工姓名不能为空！");
    // Names are trimmed before they are compared, so surrounding spaces do not get round the
    // uniqueness rule.
    const Outcome dup = saveEmployee(db(), true, 0, {" 小王 ", "", "", "", ""});
    EXPECT_EQ(dup.message, "该员工姓名已存在！");
    EXPECT_EQ(dup.field, "name");
    const int id = db().scalar("select [编号] from [员工信息] where [员工姓名]='小王'").toInt();
    // Saving an employee under the unchanged name must not count as a duplicate of the same row.
    ASSERT_TRUE(saveEmployee(db(), false, id, {"小王", " 店长 ", "139", "南街", "老员工"}).ok());
    EXPECT_EQ(db().scalar("select [职务] from [员工信息] where [编号]=:id", {{"id", id}}).toString(), "店长");
    EXPECT_EQ(column("select [员工姓名] from [员工信息]"), (QStringList{"小王", "小李", "小张"}));
}

TEST_F(Commissions, OneEmployeeMayTakeTheWholePoolAndThenOnlyZeroFits)
{
    // The arguments are the mode, the pool, the list price, the quantity as typed, the item's code
    // and name, the line's mark and the calling page.
    Split s = newSplit(ByPercentage, 10, 100, " 2 ", "A01", "护理", 7, BillSearch);
    prepareSplitTables(db());
    EXPECT_EQ(available(), (QStringList{"小王", "小李", "小张"}));
    EXPECT_EQ(shareSummary(s.mode, 0, s.remaining), "该商品已有0个员工参与提成，提成比例还剩10.00%。");
    ASSERT_TRUE(addShare(db(), s, "小王", "10").ok());
    EXPECT_DOUBLE_EQ(s.remaining, 0);
    EXPECT_EQ(shareSummary(s.mode, 1, s.remaining), "该商品已有1个员工参与提成，提成比例还剩0.00%。");
    // Even 0.01 is too much once the pool is used up. The refusal is a warning and leaves 小李
    // available, as the next list shows.
    const Outcome over = addShare(db(), s, "小李", "0.01");
    EXPECT_EQ(over.message, "员工的提成金额或比例不能超过该商品的剩余提成！");
    EXPECT_TRUE(over.warning);
    EXPECT_EQ(available(), (QStringList{"小李", "小张"}));
    // A zero share still counts as taking part, so the employee leaves the list although the pool
    // does not change.
    ASSERT_TRUE(addShare(db(), s, "小李", "0").ok());
    EXPECT_EQ(available(), (QStringList{"小张"}));
}

TEST_F(Commissions, EmptyShareIsZeroAndRemovedShareGoesBackToTheEnd)
{
    Split s = newSplit(ByAmount, 5, 30, "1", "A01", "洗剪吹", 3, BillSearch);
    prepareSplitTables(db());
    EXPECT_EQ(shareSummary(s.mode, 0, s.remaining), "该商品已有0个员工参与提成，提成金额还剩5.00元。");
    EXPECT_EQ(shareCaption(s.mode), "本员工提成金额：");
    EXPECT_EQ(shareUnit(s.mode), "元");
    ASSERT_TRUE(addShare(db(), s, "小王", "").ok());
    EXPECT_EQ(column("select [提成金额] from [临时提成]"), (QStringList{"0"}));
    EXPECT_EQ(available(), (QStringList{"小李", "小张"}));
    ASSERT_TRUE(addShare(db(), s, "小李", "3").ok());
    EXPECT_DOUBLE_EQ(s.remaining, 2);
    // The 3 goes back to the pool, 2 + 3 = 5, and the employee is added at the end of the list,
    // hence 小张 before 小李.
    removeShare(db(), s, "小李", 3);
    EXPECT_DOUBLE_EQ(s.remaining, 5);
    EXPECT_EQ(available(), (QStringList{"小张", "小李"}));
    EXPECT_EQ(column("select [员工姓名] from [临时提成]"), (QStringList{"小王"}));
}

TEST_F(Commissions, ShareTextThatIsNotANumberIsRefused)
{
    Split s = newSplit(ByPercentage, 10, 100, "1", "A01", "护理", 1, BillSearch);
    prepareSplitTables(db());
    for (const char* bad : {"1.2.3", "."}) {
        const Outcome r = addShare(db(), s, "小王", QString::fromUtf8(bad));
        EXPECT_EQ(r.message, "本员工提成比例必须是数字！");
        EXPECT_EQ(r.field, "value");
    }
    // A refused share must change nothing: no row, no employee taken and the pool still at 10.
    EXPECT_EQ(column("select [员工姓名] from [临时提成]"), QStringList{});
    EXPECT_EQ(available().size(), 3);
    EXPECT_DOUBLE_EQ(s.remaining, 10);
    // Decimal shares that use up the pool exactly are accepted.
    Split d = newSplit(ByAmount, 0.3, 10, "1", "A02", "小件", 2, BillSearch);
    // The split tables can be used again without preparing them, because the refused entries above
    // left them untouched.
    EXPECT_EQ(addShare(db(), d, "小王", "1.2.3").message, "本员工提成金额必须是数字！");
    ASSERT_TRUE(addShare(db(), d, "小王", "0.1").ok());
    // In binary arithmetic 0.3 - 0.1 is slightly less than 0.2, so a direct comparison would
    // refuse this last share.
    ASSERT_TRUE(addShare(db(), d, "小李", "0.2").ok());
}

TEST_F(Commissions, ConfirmFilesSharesUnderTheMarkAndDropRemovesOnlyThatLine)
{
    startBill(db());
    Split a = newSplit(ByPercentage, 10, 100, "2", "A01", "护理", 11, CountConsumption);
    // Has to run before each split, otherwise the shares of the previous line would be filed again
    // under the new mark.
    prepareSplitTables(db());
    ASSERT_TRUE(addShare(db(), a, "小王", "6").ok());
    ASSERT_TRUE(addShare(db(), a, "小李", "4").ok());
    QString names;
    ASSERT_TRUE(confirmSplit(db(), a, &names).ok());
    // The names come back in the order the shares were added, each followed by a semicolon.
    EXPECT_EQ(names, "小王;小李;");

    Split b = newSplit(ByAmount, 5, 30, "1", "B01", "洗发", 12, BillSearch);
    prepareSplitTables(db());
    ASSERT_TRUE(addShare(db(), b, "小张", "5").ok());
    ASSERT_TRUE(confirmSplit(db(), b).ok());
    // Two shares under mark 11 and one under mark 12; confirming a line keeps those of the other
    // lines.
    EXPECT_EQ(db().scalar("select count(*) from [临时员工提成]").toInt(), 3);

    dropLineShares(db(), 11);
    QVector<QVector<QVariant>> rows;
    db().query("select [员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号] from [临时员工提成]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "小张");
    // The column 提成比例 holds the share in either mode, here 5 yuan and not 5 percent. The stored
    // mode, 2, tells how to read it.
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 30);
    EXPECT_EQ(rows[0][4].toInt(), 2);
    EXPECT_EQ(rows[0][5].toInt(), 12);

    Split bad = newSplit(ByAmount, 5, 30, "1..2", "B01", "洗发", 13, BillSearch);
    // The quantity is carried as text and checked only on confirming, so newSplit() accepts 1..2.
    EXPECT_EQ(confirmSplit(db(), bad).message, "消费数量必须是数字！");
    startBill(db());
    EXPECT_EQ(db().scalar("select count(*) from [临时员工提成]").toInt(), 0);
}

TEST_F(Commissions, PostingCopiesEveryShareAndTheFormulaGivesTheExample)
{
    startBill(db());
    // An item priced 100 with a 10 % pool, sold twice at rate 0.8: the base stays the list price.
    Split s = newSplit(ByPercentage, 10, 100, "2", "A01", "护理", 5, BillSearch);
    prepareSplitTables(db());
    ASSERT_TRUE(addShare(db(), s, "小王", "6").ok());
    ASSERT_TRUE(addShare(db(), s, "小李", "4").ok());
    ASSERT_TRUE(confirmSplit(db(), s).ok());
    // Adds what the work table does not hold: the bill number, the member and the date.
    postBillCommissions(db(), "20240506001", "1001", "赵女士");

    QVector<QVector<QVariant>> rows;
    db().query("select [员工姓名],[提成比例],[日期],[消费编号],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别],[标记编号] from [员工提成] order by rowid",
               {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    // The clock stands at 9:00, but only the day is posted.
    EXPECT_EQ(rows[0][2].toString(), "2024-05-06 00:00:00");
    EXPECT_EQ(rows[0][3].toString(), "20240506001");
    EXPECT_EQ(rows[0][4].toString(), "1001");
    EXPECT_EQ(rows[0][5].toString(), "赵女士");
    EXPECT_EQ(rows[1][9].toInt(), 5);
    // List price × quantity × share: 100 × 2 × 6 % = 12 and 100 × 2 × 4 % = 8.
    const double amounts[] = {12.00, 8.00};
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(rows[i][7].toDouble(), 100);
        EXPECT_DOUBLE_EQ(rows[i][6].toDouble(), 2);
        EXPECT_DOUBLE_EQ(commissionAmount(rows[i][8].toInt(), rows[i][7].toDouble(), rows[i][6].toDouble(), rows[i][1].toDouble()), amounts[i]);
    }
    EXPECT_DOUBLE_EQ(consumptionValue(100, 2), 200);
    // Posting leaves the work table for the next bill to empty.
    EXPECT_EQ(db().scalar("select count(*) from [临时员工提成]").toInt(), 2);

    // By amount: a 5-yuan pool shared 3 and 2, sold twice.
    EXPECT_DOUBLE_EQ(commissionAmount(ByAmount, 100, 2, 3), 6.00);
    // By amount the list price plays no part: 2 pieces × 2 yuan = 4.
    EXPECT_DOUBLE_EQ(commissionAmount(ByAmount, 100, 2, 2), 4.00);
    // A share in yuan has no percentage to report, so it shows as 0.
    EXPECT_DOUBLE_EQ(reportedPercentage(ByAmount, 3), 0);
    EXPECT_DOUBLE_EQ(reportedPercentage(ByPercentage, 6), 6);
    // A discounted sale still earns on the list price: 100 × 1 × 10 % = 10.00, not 8.00.
    EXPECT_DOUBLE_EQ(commissionAmount(ByPercentage, 100, 1, 10), 10.00);
    // To the cent, an exact half to the even neighbour.
    EXPECT_DOUBLE_EQ(commissionAmount(ByAmount, 0, 1, 0.125), 0.12);
}

TEST_F(Commissions, ItemLookupAndMarks)
{
    db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[提成类别],[提成比例/金额]) values('A01','护理',100,1,10),('A02','毛巾',5,2,0)");
    const auto c = itemCommission(db(), "A01");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->mode, 1);
    EXPECT_DOUBLE_EQ(c->pool, 10);
    EXPECT_DOUBLE_EQ(c->listPrice, 100);
    EXPECT_FALSE(itemCommission(db(), "A02").has_value());  // pool 0: no split
    // An unknown code gives the same empty result as an item without a pool, so callers need only
    // one check.
    EXPECT_FALSE(itemCommission(db(), "ZZZ").has_value());
    db().exec("insert into [临时消费商品] ([商品编号]) values('A01'),('A02')");
    EXPECT_EQ(markForLine(db(), 1), 1);
    // A known mark is returned as it is; for 0 the result is 2, the mark of the line added last.
    EXPECT_EQ(markForLine(db(), 0), 2);
    // Both modes read the same column; only the percentage mode renames its heading, and
    // NoCommission is shown like an amount.
    EXPECT_EQ(sharesSql(ByPercentage), "select [员工姓名],[提成金额] as [提成比例(%)] from [临时提成]");
    EXPECT_EQ(sharesSql(ByAmount), "select [员工姓名],[提成金额] from [临时提成]");
    EXPECT_EQ(sharesSql(NoCommission), "select [员工姓名],[提成金额] from [临时提成]");
}
