/*
 * Tests a receipt in two stages: readReceipt turns the stored bill into a Receipt, and
 * receiptReport lays a Receipt out as a one-page report whose height grows with its lines. The
 * ReceiptTest cases seed a database under a clock fixed at 2026-12-20 18:05:33 and adjust rows
 * with SQL before reading, so the order of seeding and updating matters. The last argument of
 * readReceipt marks a reprint and decides where the name and time come from. The ReceiptLayout
 * cases need no database: they start from plainReceipt and set the fields under test by hand.
 */
#include "checkout/receipt.h"

#include "data/clock.h"
#include "support/seed_bills.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv;

namespace {

// The member record says 张三, so a test that seeds a bill under another name can tell which of the
// two a receipt took its name from.
struct ReceiptTest : ::testing::Test {
    void SetUp() override
    {
        setFixedNow(QDateTime(QDate(2026, 12, 20), QTime(18, 5, 33)));
        test::seedShop(db(), "丽人美发店", "0571-88886666", "文三路100号");
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[当前状态]) values('1001','张三','可用')");
    }
    // The fixed time is kept outside the fixture, so it would outlast the test if a null QDateTime
    // did not replace it here.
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
    // The bill is stored at 18:05:00 and the clock stands at 18:05:33, so equality with now()
    // shows that a first printing does not take the stored time.
    EXPECT_EQ(r->time, now());
    ASSERT_EQ(r->lines.size(), 3);
    EXPECT_EQ(r->lines[1].item, "护发素");
    EXPECT_DOUBLE_EQ(r->lines[1].quantity, 2);
    // The amount belongs to the whole line, not to one unit: 45 + 25.47 + 30 gives the 100.47
    // expected as the cash part below.
    EXPECT_DOUBLE_EQ(r->lines[1].amount, 25.47);
    EXPECT_EQ(r->lines[2].item, "剪发");
    // How it was paid and by whom, as stored with the bill.
    EXPECT_EQ(r->payment, "现金");
    EXPECT_FALSE(r->hung);
    EXPECT_DOUBLE_EQ(r->cashPart, 100.47);
    EXPECT_EQ(r->operatorName, "超级用户");
    EXPECT_FALSE(r->reprint);
    EXPECT_FALSE(r->tendered);
}

TEST_F(ReceiptTest, PriceIsTheDiscountedUnitPriceToTheCent)
{
    // 9.99 at rate 0.85 is 8.4915 a unit: 8.49 on the receipt, the line's amount as stored.
    test::seedBill(db(), "20261220001", "1001", "张三", "2026-12-20 18:05:00", {{"咖啡", 3, 25.47}});
    // One line is seeded, so the update needs no where clause. Rounding per unit agrees with the
    // stored amount, 3 x 8.49 = 25.47, while the unrounded price would give 25.4745.
    db().exec("update [消费商品] set [单价]=9.99,[折扣率]=0.85");
    const auto r = readReceipt(db(), "20261220001", false);
    ASSERT_EQ(r->lines.size(), 1);
    EXPECT_DOUBLE_EQ(r->lines[0].price, 8.49);
    EXPECT_DOUBLE_EQ(r->lines[0].amount, 25.47);
}

TEST_F(ReceiptTest, BalanceAndPointsOfTheMemberAndNoneForTheWalkInCard)
{
    db().exec("update [会员信息] set [卡内余额]=152.5,[会员积分]=119 where [会员卡号]='1001'");
    test::seedBill(db(), "20261220001", "1001", "张三", "2026-12-20 18:05:00", {{"洗发", 1, 45}});
    // This update has no where clause, so it must run before the walk-in bill is seeded, or that
    // bill would become hung with 19 points too.
    db().exec("update [会员消费] set [所得积分]=19,[结帐状态]='挂单'");
    test::seedBill(db(), "20261220002", "0000", "散客", "2026-12-20 18:06:00", {{"洗发", 1, 45}});
    db().exec("update [积分设置] set [启用积分]=0");
    auto r = readReceipt(db(), "20261220001", false);
    ASSERT_TRUE(r->balance);
    EXPECT_DOUBLE_EQ(*r->balance, 152.5);
    EXPECT_TRUE(r->hung);
    EXPECT_FALSE(r->showPoints);  // points are off
    db().exec("update [积分设置] set [启用积分]=1");
    r = readReceipt(db(), "20261220001", true);
    EXPECT_TRUE(r->showPoints);
    EXPECT_EQ(r->pointsEarned, 19);
    // The total is the member's stored figure as it stands: the 19 points of this bill are not
    // added to the 119 again.
    EXPECT_EQ(r->pointsTotal, 119);
    EXPECT_TRUE(r->reprint);
    // Points are switched on by now, so the missing points here come from the card 0000 and not
    // from the setting.
    const auto walkIn = readReceipt(db(), "20261220002", false);
    EXPECT_FALSE(walkIn->balance);
    EXPECT_FALSE(walkIn->showPoints);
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
    // An unknown number gives a result that tests false, while a known bill without lines gives a
    // Receipt with an empty list. Callers must therefore test the result before they dereference
    // it.
    EXPECT_FALSE(readReceipt(db(), "20261220009", false));
    test::seedBill(db(), "20261220002", "0000", "散客", "2026-12-20 18:05:00", {});
    const auto r = readReceipt(db(), "20261220002", false);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->lines.isEmpty());
}

namespace {
// Leaves tendered, balance, points and the shop's data unset, which gives the shortest layout for
// a number of lines. The 59 seconds show that the printed time is cut to the minute: 08:05, not
// 08:06.
Receipt plainReceipt(int lines)
{
    Receipt rc;
    rc.billNumber = "20261220001";
    rc.card = "0000";
    rc.name = "散客";
    rc.time = QDateTime(QDate(2026, 3, 1), QTime(8, 5, 59));
    rc.payment = "现金";
    rc.operatorName = "超级用户";
    for (int i = 0; i < lines; ++i) rc.lines.append({QString("项目%1").arg(i), 1, 9.5, 9.5});
    return rc;
}
} // namespace

TEST(ReceiptLayout, PageIs58WideSixMillimetresAPrintedLineAndAlwaysOnePage)
{
    // Shop name, bill number, card, name, time; header; the lines; the sum, payment, operator,
    // thanks, telephone, address: 12 printed lines and 10 mm of margins around the lines.
    for (int n : {0, 3, 40}) {
        const Receipt rc = plainReceipt(n);
        const report::Report r = receiptReport(rc);
        EXPECT_DOUBLE_EQ(r.pageWidthMm, 58);
        // The fixed part is 12 x 6 + 10 = 82 mm, so 40 lines need 82 + 240 = 322 mm. The shop's
        // name, telephone and address are empty here, yet their lines keep their height.
        EXPECT_DOUBLE_EQ(r.pageHeightMm, 82 + 6.0 * n);
        EXPECT_DOUBLE_EQ(receiptLengthMm(rc), r.pageHeightMm);
        const auto pages = report::paginate(r);
        ASSERT_EQ(pages.size(), 1) << n << " lines";
        // The height from receiptReport has to be enough for paginate to put all n rows and the
        // summary on the same page.
        EXPECT_TRUE(pages[0].summary);
        EXPECT_EQ(pages[0].rowCount, n);
    }
    // Tendered and change, the balance and the points are a line each.
    Receipt rc = plainReceipt(3);
    rc.card = "1001";
    rc.tendered = 50;
    rc.balance = 12;
    rc.showPoints = true;
    // Three bill lines give 82 + 18 = 100 mm, and the three extra summary lines add 3 x 6 = 18.
    EXPECT_DOUBLE_EQ(receiptLengthMm(rc), 100 + 18);
    EXPECT_EQ(report::paginate(receiptReport(rc)).size(), 1);
}

TEST(ReceiptLayout, BandsCarryTheCaptionsAndEveryAmountWithTwoDecimals)
{
    Receipt rc = plainReceipt(0);
    rc.shopName = "丽人美发店";
    rc.shopPhone = "88886666";
    rc.shopAddress = "文三路100号";
    rc.card = "1001";
    rc.name = "张三";
    // A return: negative quantities and amounts; a service line; a count use with amount 0.
    rc.lines = {{"洗发", -1, 45, -45}, {"剪发", 1, 27, 27}, {"护发素", 2, 12.35, 24.7}, {"计次护理", 3, 0, 0}};
    const report::Report r = receiptReport(rc);
    EXPECT_EQ(r.title, "丽人美发店");
    ASSERT_EQ(r.titleLines.size(), 4);
    EXPECT_EQ(r.titleLines[0].left, "单号：20261220001");
    EXPECT_EQ(r.titleLines[1].left, "会员卡号：1001");
    EXPECT_EQ(r.titleLines[2].left, "会员姓名：张三");
    EXPECT_EQ(r.titleLines[3].left, "结账时间：2026-03-01 08:05");
    ASSERT_EQ(r.columns.size(), 4);
    EXPECT_EQ(r.columns[0].caption, "消费项目");
    EXPECT_EQ(r.columns[1].caption, "数量");
    EXPECT_EQ(r.columns[2].caption, "单价");
    EXPECT_EQ(r.columns[3].caption, "金额");
    EXPECT_EQ(r.rows[0], QStringList({"洗发", "-1", "45.00", "-45.00"}));
    EXPECT_EQ(r.rows[1], QStringList({"剪发", "1", "27.00", "27.00"}));
    EXPECT_EQ(r.rows[2], QStringList({"护发素", "2", "12.35", "24.70"}));
    EXPECT_EQ(r.rows[3], QStringList({"计次护理", "3", "0.00", "0.00"}));
    EXPECT_EQ(report::summaryCell(r, 0), "合计：");
    // Returns count with their sign: the quantities are -1 + 1 + 2 + 3 = 5 and the amounts -45 +
    // 27 + 24.70 + 0 = 6.70. Unit prices have no useful sum, so that cell stays empty.
    EXPECT_EQ(report::summaryCell(r, 1), "5");
    EXPECT_EQ(report::summaryCell(r, 2), "");
    EXPECT_EQ(report::summaryCell(r, 3), "6.70");
    EXPECT_EQ(r.summaryLines,
              QStringList({"付款方式：现金", "操作员：超级用户", "谢谢光临，欢迎再次惠顾！", "电话：88886666", "地址：文三路100号"}));
    // The table stays within the 45 mm between the margins.
    EXPECT_LE(report::tableGeometry(r).tableWidthMm(), 45 + 1e-9);
    // Top and bottom make up the 10 mm in the page length, and the sides leave 58 - 8 - 5 = 45 mm
    // for the table. A change to one of them shifts those figures too.
    EXPECT_EQ(r.marginTopMm, 5);
    EXPECT_EQ(r.marginBottomMm, 5);
    EXPECT_EQ(r.marginLeftMm, 8);
    EXPECT_EQ(r.marginRightMm, 5);
    // No shop name stored: the title line is empty.
    rc.shopName.clear();
    EXPECT_TRUE(receiptReport(rc).title.isEmpty());
}

TEST(ReceiptLayout, WhatWasPaidAndWhatIsLeftOnTheCard)
{
    struct Case {
        const char* what;
        // Runs on a fresh plainReceipt(1), so a case states just what differs from a walk-in cash
        // bill and nothing carries over between cases.
        std::function<void(Receipt&)> bill;
        QStringList lines;  // the summary lines before 操作员
        const char* timeCaption;
    };
    // Change is the tendered sum less the cash part: 200 - 156.5 = 43.50. A hung bill drops the
    // tendered 10 and changes the time caption. A reprint words the balance and points as present
    // figures, since they may have moved since the sale.
    const Case cases[] = {
        {"cash with change", [](Receipt& r) { r.cashPart = 156.5; r.tendered = 200; },
         {"付款方式：现金", "实收：200.00  找零：43.50"}, "结账时间："},
        {"cash reprinted: the tendered amount is not kept", [](Receipt& r) { r.cashPart = 156.5; r.reprint = true; },
         {"付款方式：现金"}, "结账时间："},
        {"card with the balance after the bill", [](Receipt& r) { r.payment = "储值卡"; r.cardPart = 48; r.balance = 152; },
         {"付款方式：储值卡", "卡内余额：152.00"}, "结账时间："},
        {"joint: the parts paid", [](Receipt& r) { r.payment = "联合"; r.cardPart = 60; r.cashPart = 40; r.balance = 140.5; },
         {"付款方式：联合", "储值卡支付：60.00", "现金支付：40.00", "卡内余额：140.50"}, "结账时间："},
        {"hung: not paid", [](Receipt& r) { r.hung = true; r.tendered = 10; },
         {"付款方式：挂单（未结帐）"}, "挂单时间："},
        {"points at the sale", [](Receipt& r) { r.payment = "信用卡"; r.showPoints = true; r.pointsEarned = 19; r.pointsTotal = 119; },
         {"付款方式：信用卡", "本次积分：19  积分合计：119"}, "结账时间："},
        {"points and balance on a reprint: the present ones",
         [](Receipt& r) { r.reprint = true; r.balance = 5; r.showPoints = true; r.pointsEarned = -4; r.pointsTotal = 16; },
         {"付款方式：现金", "当前余额：5.00", "本单积分：-4  当前积分：16"}, "结账时间："},
    };
    for (const Case& c : cases) {
        Receipt rc = plainReceipt(1);
        c.bill(rc);
        const report::Report r = receiptReport(rc);
        // indexOf gives -1 when the line is absent, and mid(0, -1) would then return the whole
        // list, so the assertion has to come before the slice. Comparing the slice as a list also
        // catches an extra line or a wrong order.
        const int operatorLine = int(r.summaryLines.indexOf("操作员：超级用户"));
        ASSERT_GE(operatorLine, 0) << c.what;
        EXPECT_EQ(r.summaryLines.mid(0, operatorLine), c.lines) << c.what;
        EXPECT_TRUE(r.titleLines.last().left.startsWith(QString::fromUtf8(c.timeCaption))) << c.what;
        EXPECT_EQ(report::paginate(r).size(), 1) << c.what;
    }
}
