/*
 * Exercises the settling of a bill directly against a test database, without windows. Lines go
 * into the work table 临时消费商品 through appendLine, and settleNewBill turns them, the typed amount
 * and the chosen payment button into stored rows, stock changes, points and a new card balance. It
 * answers with a refusal or a done result, or throws DbError; a refusal or an exception must leave
 * nothing behind. The second fixture builds on the first by hanging a bill in SetUp, so its tests
 * can take that bill back, pay it or delete it.
 */
#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/hang_bills.h"
#include "checkout/settlement.h"
#include "data/clock.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::bill;

namespace {

class Settle : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentOperator("小李");
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        db().exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                  "values('02','银卡',0.9,0.8,0,99999)");
        // 自动升级 is 0 here, so the level stays 银卡 unless a test switches it on; the balance of 200
        // and the 1000 consumed are the starting points of the sums below.
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],[自动升级],"
                  "[联系电话],[联系地址]) values('M1','张三','银卡','不优惠',0,'可用',200,1000,0,'139','南街')");
        // P1 has a minimum rate of 0.85, above the product rate 0.8, so at member rates it is
        // charged at 0.85. P2 has one unit in stock, which lets a test sell below zero.
        db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                  "('P1','咖啡',9.99,5,0.85,0,'饮料',0),('S1','按摩',50,0,0,10,'服务类',1),('P2','茶叶',50,1,0,0,'饮料',0)");
        // Counts of work rows must cover only what a test adds itself, so both work tables start
        // empty.
        db().exec("delete from [临时消费商品]");
        db().exec("delete from [临时员工提成]");
    }
    void TearDown() override
    {
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    Database& db() { return t.db(); }

    AddedLine line(const QString& code, double quantity, const Rates& rates = {0.9, 0.8})
    {
        const auto item = findItem(db(), code);
        // The returned AddedLine carries the rounded amount and the mark by which a commission
        // share finds its line.
        return appendLine(db(), {code, item->name, item->listPrice, itemRate(rates, item, item->minimumRate), quantity, std::nullopt});
    }
    NewBill bill(const QString& amount, PayButton button = PayButton::Card, const QString& card = "M1")
    {
        NewBill b;
        b.card = card;
        b.name = card == "0000" ? "散客" : "张三";
        b.modeName = "不优惠";
        b.level = card == "0000" ? "无卡客户" : "银卡";
        b.amount = amount;
        b.pointsBase = "10";
        b.note = " 生日 ";
        b.payment.button = button;
        return b;
    }
    Settlement settle(const NewBill& b)
    {
        Settlement s = settleNewBill(db(), b);
        // EXPECT lets the test go on after a refusal, so a caller asserts done before it reads the
        // result. Tests that want a refusal call settleNewBill directly.
        EXPECT_FALSE(s.refusal) << (s.refusal ? s.refusal->message.toStdString() : "");
        return s;
    }
    void pointsOn(double base = 10, double threshold = 0)
    {
        db().exec("update [积分设置] set [启用积分]=1,[积分规则]=1,[消费积分]=:b,[累计积分]=:t", {{"b", base}, {"t", threshold}});
    }
    QVariant member(const QString& column, const QString& card = "M1")
    {
        // A column name cannot be a bound parameter, so it is put into the text; the card number
        // is bound.
        return db().scalar(QString("select [%1] from [会员信息] where [会员卡号]=:k").arg(column), {{"k", card}});
    }
    double stock(const QString& code) { return db().scalar("select [数量] from [商品信息] where [商品编号]=:c", {{"c", code}}).toDouble(); }
    int count(const QString& table) { return db().scalar(QString("select count(*) from [%1]").arg(table)).toInt(); }
    QVariantMap row(const QString& sql)
    {
        QStringList cols;
        QVector<QVector<QVariant>> rows;
        db().query(sql, {}, &cols, &rows);
        QVariantMap m;
        // Only the first row is returned. With no row the map stays empty, and its keys then read
        // as null, that is 0 or empty text.
        if (!rows.isEmpty())
            for (int i = 0; i < cols.size(); ++i) m[cols[i]] = rows.first()[i];
        return m;
    }
    test::TestDb t;
};

} // namespace

TEST_F(Settle, ANewBillWritesItsLinesBillStockCommissionsAndMember)
{
    const AddedLine coffee = line("P1", 3);
    const AddedLine massage = line("S1", 1);
    // The share belongs to the massage through the line's mark, which must come out again in the
    // 员工提成 row.
    db().exec("insert into [临时员工提成] ([员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号]) values('小王',10,1,50,1,:m)",
              {{"m", massage.mark}});
    // 3 × 9.99 = 29.97, times 0.85 is 25.4745, rounded to 25.47; the massage is 50 × 0.9. Together
    // they make the 70.47 typed below.
    EXPECT_DOUBLE_EQ(coffee.amount, 25.47);
    EXPECT_DOUBLE_EQ(massage.amount, 45.00);

    const Settlement s = settle(bill("70.47"));
    ASSERT_TRUE(s.done);
    EXPECT_EQ(s.done->billNo, "20240506001");
    EXPECT_DOUBLE_EQ(s.done->balance, 129.53);

    const QVariantMap b = row("select * from [会员消费]");
    EXPECT_EQ(b["消费编号"].toString(), "20240506001");
    EXPECT_EQ(b["会员姓名"].toString(), "张三");
    EXPECT_EQ(b["会员卡等级"].toString(), "银卡");
    EXPECT_EQ(b["消费日期"].toString(), "2024-05-06 09:30:00");
    EXPECT_DOUBLE_EQ(b["消费金额"].toDouble(), 70.47);
    EXPECT_EQ(b["操作员"].toString(), "小李");
    EXPECT_EQ(b["消费备注"].toString(), "生日");
    EXPECT_EQ(b["收款方式"].toString(), "储值卡");
    EXPECT_EQ(b["结帐状态"].toString(), "已结帐");
    EXPECT_DOUBLE_EQ(b["储值卡"].toDouble(), 70.47);
    EXPECT_DOUBLE_EQ(b["现金"].toDouble(), 0);
    EXPECT_EQ(b["消费次数"].toInt(), 0);

    const QVariantMap l = row("select * from [消费商品] where [商品编号]='P1'");
    EXPECT_EQ(l["优惠方式"].toString(), "不优惠");
    EXPECT_DOUBLE_EQ(l["单价"].toDouble(), 9.99);
    EXPECT_DOUBLE_EQ(l["数量"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(l["合计金额"].toDouble(), 29.97);  // undiscounted
    EXPECT_DOUBLE_EQ(l["折扣率"].toDouble(), 0.85);
    EXPECT_DOUBLE_EQ(l["折后金额"].toDouble(), 25.47);
    EXPECT_EQ(l["标记编号"].toInt(), coffee.mark);
    EXPECT_EQ(l["所属类别"].toString(), "饮料");
    EXPECT_EQ(l["操作员"].toString(), "小李");

    EXPECT_DOUBLE_EQ(stock("P1"), 2);
    EXPECT_DOUBLE_EQ(stock("S1"), 0);  // service items never move stock
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 129.53);
    EXPECT_DOUBLE_EQ(member("累计消费").toDouble(), 1070.47);
    const QVariantMap c = row("select * from [员工提成]");
    EXPECT_EQ(c["消费编号"].toString(), "20240506001");
    EXPECT_EQ(c["会员卡号"].toString(), "M1");
    EXPECT_EQ(c["标记编号"].toInt(), massage.mark);
    // The receipt reads the lines of the settled bill from the work table.
    EXPECT_EQ(count("临时消费商品"), 2);
}

TEST_F(Settle, StockMayGoBelowZeroAndANegativeQuantityRaisesIt)
{
    line("P2", 1);
    ASSERT_TRUE(settle(bill("40")).done);
    // Settling leaves the work lines in place, so without this delete the next bill would still
    // find the first line.
    db().exec("delete from [临时消费商品]");
    line("P2", 1);
    ASSERT_TRUE(settle(bill("40")).done);
    EXPECT_DOUBLE_EQ(stock("P2"), -1);
    db().exec("delete from [临时消费商品]");
    const AddedLine back = line("P2", -1);
    // −1 × 50 × 0.8; booking this line brings the stock from −1 back to 0.
    EXPECT_DOUBLE_EQ(back.amount, -40);
    const Settlement s = settle(bill("-40"));
    ASSERT_TRUE(s.done);
    EXPECT_EQ(s.done->billNo, "20240506003");
    EXPECT_DOUBLE_EQ(stock("P2"), 0);
}

TEST_F(Settle, ABillWithoutLinesChargesTheTypedAmount)
{
    // No work line backs this amount: 100 is taken as typed and added to 累计消费, 1000 + 100.
    const Settlement s = settle(bill("100", PayButton::Cash));
    ASSERT_TRUE(s.done);
    EXPECT_EQ(count("消费商品"), 0);
    EXPECT_DOUBLE_EQ(row("select * from [会员消费]")["现金"].toDouble(), 100);
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 200);  // cash does not touch the card
    EXPECT_DOUBLE_EQ(member("累计消费").toDouble(), 1100);
}

TEST_F(Settle, RefusalsWriteNothing)
{
    line("P1", 1);
    // With points off a zero base is accepted, so points are switched on before the base is tried.
    pointsOn(10);
    NewBill b = bill("8.49");
    b.pointsBase = "0";
    Settlement s = settleNewBill(db(), b);
    ASSERT_TRUE(s.refusal);
    EXPECT_EQ(s.refusal->message, "积分基数不能是零！");
    EXPECT_TRUE(s.refusal->error);
    EXPECT_EQ(s.refusal->field, billField::pointsBase);

    b.pointsBase = "0.004";  // rounds to 0
    EXPECT_EQ(settleNewBill(db(), b).refusal->message, "积分基数不能是零！");
    b.pointsBase = "-";
    EXPECT_EQ(settleNewBill(db(), b).refusal->message, "积分基数必须是数字！");
    b.pointsBase = "-5";
    EXPECT_EQ(settleNewBill(db(), b).refusal->message, "积分基数不能是负数！");
    // A fresh bill brings the base back to 10, so now the amount is what fails. The limit counts
    // without the sign, so a large negative amount is refused too.
    b = bill("-99999999999");
    EXPECT_EQ(settleNewBill(db(), b).refusal->message, "此次消费金额不能大于9999999999.99！");
    b = bill("abc");
    EXPECT_EQ(settleNewBill(db(), b).refusal->message, "此次消费金额必须是数字！");
    EXPECT_EQ(settleNewBill(db(), b).refusal->field, billField::amount);

    // One cent above the balance of 200.
    s = settleNewBill(db(), bill("200.01"));
    ASSERT_TRUE(s.refusal);
    EXPECT_EQ(s.refusal->message, "会员卡内余额不足，请选择其它消费方式！");

    EXPECT_EQ(count("会员消费"), 0);
    EXPECT_EQ(count("消费商品"), 0);
    EXPECT_DOUBLE_EQ(stock("P1"), 5);
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 200);
}

TEST_F(Settle, ACardReplacedAtAnotherTillMeanwhileIsRefusedWithNothingWritten)
{
    line("P1", 1);
    // Another till gives the member a new card number after this bill was opened for M1.
    db().exec("update [会员信息] set [会员卡号]='M9' where [会员卡号]='M1'");
    // Cash takes nothing from the card, yet the member's row must still be found, so the four
    // buttons tried here are refused alike.
    for (PayButton button : {PayButton::Cash, PayButton::Credit, PayButton::Hang, PayButton::Card}) {
        NewBill b = bill("8.49", button);
        b.payment.hang = {"M1", "张三", "", "", ""};
        const Settlement s = settleNewBill(db(), b);
        ASSERT_TRUE(s.refusal);
        EXPECT_EQ(s.refusal->message, kMemberGone);
        EXPECT_FALSE(s.refusal->error);
    }
    EXPECT_EQ(checkBeforePayment(db(), bill("8.49")).refusal->message, kMemberGone);
    EXPECT_EQ(count("会员消费"), 0);
    EXPECT_EQ(count("消费商品"), 0);
    EXPECT_EQ(count("挂帐单"), 0);
    EXPECT_DOUBLE_EQ(stock("P1"), 5);
    EXPECT_DOUBLE_EQ(member("累计消费", "M9").toDouble(), 1000);
}

TEST_F(Settle, AZeroBaseIsAcceptedWhenPointsDoNotApply)
{
    NewBill b = bill("10");
    b.pointsBase = "0";
    EXPECT_TRUE(settle(b).done);
}

TEST_F(Settle, TheBalanceIsReadInTheTransactionNotTakenFromTheWindow)
{
    // Another till took money from the card after this bill was started.
    db().exec("update [会员信息] set [卡内余额]=[卡内余额]-150 where [会员卡号]='M1'");
    Settlement s = settleNewBill(db(), bill("80"));
    ASSERT_TRUE(s.refusal);
    EXPECT_EQ(s.refusal->message, "会员卡内余额不足，请选择其它消费方式！");
    s = settle(bill("50"));
    ASSERT_TRUE(s.done);
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 0);
}

TEST_F(Settle, AFailureHalfWayLeavesNothingOfTheBill)
{
    line("P1", 3);
    line("S1", 1);
    db().exec("insert into [临时员工提成] ([员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号]) values('小王',10,1,50,1,1)");
    // The bill row fails after the stock and the lines were written.
    db().execScript("create trigger fail_bill before insert on [会员消费] begin select raise(ABORT, '磁盘已满'); end;");
    // The hang path writes 挂帐单 as well, so it is tried separately. The second round starts from
    // the same figures because the first was rolled back whole.
    for (PayButton button : {PayButton::Card, PayButton::Hang}) {
        NewBill b = bill("70.47", button);
        b.payment.hang = {"M1", "张三", "139", "南街", ""};
        try {
            settleNewBill(db(), b);
            // Reached only when no exception came; without it a swallowed failure would pass this
            // block unseen.
            ADD_FAILURE() << "the failure did not reach the caller";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains("磁盘已满")) << e.text().toStdString();
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(count("消费商品"), 0);
        EXPECT_EQ(count("挂帐单"), 0);
        EXPECT_EQ(count("员工提成"), 0);
        EXPECT_DOUBLE_EQ(stock("P1"), 5);
        EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 200);
        EXPECT_DOUBLE_EQ(member("累计消费").toDouble(), 1000);
    }
    // The bill stays open: its lines and shares are still there for another try.
    EXPECT_EQ(count("临时消费商品"), 2);
    EXPECT_EQ(count("临时员工提成"), 1);
}

TEST_F(Settle, CashBackOfTheDiscountMode)
{
    db().exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) values"
              "('5','满百返五','消费金额转现金',0,100,5,'',2),('6','零步长','消费金额转现金',0,0,5,'',2)");
    // The balance of 250 holds two full steps of 100, which leaves 50. 50 + 80 = 130 reaches one
    // more step and pays 5, while 50 + 40 = 90 reaches none.
    EXPECT_DOUBLE_EQ(cashBack(100, 5, 250, 80), 5);
    EXPECT_DOUBLE_EQ(cashBack(100, 5, 250, 40), 0);
    // A step of 0 gives nothing back instead of dividing by it.
    EXPECT_DOUBLE_EQ(cashBack(0, 5, 250, 80), 0);

    db().exec("update [会员信息] set [卡内余额]=250");
    NewBill b = bill("80");
    b.modeName = "满百返五";
    Settlement s = settle(b);
    ASSERT_TRUE(s.done);
    EXPECT_DOUBLE_EQ(s.done->cashBack, 5);
    // 250 − 80 + 5: the cash back goes onto the card.
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 175);

    b.modeName = "零步长";
    s = settle(b);
    ASSERT_TRUE(s.done);
    EXPECT_DOUBLE_EQ(s.done->cashBack, 0);
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 95);
}

TEST_F(Settle, SpecialItemsAndTheAmountEarnPoints)
{
    pointsOn(10, 0);
    // Of the two rows for P2 the first counts, 5 points and not 8.
    db().exec("insert into [积分商品] ([商品编号],[商品名称],[所得积分]) values('P2','茶叶',5),('P2','茶叶',8)");
    line("P2", 2);  // 80.00 at the product rate
    // 95 is typed over the 80 of the lines, and the amount points follow the typed figure.
    const Settlement s = settle(bill("95"));
    ASSERT_TRUE(s.done);
    EXPECT_EQ(s.done->points, 19);  // 5 × 2 + trunc(95 / 10)
    EXPECT_EQ(s.done->memberPoints, 19);
    EXPECT_EQ(member("会员积分").toInt(), 19);
    EXPECT_EQ(row("select * from [会员消费]")["所得积分"].toInt(), 19);
    EXPECT_EQ(row("select * from [消费商品]")["所得积分"].toInt(), 5);  // per unit, first row of the item
}

TEST_F(Settle, TheAutomaticLevelFollowsTheNewPoints)
{
    pointsOn(10, 0);
    // Other levels are removed so that only the two ranges below can match; they meet at 999 and
    // 1000 without a gap.
    db().exec("delete from [储值卡等级]");
    db().exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) values"
              "('01','普通会员',1,1,0,999),('02','金卡',0.8,0.8,1000,99999)");
    db().exec("update [会员信息] set [会员积分]=995,[自动升级]=1,[会员卡等级]='普通会员'");
    const Settlement s = settle(bill("100"));
    ASSERT_TRUE(s.done);
    // 995 + trunc(100 / 10) = 1005, which falls in the range of 金卡.
    EXPECT_EQ(s.done->memberPoints, 1005);
    EXPECT_EQ(s.done->level, QString("金卡"));
    EXPECT_EQ(member("会员卡等级").toString(), "金卡");
}

TEST_F(Settle, TheWalkInCardNeverEarnsPointsNorChangesLevel)
{
    pointsOn(10, 0);
    db().exec("insert into [积分商品] ([商品编号],[商品名称],[所得积分]) values('P2','茶叶',5)");
    // Everything that could give points or a level is on: the setting, a special item and 自动升级.
    // The walk-in card must be left out all the same.
    db().exec("update [会员信息] set [自动升级]=1 where [会员卡号]='0000'");
    line("P2", 1, {1, 1});
    const Settlement s = settle(bill("50", PayButton::Cash, "0000"));
    ASSERT_TRUE(s.done);
    EXPECT_EQ(s.done->points, 0);
    EXPECT_FALSE(s.done->level);
    EXPECT_EQ(member("会员积分", "0000").toInt(), 0);
    EXPECT_EQ(member("会员卡等级", "0000").toString(), "无卡客户");
    EXPECT_DOUBLE_EQ(member("累计消费", "0000").toDouble(), 50);
    EXPECT_EQ(row("select * from [消费商品]")["所得积分"].toInt(), 0);
}

TEST_F(Settle, AHungWalkInBillStoresTheTypedNameInAllThreeTables)
{
    line("P1", 1, {1, 1});
    NewBill b = bill("9.99", PayButton::Hang, "0000");
    b.note = "明天来取";
    // The typed name replaces 散客, and the blanks around name, phone and note are cut off before
    // storing.
    b.payment.hang = {"0000", " 王先生 ", " 13800000000 ", "东街", " 明天来取 "};
    const Settlement s = settle(b);
    ASSERT_TRUE(s.done);
    EXPECT_TRUE(s.done->payment.hung);
    EXPECT_EQ(s.done->billName, "王先生");

    const QVariantMap h = row("select * from [挂帐单]");
    EXPECT_EQ(h["挂帐单号"].toString(), s.done->billNo);
    EXPECT_EQ(h["挂帐时间"].toString(), "2024-05-06 09:30:00");
    EXPECT_DOUBLE_EQ(h["挂帐金额"].toDouble(), 9.99);
    EXPECT_EQ(h["会员卡号"].toString(), "0000");
    EXPECT_EQ(h["会员姓名"].toString(), "王先生");
    EXPECT_EQ(h["联系电话"].toString(), "13800000000");
    EXPECT_EQ(h["备注信息"].toString(), "明天来取");
    const QVariantMap bl = row("select * from [会员消费]");
    EXPECT_EQ(bl["会员姓名"].toString(), "王先生");
    EXPECT_EQ(bl["结帐状态"].toString(), "挂单");
    // The payment columns say 现金 with 0 until the bill is paid; 挂单 is what marks it as open.
    EXPECT_EQ(bl["收款方式"].toString(), "现金");
    EXPECT_DOUBLE_EQ(bl["现金"].toDouble(), 0);
    EXPECT_EQ(row("select * from [消费商品]")["会员姓名"].toString(), "王先生");
    // Booked now: stock and accumulated consumption; the payment comes later.
    EXPECT_DOUBLE_EQ(stock("P1"), 4);
    EXPECT_DOUBLE_EQ(member("累计消费", "0000").toDouble(), 9.99);
}

TEST_F(Settle, AStoredBillOpenedAgainChangesOnlyItsNote)
{
    line("P1", 1);
    const Settlement s = settle(bill("8.49"));
    saveBillNote(db(), s.done->billNo, " 改过 ");
    const QVariantMap b = row("select * from [会员消费]");
    EXPECT_EQ(b["消费备注"].toString(), "改过");
    EXPECT_DOUBLE_EQ(b["消费金额"].toDouble(), 8.49);
    EXPECT_EQ(count("消费商品"), 1);
}

// ---- hang bills taken back, paid and deleted

class HangBills : public Settle {
protected:
    void SetUp() override
    {
        // GoogleTest runs only this override, so the base must be called first for the member and
        // the items that line() looks up.
        Settle::SetUp();
        line("P1", 2);
        line("S1", 1);
        // 2 × 9.99 × 0.85 = 16.983, so 16.98, plus 45 for the service.
        NewBill b = bill("61.98", PayButton::Hang);
        b.payment.hang = {"M1", "张三", "139", "南街", "先挂着"};
        const Settlement s = settle(b);
        ASSERT_TRUE(s.done);
        billNo = s.done->billNo;
        // With the work lines gone, the lines found after takeHangBill can only come from the
        // stored bill.
        db().exec("delete from [临时消费商品]");
    }
    HangOutcome pay(PayButton button)
    {
        // The fields are filled in order: bill number, card, amount, note and payment, whose
        // button is set next.
        HangSettlement h{billNo, "M1", 61.98, " 已付 ", {}};
        h.payment.button = button;
        return settleHangBill(db(), h);
    }
    QString billNo;
};

TEST_F(HangBills, TakingBackRefillsTheLinesFromTheStoredBill)
{
    const auto t = takeHangBill(db(), billNo, "银卡");
    ASSERT_TRUE(t);
    // The rate comes from the level handed in, not from the bill; a level that no longer exists
    // gives 1.
    EXPECT_DOUBLE_EQ(t->productRate, 0.8);
    EXPECT_EQ(t->note, "先挂着");
    EXPECT_DOUBLE_EQ(t->amount, 61.98);
    EXPECT_EQ(workTotals(db()).lines, 2);
    EXPECT_DOUBLE_EQ(workTotals(db()).amount, 16.98 + 45);
    EXPECT_DOUBLE_EQ(takeHangBill(db(), billNo, "已删除的等级")->productRate, 1);
    EXPECT_FALSE(takeHangBill(db(), "20240506099", "银卡"));
}

TEST_F(HangBills, PayingByCardLowersTheBalanceAndClosesTheHangBill)
{
    // Points were settled when the bill was hung, so paying must leave them as they are; the
    // balance drops by 61.98 to 138.02.
    const double pointsBefore = member("会员积分").toDouble();
    const HangOutcome o = pay(PayButton::Card);
    ASSERT_TRUE(o.done);
    EXPECT_DOUBLE_EQ(o.done->balance, 138.02);
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 138.02);
    EXPECT_EQ(count("挂帐单"), 0);
    const QVariantMap b = row("select * from [会员消费]");
    EXPECT_EQ(b["结帐状态"].toString(), "已结帐");
    EXPECT_EQ(b["收款方式"].toString(), "储值卡");
    EXPECT_DOUBLE_EQ(b["储值卡"].toDouble(), 61.98);
    EXPECT_EQ(b["消费备注"].toString(), "已付");
    // Booked when hung, not again.
    EXPECT_DOUBLE_EQ(stock("P1"), 3);
    EXPECT_DOUBLE_EQ(member("累计消费").toDouble(), 1061.98);
    EXPECT_DOUBLE_EQ(member("会员积分").toDouble(), pointsBefore);
    EXPECT_EQ(count("消费商品"), 2);
}

TEST_F(HangBills, PayingInCashLeavesTheBalance)
{
    const HangOutcome o = pay(PayButton::Cash);
    ASSERT_TRUE(o.done);
    EXPECT_DOUBLE_EQ(member("卡内余额").toDouble(), 200);
    EXPECT_DOUBLE_EQ(row("select * from [会员消费]")["现金"].toDouble(), 61.98);
    EXPECT_EQ(count("挂帐单"), 0);
}

TEST_F(HangBills, AShortCardRefusesAndLeavesTheHangBill)
{
    // One cent less than the bill.
    db().exec("update [会员信息] set [卡内余额]=61.97");
    const HangOutcome o = pay(PayButton::Card);
    ASSERT_TRUE(o.refusal);
    EXPECT_EQ(o.refusal->message, "会员卡内余额不足，请选择其它消费方式！");
    EXPECT_EQ(count("挂帐单"), 1);
    EXPECT_EQ(row("select * from [会员消费]")["结帐状态"].toString(), "挂单");
}

TEST_F(HangBills, OnlyTheSuperUserDeletesAndTheBillStaysListed)
{
    const Check refused = checkHangBillDelete("小李");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "只有超级用户可以进行此项操作！");
    EXPECT_FALSE(refused->error);
    EXPECT_FALSE(checkHangBillDelete("超级用户"));
    // The current operator is still 小李 and the delete goes through: the right to delete is not
    // tested here, so a caller has to ask checkHangBillDelete first.
    deleteHangBill(db(), billNo, "M1");
    EXPECT_EQ(count("挂帐单"), 0);
    const QVariantMap b = row("select * from [会员消费]");
    EXPECT_EQ(b["消费编号"].toString(), billNo);
    EXPECT_EQ(b["结帐状态"].toString(), "挂单");
    EXPECT_DOUBLE_EQ(b["消费金额"].toDouble(), 61.98);
}
