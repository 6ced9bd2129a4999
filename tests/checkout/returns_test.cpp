/*
 * Checks that booking returned goods undoes a sale: a negative bill is written, goods go back into
 * stock, the card is credited and points are taken back. A test first calls startReturn for the
 * member's level, then adds lines to the work table with appendLine, and at last calls bookReturn
 * with the amount as typed text. The outcome is either a refusal or a done result, and the tests
 * then read the tables to see what was written. Operator and clock are shared settings, so the
 * fixture sets both before a test and resets them after it.
 */
#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/returns.h"
#include "checkout/settlement.h"
#include "data/clock.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::bill;

namespace {

class Returns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stored bill carries this operator, and the fixed day below gives the bill number
        // 20240506001.
        setCurrentOperator("小李");
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        db().exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                  "values('02','银卡',0.9,0.8,0,99999)");
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],[自动升级]) "
                  "values('M1','张三','银卡','不优惠',50,'可用',100,500,1)");
        // P1 and P2 hold stock 10 and 3, while S1 is a 服务类 item inserted with stock 0, so a
        // booking that moved its stock would show.
        db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                  "('P1','茶叶',30,10,0,0,'饮料',0),('P2','礼盒',30,3,0,0,'饮料',0),('S1','按摩',50,0,0,10,'服务类',1)");
        db().exec("insert into [积分商品] ([商品编号],[商品名称],[所得积分]) values('P2','礼盒',5)");
        db().exec("insert into [临时员工提成] ([员工姓名],[标记编号]) values('小王',1)");
    }
    void TearDown() override
    {
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    Database& db() { return t.db(); }
    QVariant value(const QString& sql) { return db().scalar(sql); }
    void pointsOn() { db().exec("update [积分设置] set [启用积分]=1,[积分规则]=1,[消费积分]=10,[累计积分]=0"); }
    // A line as the return window's search panel adds it, at the member's rate.
    void line(const QString& code, double quantity)
    {
        const auto item = findItem(db(), code);
        // At these rates P1 gets 0.8, so two units make 2 × 30 × 0.8 = 48. The code must be one of
        // the items inserted in SetUp, since item is dereferenced at once.
        appendLine(db(), {code, item->name, item->listPrice, itemRate({0.9, 0.8}, item, item->minimumRate), quantity, std::nullopt});
    }
    ReturnBooking book(const QString& amount, const QString& base = "10")
    {
        // The amount is not worked out from the lines, so a test passes the matching sum itself.
        // The blanks around the note show that it is stored trimmed.
        return bookReturn(db(), {"M1", "张三", "不优惠", "银卡", amount, base, " 破损 "});
    }
    test::TestDb t;
};

} // namespace

TEST_F(Returns, StartTakesTheNextNumberAndRatesAndLeavesTheSharesAlone)
{
    const ReturnStart s = startReturn(db(), "银卡");
    EXPECT_EQ(s.billNo, "20240506001");
    EXPECT_DOUBLE_EQ(s.rates.product, 0.8);
    EXPECT_DOUBLE_EQ(s.pointsBase, 10);
    EXPECT_EQ(value("select count(*) from [临时员工提成]").toInt(), 1);
    // A level that is gone gives full prices.
    EXPECT_DOUBLE_EQ(startReturn(db(), "金卡").rates.service, 1);
}

TEST_F(Returns, TwoUnitsAt30AndRate08BookANegativeBillAndCreditTheCard)
{
    startReturn(db(), "银卡");
    line("P1", 2);
    const ReturnBooking r = book("48");
    ASSERT_FALSE(r.refusal);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.done->billNo, "20240506001");
    // 100 on the card plus the 48 returned.
    EXPECT_DOUBLE_EQ(r.done->balance, 148);

    QVector<QVector<QVariant>> b;
    db().query("select [会员姓名],[会员卡等级],[消费日期],[消费金额],[所得积分],[操作员],[消费备注],[收款方式],[结帐状态],[储值卡],[现金],[信用卡],"
               "[消费次数] from [会员消费]",
               {}, nullptr, &b);
    ASSERT_EQ(b.size(), 1);
    // Though the 48 goes onto the card, the bill is booked as 现金 with −48 and its 储值卡 column stays
    // 0.
    const QVector<QVariant> bill{"张三", "银卡", "2024-05-06 09:30:00", -48.0, 0, "小李", "破损", "现金", "已结帐", 0.0, -48.0, 0.0, 0};
    EXPECT_EQ(b[0], bill);
    QVector<QVector<QVariant>> l;
    db().query("select [商品编号],[单价],[数量],[合计金额],[折扣率],[折后金额],[所得积分],[所属类别] from [消费商品]", {}, nullptr, &l);
    ASSERT_EQ(l.size(), 1);
    // The sign sits in the quantity and the sums, −2 × 30 = −60 and −60 × 0.8 = −48; price and
    // rate stay positive.
    const QVector<QVariant> line{"P1", 30.0, -2.0, -60.0, 0.8, -48.0, 0, "饮料"};
    EXPECT_EQ(l[0], line);

    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P1'").toDouble(), 12);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 148);
    EXPECT_DOUBLE_EQ(value("select [累计消费] from [会员信息] where [会员卡号]='M1'").toDouble(), 452);
    EXPECT_EQ(value("select [会员积分] from [会员信息] where [会员卡号]='M1'").toInt(), 50);  // points are off
    // A return posts no commissions and changes no level.
    EXPECT_EQ(value("select count(*) from [员工提成]").toInt(), 0);
    EXPECT_EQ(value("select [会员卡等级] from [会员信息] where [会员卡号]='M1'").toString(), "银卡");
}

TEST_F(Returns, PointsComeBackByTheBillsRuleWithTheSpecialItemsPerUnit)
{
    pointsOn();
    startReturn(db(), "银卡");
    line("P1", 2);
    ReturnBooking r = book("48");
    ASSERT_TRUE(r.done);
    // trunc(48 / 10) = 4 points come off the member's 50.
    EXPECT_EQ(r.done->points, 4);
    EXPECT_EQ(r.done->memberPoints, 46);
    EXPECT_EQ(value("select [所得积分] from [会员消费]").toInt(), -4);

    // The special item: 5 points per unit more on top of the amount points.
    startReturn(db(), "银卡");
    line("P2", 2);
    r = book("48");
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.done->points, 4 + 10);
    EXPECT_EQ(value("select [会员积分] from [会员信息] where [会员卡号]='M1'").toInt(), 46 - 14);
    // The line keeps the points of one unit, −5, while the bill's total of 14 counts both units.
    EXPECT_EQ(value("select [所得积分] from [消费商品] where [商品编号]='P2'").toInt(), -5);
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P2'").toDouble(), 5);
}

TEST_F(Returns, AServiceItemLeavesTheStockAndTheCashBackComesOffTheCredit)
{
    // 消费金额转现金: step 100, 5 yuan per step; balance 100 and a return of 45 give 5 off.
    db().exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
              "values('2','满百返五','消费优惠',0,100,5,'',2)");
    startReturn(db(), "银卡");
    line("S1", 1);
    const ReturnBooking r = bookReturn(db(), {"M1", "张三", "满百返五", "银卡", "45", "10", ""});
    ASSERT_TRUE(r.done);
    EXPECT_DOUBLE_EQ(r.done->cashBack, 0);  // y = trunc(100 − 100 + 45) = 45 < 100
    const ReturnBooking r2 = bookReturn(db(), {"M1", "张三", "满百返五", "银卡", "60", "10", ""});
    ASSERT_TRUE(r2.done);
    // B = 145 read in the transaction: k = 1, y = trunc(45 + 60) = 105, n = 1.
    EXPECT_DOUBLE_EQ(r2.done->cashBack, 5);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 100 + 45 + 60 - 5);
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='S1'").toDouble(), 0);
}

TEST_F(Returns, RefusalsWriteNothing)
{
    startReturn(db(), "银卡");
    line("P1", 2);
    struct Case {
        const char* amount;
        const char* base;
        bool points;
        const char* message;
        QString field;
    } cases[] = {
        {"48", "0", true, "积分基数不能是零！", "pointsBase"},
        {"48", "x", true, "积分基数必须是数字！", "pointsBase"},
        {"4-8", "10", false, "此次退货金额必须是数字！", "amount"},
        {"99999999999", "10", false, "此次退货金额不能大于9999999999.99！", "amount"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        // A zero base is refused only while points apply, so the two base cases switch them on;
        // the amount cases show that their refusal does not depend on points.
        db().exec("update [积分设置] set [启用积分]=:e,[积分规则]=1", {{"e", k.points ? 1 : 0}});
        const ReturnBooking r = book(k.amount, k.base);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->message, QString::fromUtf8(k.message));
        EXPECT_EQ(r.refusal->field, k.field);
        // The cases share one database, so each must leave it untouched for the next.
        EXPECT_EQ(value("select count(*) from [会员消费]").toInt(), 0);
        EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P1'").toDouble(), 10);
    }
    // The zero base is no refusal while points do not apply.
    db().exec("update [积分设置] set [启用积分]=0");
    EXPECT_TRUE(book("48", "0").done);
}

TEST_F(Returns, ACardReplacedAtAnotherTillMeanwhileCreditsNobodyAndIsRefused)
{
    startReturn(db(), "银卡");
    line("P1", 2);
    // The change falls between start and booking, so bookReturn must notice by itself that M1 no
    // longer exists.
    db().exec("update [会员信息] set [会员卡号]='M9' where [会员卡号]='M1'");
    const ReturnBooking r = book("48");
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, kMemberGone);
    EXPECT_EQ(value("select count(*) from [会员消费]").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P1'").toDouble(), 10);
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M9'").toDouble(), 100);
}
