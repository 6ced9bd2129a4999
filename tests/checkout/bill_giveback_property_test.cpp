// Property: whatever bills, returns and count bills are settled, deleting all of them in any order
// gives back exactly what they took. Deletion credits the card with the whole bill amount whatever
// the payment means and leaves the cash-back, so the balance ends up off by what the cashier
// took outside the card plus the cash-back; a money or return line of a count service gives its
// quantity to that count card. Everything else comes back to where it started.
#include "app/session.h"
#include "checkout/bill_deletion.h"
#include "checkout/bill_lines.h"
#include "checkout/count_consumption.h"
#include "checkout/returns.h"
#include "checkout/settlement.h"
#include "data/clock.h"
#include "data/values.h"
#include "support/test_db.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace qv;
using namespace qv::bill;

namespace {

const QStringList kItems{"G1", "G2", "S1", "C1"};
const QStringList kCountServices{"S1", "C1"};

// Everything a bill can move for member M1, read once before the first bill and once after the
// last deletion. Stock is keyed by item code, uses by count service code.
struct State {
    double balance = 0, consumed = 0;
    int points = 0, remaining = 0;
    QMap<QString, double> stock;
    QMap<QString, int> uses;
};

class GiveBack : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override
    {
        // The operator and the clock are set through free functions, not through the fixture's
        // database. One fixed moment also puts all the bills on the same day, so they share one
        // number sequence.
        setCurrentOperator("小李");
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        db().exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                  "values('02','银卡',0.9,0.8,0,99999)");
        db().exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                  "values('2','满百返五','消费优惠',0,100,5,'',2)");
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],[剩余次数],[自动升级]) "
                  "values('M1','张三','银卡','满百返五',300,'可用',5000,800,40,0)");
        // The four items cover different paths: G1 has a lowest rate of 0.85 and no pool, G2 a
        // pool of 5 in mode 2, S1 is a service with a pool of 10 in mode 1, and C1 is a product
        // that also has a count card.
        db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                  "('G1','咖啡',9.99,50,0.85,0,'饮料',0),('G2','礼盒',30,20,0,5,'饮料',2),('S1','按摩',50,0,0,10,'服务类',1),"
                  "('C1','面膜',20,30,0,0,'护肤品',0)");
        db().exec("insert into [积分商品] ([商品编号],[商品名称],[所得积分]) values('G2','礼盒',5)");
        // The 25 and 15 uses add up to the 40 remaining uses on the member's row; state() reads
        // both sides, so both must come back.
        db().exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) values"
                  "('M1','S1','按摩',500,25,'2024-01-01 10:00:00'),('M1','C1','面膜',300,15,'2024-02-01 10:00:00')");
        db().exec("insert into [员工信息] ([员工姓名]) values('小王')");
    }
    void TearDown() override
    {
        // Both values outlive the fixture object, so they are set back to empty for the tests that
        // follow.
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    Database& db() { return t.db(); }

    State state()
    {
        State s;
        QVector<QVector<QVariant>> m;
        db().query("select [卡内余额],[累计消费],[会员积分],[剩余次数] from [会员信息] where [会员卡号]='M1'", {}, nullptr, &m);
        s.balance = m[0][0].toDouble();
        s.consumed = m[0][1].toDouble();
        s.points = m[0][2].toInt();
        s.remaining = m[0][3].toInt();
        for (const QString& c : kItems)
            s.stock[c] = db().scalar("select [数量] from [商品信息] where [商品编号]=:c", {{"c", c}}).toDouble();
        for (const QString& c : kCountServices)
            s.uses[c] = db().scalar("select [可用次数] from [会员计次充值] where [服务编号]=:c", {{"c", c}}).toInt();
        return s;
    }

    // Random lines in the work table, each with a commission share when the item has a pool.
    void randomLines(std::mt19937& rng)
    {
        db().exec("delete from [临时消费商品]");
        db().exec("delete from [临时员工提成]");
        // Zero lines is a valid draw, so bills without goods are settled and deleted too.
        const int n = std::uniform_int_distribution<int>(0, 4)(rng);
        for (int i = 0; i < n; ++i) {
            const QString code = kItems[std::uniform_int_distribution<int>(0, kItems.size() - 1)(rng)];
            const double quantity = std::uniform_int_distribution<int>(1, 3)(rng);
            const auto item = findItem(db(), code);
            const AddedLine l =
                appendLine(db(), {code, item->name, item->listPrice, itemRate({0.9, 0.8}, item, item->minimumRate), quantity, std::nullopt});
            if (item->pool != 0)
                db().exec("insert into [临时员工提成] values('小王',:p,:q,:x,:m,:b)",
                          {{"p", item->pool}, {"q", quantity}, {"x", item->listPrice}, {"m", item->commissionMode}, {"b", l.mark}});
            // The same code can be drawn more than once in a bill, so the quantities are summed
            // per code. The caller clears the map first.
            lineQuantities[code] += quantity;
        }
    }
    void randomPoints(std::mt19937& rng)
    {
        const bool on = std::bernoulli_distribution(0.6)(rng);
        const int threshold = std::uniform_int_distribution<int>(0, 1)(rng) * 100;
        db().exec("update [积分设置] set [启用积分]=:e,[积分规则]=1,[消费积分]=10,[累计积分]=:t", {{"e", on ? 1 : 0}, {"t", threshold}});
    }

    void moneyBill(std::mt19937& rng)
    {
        randomPoints(rng);
        lineQuantities.clear();
        randomLines(rng);
        double amount = workTotals(db()).amount;
        // Three bills in ten get an amount that does not match their lines: 100 becomes 91, and an
        // empty bill becomes 1. Deletion has to work from the booked amount, not from the goods.
        if (std::bernoulli_distribution(0.3)(rng)) amount = roundCent(amount * 0.9 + 1);  // typed over the total
        NewBill b{"M1", "张三", "满百返五", "银卡", shortNumber(amount), "10", "", {}};
        const int means = std::uniform_int_distribution<int>(0, 4)(rng);
        // The cast needs the PayButton values to run from 0 to 4.
        b.payment.button = PayButton(means);
        if (b.payment.button == PayButton::Joint) {
            const double card = roundCent(amount / 2);
            // The cash part is the remainder, not a second rounded half. With 25.47 the halves
            // differ by a cent, and rounding each alone could miss the total and get the payment
            // refused.
            b.payment.joint = {true, true, false, card, roundCent(amount - card), 0};
        } else if (b.payment.button == PayButton::Hang) {
            b.payment.hang = {"M1", "张三", "139", "南街", ""};
        }
        const Settlement s = settleNewBill(db(), b);
        ASSERT_FALSE(s.refusal) << s.refusal->message.toStdString();
        ASSERT_TRUE(s.done);
        bills << s.done->billNo;
        // Settling takes the card part and adds the cash-back; deletion then credits the whole
        // amount. A cash bill of 100 with 5 cash-back therefore leaves 100 - 0 + 5 = 105 more on
        // the card.
        balanceDrift += s.done->amount - s.done->payment.card + s.done->cashBack;
        // Selling a count service for money draws no use, yet deleting the bill adds the quantity
        // to the count card.
        for (auto it = lineQuantities.begin(); it != lineQuantities.end(); ++it)
            if (kCountServices.contains(it.key())) usesDrift[it.key()] += it.value();
    }

    void returnBill(std::mt19937& rng)
    {
        randomPoints(rng);
        startReturn(db(), "银卡");
        lineQuantities.clear();
        randomLines(rng);
        // Returned lines are booked without commission shares, so those randomLines() has just
        // added are dropped.
        db().exec("delete from [临时员工提成]");
        const double amount = workTotals(db()).amount;
        const ReturnBooking r = bookReturn(db(), {"M1", "张三", "满百返五", "银卡", shortNumber(amount), "10", ""});
        ASSERT_FALSE(r.refusal) << r.refusal->message.toStdString();
        ASSERT_TRUE(r.done);
        bills << r.done->billNo;
        // Only the cash-back stays behind after a return is deleted, here with the opposite sign
        // to a money bill. The uses drift is reversed in the same way below.
        balanceDrift -= r.done->cashBack;
        for (auto it = lineQuantities.begin(); it != lineQuantities.end(); ++it)
            if (kCountServices.contains(it.key())) usesDrift[it.key()] -= it.value();
    }

    void countBill(std::mt19937& rng)
    {
        ASSERT_FALSE(startCountConsumption(db(), "M1"));
        for (const QString& code : kCountServices) {
            if (!std::bernoulli_distribution(0.7)(rng)) continue;
            const int left = db().scalar("select [剩余次数] from [临时消费次数] where [服务编号]=:c", {{"c", code}}).toInt();
            // Capped by the uses still left, so the choice is not refused. Zero is possible and is
            // passed on as an unticked service.
            const int n = std::uniform_int_distribution<int>(0, std::min(left, 3))(rng);
            const ServiceChoice c = chooseServiceUse(db(), {code, code, left, QString(), 0}, n > 0, QString::number(n));
            ASSERT_FALSE(c.refusal);
            int mark = 0;
            if (c.use->commission) {
                // The share and the recorded use carry the same mark, which ties them together. A
                // service without commission keeps mark 0.
                mark = c.use->placeholderMark;
                db().exec("insert into [临时员工提成] values('小王',5,:q,:x,1,:b)", {{"q", n}, {"x", c.use->commission->listPrice}, {"b", mark}});
            }
            recordServiceUse(db(), code, c.use->used, c.use->uses, QString(), mark);
        }
        // Settled even when both services were skipped; such a bill must still get a number. No
        // drift is added, since deletion returns exactly the uses taken.
        const CountSettlement s = settleCountConsumption(db(), {"M1", "张三", "满百返五", "银卡", ""});
        ASSERT_TRUE(s.done);
        bills << s.done->billNo;
    }

    test::TestDb t;
    QStringList bills;
    // Expected difference between the final and the first balance, summed over all bills of the
    // run.
    double balanceDrift = 0;
    QMap<QString, double> lineQuantities;
    // Whole numbers are enough here, because the random line quantities are integers from 1 to 3.
    QMap<QString, int> usesDrift;
};

} // namespace

TEST_P(GiveBack, DeletingEveryBillInAnyOrderGivesBackWhatTheyTook)
{
    // The seed is the test parameter, so a failing case can be run again with the same draws.
    std::mt19937 rng(GetParam());
    const State before = state();
    const int n = std::uniform_int_distribution<int>(4, 10)(rng);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0: moneyBill(rng); break;
        case 1: returnBill(rng); break;
        default: countBill(rng); break;
        }
        // A failed ASSERT inside a helper only leaves that helper, so the loop has to stop here
        // itself.
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(bills.size(), n);
    // Deletion goes by number alone; a repeated number would make one call stand for two bills.
    ASSERT_EQ(QSet<QString>(bills.begin(), bills.end()).size(), n) << "bill numbers are unique";
    std::shuffle(bills.begin(), bills.end(), rng);
    for (const QString& no : bills) ASSERT_TRUE(deleteBill(db(), no)) << no.toStdString();
    // Deleting once more gives nothing back.
    EXPECT_FALSE(deleteBill(db(), bills.first()));

    const State after = state();
    EXPECT_NEAR(after.balance, before.balance + balanceDrift, 1e-6);
    EXPECT_NEAR(after.consumed, before.consumed, 1e-6);
    EXPECT_EQ(after.points, before.points);
    EXPECT_EQ(after.remaining, before.remaining);
    for (const QString& c : kItems) EXPECT_NEAR(after.stock[c], before.stock[c], 1e-9) << c.toStdString();
    // value() yields 0 for a service that no money or return bill contained.
    for (const QString& c : kCountServices) EXPECT_EQ(after.uses[c], before.uses[c] + usesDrift.value(c)) << c.toStdString();
    // SetUp() puts no rows into these tables, so any row left over belongs to a bill that was not
    // fully removed.
    for (const char* table : {"会员消费", "消费商品", "员工提成", "挂帐单"})
        EXPECT_EQ(db().scalar(QString("select count(*) from [%1]").arg(QString::fromUtf8(table))).toInt(), 0) << table;
}

// The upper bound is exclusive: seeds 1 to 12, each with a fresh fixture and database.
INSTANTIATE_TEST_SUITE_P(Seeds, GiveBack, ::testing::Range(1u, 13u));
