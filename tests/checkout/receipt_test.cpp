#include "checkout/receipt.h"

#include "data/clock.h"
#include "support/seed_bills.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct ReceiptTest : ::testing::Test {
    void SetUp() override
    {
        setFixedNow(QDateTime(QDate(2026, 12, 20), QTime(18, 5, 33)));
        test::seedShop(db(), "丽人美发店", "0571-88886666", "文三路100号");
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[当前状态]) values('1001','张三','可用')");
    }
    void TearDown() override { setFixedNow(QDateTime()); }
    Database& db() { return t.db(); }
    test::TestDb t;
};

} // namespace

TEST_F(ReceiptTest, NewBillShowsTheNameOnTheBillThePresentTimeAndTheStoredLines)
{
    // A hung bill keeps the typed customer name on the bill.
    test::seedBill(db(), "20261220001", "1001", "李先生", "2026-12-20 18:05:00",
                   {{"洗发", 1, 45}, {"护发素", 2, 25.47}, {"剪发", 1, 30}});
    const auto r = readReceipt(db(), "20261220001", false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shopName, "丽人美发店");
    EXPECT_EQ(r->shopPhone, "0571-88886666");
    EXPECT_EQ(r->shopAddress, "文三路100号");
    EXPECT_EQ(r->card, "1001");
    EXPECT_EQ(r->name, "李先生");
    EXPECT_EQ(r->time, now());
    ASSERT_EQ(r->lines.size(), 3);
    EXPECT_EQ(r->lines[1].item, "护发素");
    EXPECT_DOUBLE_EQ(r->lines[1].quantity, 2);
    EXPECT_DOUBLE_EQ(r->lines[1].amount, 25.47);
    EXPECT_EQ(r->lines[2].item, "剪发");
}

TEST_F(ReceiptTest, ReprintShowsTheMembersRecordNameAndTheBillsOwnTime)
{
    test::seedBill(db(), "20261203002", "1001", "李先生", "2026-12-03 09:41:07", {{"洗发", 1, 45}});
    const auto r = readReceipt(db(), "20261203002", true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "张三");
    EXPECT_EQ(r->time, QDateTime(QDate(2026, 12, 3), QTime(9, 41, 7)));
    // A member record that is gone leaves the name of the bill.
    db().exec("delete from [会员信息] where [会员卡号]='1001'");
    EXPECT_EQ(readReceipt(db(), "20261203002", true)->name, "李先生");
}

TEST_F(ReceiptTest, UnknownBillGivesNoReceiptAndABillWithoutLinesGivesNoLines)
{
    EXPECT_FALSE(readReceipt(db(), "20261220009", false));
    test::seedBill(db(), "20261220002", "0000", "散客", "2026-12-20 18:05:00", {});
    const auto r = readReceipt(db(), "20261220002", false);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->lines.isEmpty());
}

TEST(ReceiptLayout, PageIs58WideAnd64PlusSixPerLineAndAlwaysOnePage)
{
    Receipt rc;
    rc.billNumber = "20261220001";
    rc.card = "1001";
    rc.name = "张三";
    rc.time = QDateTime(QDate(2026, 3, 1), QTime(8, 5, 59));
    for (int n : {0, 3, 40}) {
        rc.lines.clear();
        for (int i = 0; i < n; ++i) rc.lines.append({QString("项目%1").arg(i), 1, 9.5});
        const report::Report r = receiptReport(rc);
        EXPECT_DOUBLE_EQ(r.pageWidthMm, 58);
        EXPECT_DOUBLE_EQ(r.pageHeightMm, 64 + 6.0 * n);
        const auto pages = report::paginate(r);
        ASSERT_EQ(pages.size(), 1) << n << " lines";
        EXPECT_TRUE(pages[0].summary);
        EXPECT_EQ(pages[0].rowCount, n);
    }
    EXPECT_DOUBLE_EQ(receiptLengthMm(3), 82);
    EXPECT_DOUBLE_EQ(receiptLengthMm(0), 64);
}

TEST(ReceiptLayout, BandsCarryTheCaptionsAndNumbersInShortestForm)
{
    Receipt rc;
    rc.billNumber = "20261220003";
    rc.shopName = "丽人美发店";
    rc.shopPhone = "88886666";
    rc.shopAddress = "文三路100号";
    rc.card = "1001";
    rc.name = "张三";
    rc.time = QDateTime(QDate(2026, 3, 1), QTime(8, 5, 59));
    // A return: negative quantities and amounts; a count consumption: uses with amount 0.
    rc.lines = {{"洗发", -1, -45}, {"护发素", 2, 25.4}, {"计次护理", 3, 0}};
    const report::Report r = receiptReport(rc);
    EXPECT_EQ(r.title, "丽人美发店");
    ASSERT_EQ(r.titleLines.size(), 3);
    EXPECT_EQ(r.titleLines[0].left, "会员卡号：1001");
    EXPECT_EQ(r.titleLines[1].left, "会员姓名：张三");
    EXPECT_EQ(r.titleLines[2].left, "结账时间：2026-03-01 08:05");
    ASSERT_EQ(r.columns.size(), 3);
    EXPECT_EQ(r.columns[0].caption, "消费项目");
    EXPECT_EQ(r.columns[1].caption, "数量");
    EXPECT_EQ(r.columns[2].caption, "金额");
    EXPECT_EQ(r.rows[0], QStringList({"洗发", "-1", "-45"}));
    EXPECT_EQ(r.rows[1], QStringList({"护发素", "2", "25.4"}));
    EXPECT_EQ(r.rows[2], QStringList({"计次护理", "3", "0"}));
    EXPECT_EQ(report::summaryCell(r, 0), "合计：");
    EXPECT_EQ(report::summaryCell(r, 1), "4");
    EXPECT_EQ(report::summaryCell(r, 2), "-19.6");
    EXPECT_EQ(r.summaryLines, QStringList({"谢谢光临，欢迎再次惠顾！", "电话：88886666", "地址：文三路100号"}));
    EXPECT_EQ(r.marginTopMm, 5);
    EXPECT_EQ(r.marginBottomMm, 5);
    EXPECT_EQ(r.marginLeftMm, 8);
    EXPECT_EQ(r.marginRightMm, 5);
    // No shop name stored: the title line is empty.
    rc.shopName.clear();
    EXPECT_TRUE(receiptReport(rc).title.isEmpty());
}
