/*
 * Checks the checkout rules a bill passes through, from line prices and typed quantities to the
 * work table, the bill number and the split of the payment. Pure calculations are tested with
 * tables of cases, while the work table and the numbering run against a fresh test database for
 * each test. Amounts are expected to the cent, and negative amounts, where the shop pays money
 * back, follow rules of their own. Refusals are compared by their exact message, so a changed
 * wording fails here.
 */
#include "checkout/bill_lines.h"
#include "checkout/bill_numbers.h"
#include "checkout/payment.h"
#include "data/clock.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::bill;

// ---- line arithmetic

struct MoneyCase {
    // Printed with each failed check, since all cases share one test body.
    const char* what;
    double price, minimumRate;
    bool service;
    double quantity;
    double rate, unit, amount;
};

class LineArithmetic : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(LineArithmetic, RateUnitPriceAndAmountToTheCent)
{
    const MoneyCase& c = GetParam();
    // The first rate is for services, the second for products; the item's category decides which
    // one applies.
    const Rates member{0.9, 0.8};
    GoodsItem item;
    item.category = c.service ? "服务类" : "饮料";
    // The item's lowest rate acts as a floor: a product at 0.8 with a floor of 0.85 sells at 0.85,
    // while a floor of 0.5 changes nothing.
    const double r = itemRate(member, item, c.minimumRate);
    EXPECT_DOUBLE_EQ(r, c.rate) << c.what;
    const LineMoney m = lineMoney(c.price, r, c.quantity);
    EXPECT_DOUBLE_EQ(m.unitPrice, c.unit) << c.what;
    EXPECT_DOUBLE_EQ(m.amount, c.amount) << c.what;
}

// The floor also holds for services: with a lowest rate of 1 the member's 0.9 is lifted to 1, so
// two pieces at 50 cost 100. A negative quantity turns only the amount negative, and the unit
// price stays at 45.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineArithmetic,
    ::testing::Values(MoneyCase{"service item at the service rate", 50, 0, true, 1, 0.9, 45.00, 45.00},
                      MoneyCase{"product raised to its lowest rate", 50, 0.85, false, 1, 0.85, 42.50, 42.50},
                      MoneyCase{"lowest rate below the member's rate", 50, 0.5, false, 1, 0.8, 40.00, 40.00},
                      MoneyCase{"lowest rate 1: never discounted", 50, 1, true, 2, 1, 50.00, 100.00},
                      // 8.4915 and 25.4745: the amount comes from the unrounded price, not 8.49 × 3.
                      MoneyCase{"9.99 at 0.85 three times", 9.99, 0.85, false, 3, 0.85, 8.49, 25.47},
                      MoneyCase{"a negative quantity books a negative amount", 50, 0, true, -1, 0.9, 45.00, -45.00}));

TEST(LineArithmeticHalves, HalvesGoToTheEvenCent)
{
    // 0.125 and 0.375 are exact in binary: the half goes to the even neighbour.
    EXPECT_DOUBLE_EQ(lineMoney(0.125, 1, 1).unitPrice, 0.12);
    EXPECT_DOUBLE_EQ(lineMoney(0.375, 1, 1).unitPrice, 0.38);
    // The product is already a whole number of cents, so rounding must leave it alone.
    EXPECT_DOUBLE_EQ(lineMoney(10, 0.875, 1).unitPrice, 8.75);
    EXPECT_DOUBLE_EQ(lineMoney(30, 0.5, 2).amount, 30.00);
}

// Without an item there is no category to test, so the lookup must not fall into the service rate.
TEST(LineArithmeticRates, ACodeThatIsNotFoundTakesTheProductRate)
{
    EXPECT_DOUBLE_EQ(itemRate({0.9, 0.8}, std::nullopt, 0), 0.8);
    EXPECT_DOUBLE_EQ(itemRate({1, 1}, std::nullopt, 0), 1);
}

// The two modes differ in what they let through. One reads an empty box as 1 and accepts 0 and
// negative numbers; RefuseOrZero turns down all three. Text that is no number and values beyond
// the limit are refused in both, the limit being checked on the size without the sign.
TEST(Quantities, EachEntryPathReadsItsBox)
{
    const QString zero = "消费数目不能为空或零！";
    struct Case {
        const char* text;
        EmptyQuantity empty;
        std::optional<double> quantity;
        const char* message;
    } cases[] = {
        {"", EmptyQuantity::One, 1.0, ""},
        {" 2.5 ", EmptyQuantity::One, 2.5, ""},
        {"0", EmptyQuantity::One, 0.0, ""},
        {"-1", EmptyQuantity::One, -1.0, ""},
        {"-", EmptyQuantity::One, std::nullopt, "消费数量必须是数字！"},
        {"abc", EmptyQuantity::One, std::nullopt, "消费数量必须是数字！"},
        {"", EmptyQuantity::RefuseOrZero, std::nullopt, "消费数目不能为空或零！"},
        {"0.00", EmptyQuantity::RefuseOrZero, std::nullopt, "消费数目不能为空或零！"},
        {"1..2", EmptyQuantity::RefuseOrZero, std::nullopt, "消费数量必须是数字！"},
        {"3", EmptyQuantity::RefuseOrZero, 3.0, ""},
        {"-2", EmptyQuantity::RefuseOrZero, std::nullopt, "消费数量不能是负数！"},
        {"99999999999", EmptyQuantity::RefuseOrZero, std::nullopt, "消费数量不能大于9999999999.99！"},
        {"-99999999999", EmptyQuantity::One, std::nullopt, "消费数量不能大于9999999999.99！"},
    };
    for (const Case& c : cases) {
        const QuantityRead q = readQuantity(c.text, "消费数量", c.empty, zero);
        // A refused entry must carry no quantity at all, so a caller cannot go on with a stale or
        // zero value.
        EXPECT_EQ(q.quantity, c.quantity) << c.text;
        // The caller's label starts the general messages, while an empty or zero box gets the
        // separate text passed as the last argument.
        EXPECT_EQ(q.refusal ? q.refusal->message : QString(), QString::fromUtf8(c.message)) << c.text;
        if (q.refusal) {
            EXPECT_EQ(q.refusal->field, "quantity");
        }
    }
}

// The database is a member, so each test starts with its own work table and no lines from another
// test.
class WorkLines : public ::testing::Test {
protected:
    Database& db() { return t.db(); }
    test::TestDb t;
};

TEST_F(WorkLines, AppendedLinesCarryTheirMarkAndMoneyAndLeaveWithTheirShares)
{
    // 9.99 × 0.85 × 3 = 25.4745, booked as 25.47.
    const AddedLine a = appendLine(db(), {"P1", "咖啡", 9.99, 0.85, 3, std::nullopt});
    // The last argument replaces only the unit price that is stored. The amount is still 50 × 0.5
    // × 2 = 50, not 24 × 2 = 48.
    const AddedLine b = appendLine(db(), {"S1", "按摩", 50, 0.5, 2, 24.0});  // a typed discounted price
    EXPECT_NE(a.mark, b.mark);
    EXPECT_DOUBLE_EQ(a.amount, 25.47);
    EXPECT_DOUBLE_EQ(b.unitPrice, 24.0);
    EXPECT_DOUBLE_EQ(b.amount, 50.0);  // the amount always follows from the rate
    EXPECT_DOUBLE_EQ(db().scalar("select [折后单价] from [临时消费商品] where [编号]=:b", {{"b", b.mark}}).toDouble(), 24.0);
    // One share per line, so that the removal below can show whose share it takes along.
    for (int mark : {a.mark, b.mark})
        db().exec("insert into [临时员工提成] ([员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号]) values('小王',5,1,10,1,:m)", {{"m", mark}});

    LineTotals t = workTotals(db());
    EXPECT_EQ(t.lines, 2);
    EXPECT_DOUBLE_EQ(t.quantity, 5);
    // 25.47 + 50.00, the sum of the booked line amounts; the quantity is 3 + 2 = 5.
    EXPECT_DOUBLE_EQ(t.amount, 75.47);

    const RemovedLine r = removeLine(db(), a.mark);
    EXPECT_TRUE(r.found);
    EXPECT_DOUBLE_EQ(r.amount, 25.47);
    // Shares are tied to a line only by the mark. A share left behind would still be in the work
    // table when the bill's commissions are posted.
    EXPECT_EQ(db().scalar("select count(*) from [临时员工提成] where [标记编号]=:m", {{"m", a.mark}}).toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from [临时员工提成] where [标记编号]=:m", {{"m", b.mark}}).toInt(), 1);
    EXPECT_EQ(workTotals(db()).lines, 1);
}

TEST_F(WorkLines, AStoredBillIsCopiedBackWithItsDiscountedPrices)
{
    // A leftover line from earlier work. Copying has to clear it, or it would end up in the
    // reopened bill.
    db().exec("insert into [临时消费商品] ([商品编号]) values('OLD')");
    db().exec("insert into [消费商品] ([消费编号],[商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额]) values"
              "('B1','A','甲',10,2,0.875,17.5),('B1','B','乙',3.333,1,1,3.33),('B2','C','丙',1,1,1,1)");
    copyBillLinesToWork(db(), "B1");
    QVector<QVector<QVariant>> rows;
    db().query("select [商品编号],[打折率],[折后单价],[合计金额] from [临时消费商品] order by [编号]", {}, nullptr, &rows);
    // Neither the leftover line nor bill B2's line may appear, so two rows remain.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "A");
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 0.875);
    // A stored line has no discounted unit price, so it is worked out while copying: 10 × 0.875 =
    // 8.75, and 3.333 × 1 gives 3.33 for the second line.
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 8.75);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 17.5);
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 3.33);
}

// ---- bill numbers

class BillNumbers : public ::testing::Test {
protected:
    // The default time lies on the day under test; bills of other days pass their own.
    void addBill(const QString& no, const QString& when = "2024-05-06 10:00:00")
    {
        db().exec("insert into [会员消费] ([消费编号],[会员卡号],[消费日期],[消费金额]) values(:n,'M1',:d,1)", {{"n", no}, {"d", when}});
    }
    Database& db() { return t.db(); }
    const QDate day{2024, 5, 6};
    test::TestDb t;
};

// The next number is derived from the stored bills, not from a counter: the day as eight digits,
// then the highest sequence plus one, padded to three digits. Asking twice without storing a bill
// gives the same number.
TEST_F(BillNumbers, TheDaysSequenceStartsAtOneAndFollowsTheHighest)
{
    EXPECT_EQ(nextBillNumber(db(), day), "20240506001");
    addBill("20240505007", "2024-05-05 23:59:59");  // yesterday's bills do not count
    EXPECT_EQ(nextBillNumber(db(), day), "20240506001");
    for (const char* n : {"20240506001", "20240506002", "20240506003"}) addBill(n);
    EXPECT_EQ(nextBillNumber(db(), day), "20240506004");
    db().exec("delete from [会员消费] where [消费编号]='20240506003'");
    EXPECT_EQ(nextBillNumber(db(), day), "20240506003");  // the deleted highest number is given again
    addBill("20240506003", "2024-05-06 12:00:00");        // a return takes the next number of the sequence
    EXPECT_EQ(nextBillNumber(db(), day), "20240506004");
}

// Past 999 the number grows from 11 to 12 characters. Compared as text, 202405061000 sorts below
// 20240506999, so a plain text maximum would stay at 999 and hand out 1000 again.
TEST_F(BillNumbers, MoreThan999BillsADayKeepNumberingInOrder)
{
    addBill("20240506998");
    addBill("20240506999");
    EXPECT_EQ(nextBillNumber(db(), day), "202405061000");
    addBill("202405061000");
    EXPECT_EQ(nextBillNumber(db(), day), "202405061001");
    addBill("202405061001");
    addBill("20240507001", "2024-05-07 08:00:00");

    // The member's bill list shows the newest bill first, also past 999.
    test::TestDataModule dm;
    // All four bills get the same date, so the expected order can only come from their numbers.
    for (const char* n : {"20240506999", "202405061000", "202405061001", "20240507001"})
        dm.db().exec("insert into [会员消费] ([消费编号],[会员卡号],[消费日期]) values(:n,'M1','2024-05-06 10:00:00')", {{"n", n}});
    DataSet& list = OstrelDMForm->ADOQ_xfxx;
    list.setParam("hykh", "M1").open();
    QStringList order;
    for (list.first(); !list.eof(); list.next()) order << list.text("消费编号");
    // Neither plain text nor plain numeric order gives this result: as a number 202405061000 is
    // larger than 20240507001, although it belongs to the day before. The day has to be compared
    // first, then the sequence.
    EXPECT_EQ(order, (QStringList{"20240507001", "202405061001", "202405061000", "20240506999"}));
}

// ---- payment step

struct PayCase {
    // A non-empty refusal means that no payment may result; the expected parts and text of that
    // case are then not looked at.
    const char* what;
    PayButton button;
    JointParts joint;
    double amount, balance;
    double card, cash, credit;
    const char* text;
    const char* refusal;
};

class PaymentTable : public ::testing::TestWithParam<PayCase> {};

TEST_P(PaymentTable, PartsAndTextByButton)
{
    const PayCase& c = GetParam();
    PaymentChoice choice;
    choice.button = c.button;
    choice.joint = c.joint;
    const PaymentStep s = paymentStep(choice, c.amount, c.balance);
    // Tests the first character, so an empty string marks an accepted case.
    if (*c.refusal) {
        ASSERT_FALSE(s.payment) << c.what;
        ASSERT_TRUE(s.refusal) << c.what;
        EXPECT_EQ(s.refusal->message, QString::fromUtf8(c.refusal)) << c.what;
        // There is no payment to read after a refusal, and the checks below would dereference an
        // empty optional.
        return;
    }
    ASSERT_TRUE(s.payment) << c.what;
    EXPECT_DOUBLE_EQ(s.payment->card, c.card) << c.what;
    EXPECT_DOUBLE_EQ(s.payment->cash, c.cash) << c.what;
    EXPECT_DOUBLE_EQ(s.payment->credit, c.credit) << c.what;
    EXPECT_EQ(s.payment->text, QString::fromUtf8(c.text)) << c.what;
    EXPECT_FALSE(s.payment->hung);
    EXPECT_EQ(s.payment->status(), "已结帐");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentTable,
    ::testing::Values(
        PayCase{"card: an equal balance is enough", PayButton::Card, {}, 100, 100, 100, 0, 0, "储值卡", ""},
        PayCase{"card: one cent short", PayButton::Card, {}, 100.01, 100, 0, 0, 0, "", "会员卡内余额不足，请选择其它消费方式！"},
        PayCase{"cash: the amount due, not what was tendered", PayButton::Cash, {}, 156.5, 0, 0, 156.5, 0, "现金", ""},
        PayCase{"credit card, no dialog", PayButton::Credit, {}, 80, 0, 0, 0, 80, "信用卡", ""},
        PayCase{"joint card and cash", PayButton::Joint, {true, true, false, 60, 40, 0}, 100, 100, 60, 40, 0, "联合", ""},
        PayCase{"joint parts equal at the cent", PayButton::Joint, {true, true, false, 60.1, 39.9, 0}, 100, 100, 60.1, 39.9, 0, "联合", ""},
        PayCase{"joint with only credit ticked", PayButton::Joint, {false, false, true, 0, 0, 100}, 100, 0, 0, 0, 100, "信用卡", ""},
        PayCase{"joint with only card ticked", PayButton::Joint, {true, false, false, 100, 0, 0}, 100, 100, 100, 0, 0, "储值卡", ""},
        PayCase{"joint with only cash ticked", PayButton::Joint, {false, true, false, 0, 100, 0}, 100, 0, 0, 100, 0, "现金", ""},
        PayCase{"joint parts a cent short", PayButton::Joint, {true, true, false, 60, 39.99, 0}, 100, 100, 0, 0, 0, "", "付款金额不等于结算金额，请重新输入！"},
        PayCase{"joint card part above the balance", PayButton::Joint, {true, true, false, 60, 40, 0}, 100, 59.99, 0, 0, 0, "", "储值卡余额不足，请重新输入！"},
        PayCase{"joint: a negative part of a bill the customer pays", PayButton::Joint, {true, true, false, 110, -10, 0}, 100, 200, 0, 0, 0, "", "用现金支付不能是负数！"},
        // Goods brought back: the shop pays the money back.
        PayCase{"money back onto the card needs no balance", PayButton::Card, {}, -24, 0, -24, 0, 0, "储值卡", ""},
        PayCase{"money back in cash", PayButton::Cash, {}, -24, 0, 0, -24, 0, "现金", ""},
        PayCase{"money back jointly to the card and in cash", PayButton::Joint, {true, true, false, -10, -14, 0}, -24, 0, -10, -14, 0, "联合", ""},
        PayCase{"money back jointly, parts a cent short", PayButton::Joint, {true, true, false, -10, -13.99, 0}, -24, 0, 0, 0, 0, "", "付款金额不等于结算金额，请重新输入！"},
        PayCase{"money back jointly with a part taken", PayButton::Joint, {true, true, false, -30, 6, 0}, -24, 100, 0, 0, 0, "", "结算金额是负数，用现金支付不能是正数！"}));

TEST(PaymentDialogs, CashChangeAndTendered)
{
    EXPECT_DOUBLE_EQ(changeFor(156.5, 200), 43.5);
    // An empty check means accepted; paying exactly the amount is enough.
    EXPECT_FALSE(checkTendered(156.5, 156.5));
    const Check short_ = checkTendered(156.5, 156.49);
    ASSERT_TRUE(short_);
    EXPECT_EQ(short_->message, "付款金额小于应付金额，请重新输入！");
    // The message is shown as a notice rather than an error, and the field names the box it
    // concerns.
    EXPECT_FALSE(short_->error);
    EXPECT_EQ(short_->field, "paid");
    // Ticking a box fills it with what the two others leave.
    EXPECT_DOUBLE_EQ(jointFill(100, 0, 0), 100);
    EXPECT_DOUBLE_EQ(jointFill(100, 100, 0), 0);
    EXPECT_DOUBLE_EQ(jointFill(100, 60.1, 0), 39.9);
}

TEST(PaymentDialogs, MoneyPaidBackInCash)
{
    // Nothing is tendered; the change is what the customer is handed.
    EXPECT_DOUBLE_EQ(presetTendered(156.5), 156.5);
    EXPECT_DOUBLE_EQ(presetTendered(-24.5), 0);
    // The usual formula still holds: 0 - (-24.5) = 24.5.
    EXPECT_DOUBLE_EQ(changeFor(-24.5, 0), 24.5);
    EXPECT_FALSE(checkTendered(-24.5, 0));
}

TEST(PaymentDialogs, JointCardProposalAndWhatIsLeftToPay)
{
    // The card proposes at most its balance; money back onto the card is proposed whole.
    EXPECT_DOUBLE_EQ(jointCardFill(300, 0, 200), 200);
    // 250 of the 300 is already covered, so only 50 is proposed although the card holds 200.
    EXPECT_DOUBLE_EQ(jointCardFill(300, 250, 200), 50);
    // An overdrawn card proposes nothing rather than a negative part.
    EXPECT_DOUBLE_EQ(jointCardFill(300, 0, -5), 0);
    EXPECT_DOUBLE_EQ(jointCardFill(-24, 0, 0), -24);

    // The text depends on the sign of the amount and on whether the parts fall short or go beyond
    // it. For -24 with -10 entered, 14 is still to be given back; with -30 entered, the parts are
    // 6 too much.
    const struct {
        double amount;
        JointParts parts;
        const char* line;
    } cases[] = {{300, {true, false, false, 200, 0, 0}, "还需支付：100元"},
                 {100, {true, true, false, 60.1, 39.9, 0}, "还需支付：0元"},
                 {100, {true, true, true, 60, 30, 9.99}, "还需支付：0.01元"},
                 {100, {true, true, false, 60, 45, 0}, "超出结算金额：5元"},
                 {-24, {true, false, false, -10, 0, 0}, "还需退还：14元"},
                 {-24, {true, true, false, -10, -14, 0}, "还需退还：0元"},
                 {-24, {true, true, false, -10, -20, 0}, "超出结算金额：6元"}};
    for (const auto& c : cases) EXPECT_EQ(jointRemainingText(c.amount, c.parts), c.line) << c.line;
}

// Each part is checked as it is typed: its sign must match the amount's, and zero fits both. -0
// counts as zero, and an empty box reads as 0.
TEST(PaymentDialogs, TypedJointPartsTakeTheSignOfTheAmount)
{
    const struct {
        const char* text;
        double amount;
        double value;
        const char* refusal;
    } cases[] = {{"", 100, 0, ""},
                 {"60", 100, 60, ""},
                 {"-10", -24, -10, ""},
                 {"-0", 100, 0, ""},
                 {"-10", 100, 0, "储值卡支付不能是负数！"},
                 {"10", -24, 0, "结算金额是负数，储值卡支付不能是正数！"},
                 {"1-0", -24, 0, "储值卡支付必须是数字！"},
                 {"-10000000000", -24, 0, "储值卡支付不能大于9999999999.99！"}};
    for (const auto& c : cases) {
        const TypedNumber<double> v = readJointPart(c.text, "储值卡支付", c.amount);
        EXPECT_EQ(v.refusal, QString::fromUtf8(c.refusal)) << c.text;
        // The value is compared only for accepted text; for a refused case the zero in the table
        // is a filler.
        if (v.ok()) {
            EXPECT_DOUBLE_EQ(v.value, c.value) << c.text;
        }
    }
}

// A hung bill is not paid yet, so all three parts stay 0 even though its text reads 现金. The status
// tells it apart, and the typed name is trimmed before it is kept.
TEST(PaymentDialogs, HangingBooksNoPartAndKeepsTheTypedName)
{
    PaymentChoice c;
    c.button = PayButton::Hang;
    c.hang = {"0000", " 王先生 ", "139", "东街", ""};
    const PaymentStep s = paymentStep(c, 80, 0);
    ASSERT_TRUE(s.payment);
    EXPECT_TRUE(s.payment->hung);
    EXPECT_EQ(s.payment->status(), "挂单");
    EXPECT_EQ(s.payment->text, "现金");
    EXPECT_EQ(s.payment->billName, "王先生");
    EXPECT_DOUBLE_EQ(s.payment->card + s.payment->cash + s.payment->credit, 0);
}
