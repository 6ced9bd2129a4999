/*
 * Runs count-card consumption from start to settled bill on a test database. startCountConsumption
 * lists the member's cards in the work table 临时消费次数, chooseServiceUse checks a typed number of
 * uses, recordServiceUse stores it in that table, and settleCountConsumption turns the ticked rows
 * into a bill with lines and lowers the counts. The steps communicate through the work tables, so
 * they have to run in this order. Commission shares are tied to their service by a mark number
 * that goes along with it up to the bill line.
 */
#include "app/session.h"
#include "checkout/commissions.h"
#include "checkout/count_consumption.h"
#include "checkout/returns.h"
#include "checkout/settlement.h"
#include "data/clock.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::bill;

namespace {

// Member M1 holds count cards for A (a service, 5 uses), B (a service, 3 uses) and C (filed under a
// goods category, 4 uses); 剩余次数 12.
class CountConsumption : public ::testing::Test {
protected:
    // The fixed time gives the bill number its date part, 20240506, and the operator's name is
    // stored on the bill. The cards are inserted in the order B, A, C although A was paid first,
    // so a listing in insertion order would be noticed.
    void SetUp() override
    {
        setCurrentOperator("小李");
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],[剩余次数]) "
                  "values('M1','张三','银卡','不优惠',7,'可用',200,1000,12)");
        db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                  "('A','按摩',50,0,0,10,'服务类',1),('B','足浴',80,0,0,0,'服务类',0),('C','面膜',20,9,0,0,'护肤品',0)");
        db().exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) values"
                  "('M1','B','足浴',240,3,'2024-02-01 10:00:00'),('M1','A','按摩',250,5,'2024-01-01 10:00:00'),"
                  "('M1','C','面膜',80,4,'2024-03-01 10:00:00')");
    }
    void TearDown() override
    {
        // Operator and clock are set through free functions and do not belong to the fixture, so
        // they are cleared here to keep them from carrying over into the next test.
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    Database& db() { return t.db(); }
    QVariant value(const QString& sql) { return db().scalar(sql); }
    int uses(const QString& code) { return value(QString("select [可用次数] from [会员计次充值] where [服务编号]='%1'").arg(code)).toInt(); }
    // Reads the service's row from the work table as it stands now. The service must already be
    // listed there, because r[0] is read without a check; a test therefore calls
    // startCountConsumption first.
    ServiceRow row(const QString& code)
    {
        QVector<QVector<QVariant>> r;
        db().query("select [服务编号],[服务项目],[剩余次数],[提成员工],[标记编号] from [临时消费次数] where [服务编号]=:c", {{"c", code}}, nullptr, &r);
        return {r[0][0].toString(), r[0][1].toString(), r[0][2].toInt(), r[0][3].toString(), r[0][4].toInt()};
    }
    // The per-service window's 确定 without a commission split.
    void use(const QString& code, int n)
    {
        // The service counts as ticked when n is above 0, so use(code, 0) would untick it.
        const ServiceChoice c = chooseServiceUse(db(), row(code), n > 0, QString::number(n));
        // An ASSERT in a helper leaves just the helper. It keeps the empty c.use from being read,
        // but the calling test carries on.
        ASSERT_FALSE(c.refusal) << c.refusal->message.toStdString();
        recordServiceUse(db(), code, c.use->used, c.use->uses, QString(), 0);
    }
    // The default note has blanks at both ends, which lets the bill check show that it is stored
    // trimmed.
    SettledCountBill settle(const QString& note = " 周末 ")
    {
        const CountSettlement s = settleCountConsumption(db(), {"M1", "张三", "不优惠", "银卡", note});
        EXPECT_FALSE(s.refusal);
        // If nothing was settled, an empty bill is returned, so the caller's comparisons fail
        // normally instead of reading an empty optional.
        return s.done.value_or(SettledCountBill{});
    }
    test::TestDb t;
};

} // namespace

TEST_F(CountConsumption, StartRefusesAMemberWithNoUsesLeftEvenWhenAServiceShowsSome)
{
    db().exec("insert into [临时员工提成] ([员工姓名],[标记编号]) values('小王',1)");
    // The cards still show 5 + 3 + 4 = 12 uses, but the member's own total is now 0, and that
    // total decides.
    db().exec("update [会员信息] set [剩余次数]=0");
    const Check c = startCountConsumption(db(), "M1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->message, "次数已用完，不能增加消费！");
    // The refusal is a plain notice and not marked as an error.
    EXPECT_FALSE(c->error);
    EXPECT_EQ(value("select count(*) from [临时员工提成]").toInt(), 1);  // nothing started
    // A card number no member has counts as no uses either.
    EXPECT_TRUE(startCountConsumption(db(), "NOPE"));
}

TEST_F(CountConsumption, StartListsTheCountCardsByPaymentDateAndEmptiesTheShares)
{
    db().exec("insert into [临时员工提成] ([员工姓名],[标记编号]) values('小王',1)");
    // A row left over from an earlier consumption. It has to disappear, since 3 rows are expected
    // below and not 4.
    db().exec("insert into [临时消费次数] values(1,'X','旧',1,1,'',0)");
    // An empty result means that the consumption was started; a filled one carries the refusal.
    EXPECT_FALSE(startCountConsumption(db(), "M1"));
    EXPECT_EQ(value("select count(*) from [临时员工提成]").toInt(), 0);
    QVector<QVector<QVariant>> rows;
    db().query("select * from [临时消费次数]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 3);
    // A freshly listed service is unticked, has its 5 remaining uses and 0 chosen ones, and
    // carries no employee names and mark 0.
    const QVector<QVariant> first{0, "A", "按摩", 5, 0, "", 0};
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(rows[1][1].toString(), "B");
    EXPECT_EQ(rows[2][1].toString(), "C");
}

TEST_F(CountConsumption, UsesAreBoundedByTheServicesRemainingUsesAndMustBeAWholeNumber)
{
    ASSERT_FALSE(startCountConsumption(db(), "M1"));
    struct Case {
        const char* typed;
        const char* refusal;  // empty: accepted
        // Compared for accepted entries; the refused ones leave it unread.
        int uses;
    } cases[] = {
        {"3", "", 3},
        {"4", "消费次数不能大于剩余次数！", 0},
        {"", "", 0},  // an empty box is 0
        {"1.5", "消费次数必须是整数！", 0},
        {"99999999999", "消费次数不能大于2147483647！", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        // The choice is checked but not recorded, so B still has its 3 uses left in each round: 3
        // fits exactly and 4 is one too many. The last entry exceeds the int range and must be
        // refused as too large instead of wrapping round to a small number.
        const ServiceChoice c = chooseServiceUse(db(), row("B"), true, k.typed);
        // Tests the first character, so an empty text selects the accepted branch.
        if (*k.refusal) {
            ASSERT_TRUE(c.refusal);
            EXPECT_EQ(c.refusal->message, QString::fromUtf8(k.refusal));
            EXPECT_EQ(c.refusal->field, kUsesField);
            EXPECT_FALSE(c.use);
        } else {
            ASSERT_FALSE(c.refusal);
            EXPECT_EQ(c.use->uses, k.uses);
        }
    }
}

TEST_F(CountConsumption, ChoosingAServiceReplacesItsSharesAndUntickingDropsThem)
{
    ASSERT_FALSE(startCountConsumption(db(), "M1"));
    // A: a 10 % pool; the placeholder line carries the service and the uses at price 0, rate 1.
    ServiceChoice c = chooseServiceUse(db(), row("A"), true, "2");
    ASSERT_TRUE(c.use && c.use->commission);
    // The commission is worked out on the list price of 50, although the placeholder line below
    // has price 0 because the use itself costs nothing.
    EXPECT_DOUBLE_EQ(c.use->commission->listPrice, 50);
    QVector<QVector<QVariant>> work;
    db().query("select [编号],[商品编号],[商品名称],[单价],[打折率],[数量] from [临时消费商品]", {}, nullptr, &work);
    ASSERT_EQ(work.size(), 1);
    const QVector<QVariant> placeholder{c.use->placeholderMark, "A", "按摩", 0.0, 1.0, 2.0};
    EXPECT_EQ(work[0], placeholder);
    // The split files shares under the placeholder's mark; an untouched share of B stays.
    const int mark = c.use->placeholderMark;
    // 小王's share carries A's mark and 小赵's the unrelated mark 999, so a deletion that ignored the
    // mark would show in the final count.
    db().exec("insert into [临时员工提成] ([员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号]) values('小王',10,2,50,1,:m),('小赵',5,1,80,1,999)",
              {{"m", mark}});
    // Stores the names and the mark in the service's row. The mark is what later finds the shares
    // belonging to this service.
    recordServiceUse(db(), "A", true, 2, "小王;", mark);
    EXPECT_EQ(row("A").names, "小王;");
    EXPECT_EQ(row("A").mark, mark);

    // Unticking: 0 uses, not selected, its shares gone, another row's shares kept.
    c = chooseServiceUse(db(), row("A"), false, "0");
    ASSERT_TRUE(c.use);
    EXPECT_FALSE(c.use->commission);
    // With 0 uses, no names and mark 0 the row is back in its unticked state. The mark it had
    // before must not leave shares behind, or they would be settled for a service that was not
    // used.
    recordServiceUse(db(), "A", false, 0, QString(), 0);
    EXPECT_EQ(value("select [选中] from [临时消费次数] where [服务编号]='A'").toInt(), 0);
    EXPECT_EQ(value("select [消费次数] from [临时消费次数] where [服务编号]='A'").toInt(), 0);
    EXPECT_EQ(value("select count(*) from [临时员工提成] where [标记编号]=" + QString::number(mark)).toInt(), 0);
    // The one row left is 小赵's under mark 999.
    EXPECT_EQ(value("select count(*) from [临时员工提成]").toInt(), 1);
}

TEST_F(CountConsumption, TwoUsesOfAAndOneOfBMakeOneBillOfThreeUses)
{
    ASSERT_FALSE(startCountConsumption(db(), "M1"));
    use("A", 2);
    use("B", 1);
    const SettledCountBill s = settle();
    EXPECT_EQ(s.billNo, "20240506001");
    EXPECT_EQ(s.uses, 3);
    // The member's total falls by the uses of the whole bill: 12 - (2 + 1) = 9.
    EXPECT_EQ(s.remaining, 9);

    QStringList cols;
    QVector<QVector<QVariant>> b;
    db().query("select [消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额],[所得积分],[操作员],[消费备注],[收款方式],"
               "[结帐状态],[储值卡],[现金],[信用卡],[消费次数] from [会员消费]",
               {}, &cols, &b);
    ASSERT_EQ(b.size(), 1);
    const QVector<QVariant> bill{"20240506001", "M1", "张三", "银卡", "2024-05-06 09:30:00", 0.0, 0, "小李", "周末", "计次", "已结帐",
                                 0.0, 0.0, 0.0, 3};
    EXPECT_EQ(b[0], bill);

    QVector<QVector<QVariant>> lines;
    db().query("select [商品编号],[商品名称],[优惠方式],[单价],[数量],[合计金额],[折扣率],[折后金额],[所得积分],[所属类别] from [消费商品] "
               "order by [商品编号]",
               {}, nullptr, &lines);
    // The ticked services A and B give one line each; C was left unticked and gives none.
    ASSERT_EQ(lines.size(), 2);
    // The line keeps the 2 uses as its quantity, while price, total and points are 0 and the
    // discount rate is 1.
    const QVector<QVariant> a{"A", "按摩", "不优惠", 0.0, 2.0, 0.0, 1.0, 0.0, 0, "服务类"};
    EXPECT_EQ(lines[0], a);
    EXPECT_EQ(lines[1][4].toDouble(), 1);
    // Each card is lowered by its own uses, 5 - 2 = 3 for A and 3 - 1 = 2 for B, while C keeps its
    // 4.
    EXPECT_EQ(uses("A"), 3);
    EXPECT_EQ(uses("B"), 2);
    EXPECT_EQ(uses("C"), 4);
    EXPECT_EQ(value("select [剩余次数] from [会员信息] where [会员卡号]='M1'").toInt(), 9);
    // No money, no points.
    EXPECT_DOUBLE_EQ(value("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(), 200);
    EXPECT_DOUBLE_EQ(value("select [累计消费] from [会员信息] where [会员卡号]='M1'").toDouble(), 1000);
    EXPECT_EQ(value("select [会员积分] from [会员信息] where [会员卡号]='M1'").toInt(), 7);
}

// Settling does not require a ticked service. The bill is stored with 0 uses and no lines, and
// both the cards and the member's total stay at 12.
TEST_F(CountConsumption, SettlingWithNothingTickedStoresABillOfNoUses)
{
    ASSERT_FALSE(startCountConsumption(db(), "M1"));
    const SettledCountBill s = settle();
    EXPECT_EQ(s.uses, 0);
    EXPECT_EQ(value("select [消费次数] from [会员消费]").toInt(), 0);
    EXPECT_EQ(value("select [收款方式] from [会员消费]").toString(), "计次");
    EXPECT_EQ(value("select count(*) from [消费商品]").toInt(), 0);
    EXPECT_EQ(value("select [剩余次数] from [会员信息] where [会员卡号]='M1'").toInt(), 12);
    EXPECT_EQ(uses("A") + uses("B") + uses("C"), 12);
}

TEST_F(CountConsumption, AServiceFiledUnderAGoodsCategoryTakesItsUsesFromStock)
{
    ASSERT_FALSE(startCountConsumption(db(), "M1"));
    use("C", 2);
    use("A", 1);
    settle();
    // C is filed under 护肤品, so its 2 uses also leave the stock: 9 - 2 = 7.
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='C'").toDouble(), 7);
    // A belongs to 服务类 and has no stock to draw on. It stays at 0 and does not drop to -1.
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='A'").toDouble(), 0);
}

TEST_F(CountConsumption, TheCommissionOfAUseIsOnTheListPrice)
{
    ASSERT_FALSE(startCountConsumption(db(), "M1"));
    const ServiceChoice c = chooseServiceUse(db(), row("A"), true, "1");
    ASSERT_TRUE(c.use && c.use->commission);
    // The split as the commission window confirms it: the whole 10 % pool to one employee.
    commissions::Split split = commissions::newSplit(c.use->commission->mode, c.use->commission->pool, c.use->commission->listPrice, "1", "A",
                                                     "按摩", c.use->placeholderMark, commissions::CountConsumption);
    // The employee is entered before the split tables are prepared, as in the program, where the
    // split chooses among existing employees.
    db().exec("insert into [员工信息] ([员工姓名]) values('小王')");
    commissions::prepareSplitTables(db());
    // 10 of the 10 % pool, which is the largest share the split accepts.
    ASSERT_TRUE(commissions::addShare(db(), split, "小王", "10").ok());
    QString names;
    ASSERT_TRUE(commissions::confirmSplit(db(), split, &names).ok());
    EXPECT_EQ(names, "小王;");
    recordServiceUse(db(), "A", true, 1, names, c.use->placeholderMark);
    const SettledCountBill s = settle();

    QVector<QVector<QVariant>> rows;
    db().query("select [员工姓名],[提成比例],[消费编号],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别],[标记编号] from [员工提成]", {}, nullptr,
               &rows);
    ASSERT_EQ(rows.size(), 1);
    // Settling completes the confirmed share with the bill number and the member. The amount is
    // the list price of 50, although the bill line itself is priced at 0.
    const QVector<QVariant> share{"小王", 10.0, s.billNo, "M1", "张三", 1.0, 50.0, 1, c.use->placeholderMark};
    EXPECT_EQ(rows[0], share);
    // Mode 1 is a percentage: 50 x 1 x 10 / 100 = 5.00.
    EXPECT_DOUBLE_EQ(commissions::commissionAmount(1, 50, 1, 10), 5.00);
    // The bill line takes over the placeholder's mark, so the line and its commission row can
    // still be matched after settling.
    EXPECT_EQ(value("select [标记编号] from [消费商品]").toInt(), c.use->placeholderMark);
}

TEST_F(CountConsumption, BillsReturnsAndCountConsumptionsShareOneDailySequence)
{
    db().exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣]) values('02','银卡',0.9,0.8)");
    db().exec("delete from [临时消费商品]");
    NewBill b{"M1", "张三", "不优惠", "银卡", "10", "10", "", {}};
    b.payment.button = PayButton::Credit;
    EXPECT_EQ(settleNewBill(db(), b).done->billNo, "20240506001");
    // Starting a return shows the next number without using it up; the booking below gets the same
    // 002.
    EXPECT_EQ(startReturn(db(), "银卡").billNo, "20240506002");
    EXPECT_EQ(bookReturn(db(), {"M1", "张三", "不优惠", "银卡", "5", "10", ""}).done->billNo, "20240506002");
    ASSERT_FALSE(startCountConsumption(db(), "M1"));
    EXPECT_EQ(settle().billNo, "20240506003");
    // The next day starts again at 001.
    setFixedNow(QDateTime(QDate(2024, 5, 7), QTime(8, 0)));
    // Nothing is started or ticked again for this bill. The changed date alone sends the sequence
    // back to 001.
    EXPECT_EQ(settle().billNo, "20240507001");
}
