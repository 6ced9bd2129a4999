// Two tills on one database file: two connections to the same file, as two copies of the program
// have them.
#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/count_consumption.h"
#include "checkout/hang_bills.h"
#include "checkout/settlement.h"
#include "data/clock.h"
#include "data/schema.h"
#include "maintenance/clearing.h"
#include "members/card_services.h"
#include "support/test_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;

namespace {

class TwoTills : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentOperator("小李");
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        till1().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],"
                     "[剩余次数],[自动升级]) values('M1','张三','普通会员','不优惠',0,'可用',200,0,1,0)");
        till1().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
                     "values('P1','咖啡',10,5,0,0,'饮料',0)");
        second.setBusyTimeout(200);
        t.openAnother(second);
        second.setBusyTimeout(200);
        till1().setBusyTimeout(200);
    }
    void TearDown() override
    {
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    Database& till1() { return t.db(); }
    Database& till2() { return second; }
    double balance(Database& db) { return db.scalar("select [卡内余额] from [会员信息] where [会员卡号]='M1'").toDouble(); }

    // A bill of M1 hung on till 1, as the hang-bill list shows it.
    QString hangBill(double price)
    {
        bill::appendLine(till1(), {"P1", "咖啡", price, 1, 1, std::nullopt});
        bill::NewBill b;
        b.card = "M1";
        b.name = "张三";
        b.modeName = "不优惠";
        b.level = "普通会员";
        b.amount = QString::number(price);
        b.pointsBase = "10";
        b.payment.button = bill::PayButton::Hang;
        b.payment.hang = {"M1", "张三", "", "", ""};
        const bill::Settlement s = bill::settleNewBill(till1(), b);
        EXPECT_TRUE(s.done);
        return s.done ? s.done->billNo : QString();
    }
    bill::HangOutcome payByCard(Database& db, const QString& no, double amount)
    {
        bill::HangSettlement h{no, "M1", amount, "", {}};
        h.payment.button = bill::PayButton::Card;
        return bill::settleHangBill(db, h);
    }

    test::TestDb t;
    Database second;
};

// Till 2 reads while till 1 commits: the commit gives up after the busy timeout, rolls back, and
// both the wrapper and SQLite agree that no transaction is open; the next action works.
TEST_F(TwoTills, ACommitMeetingAReadLockRollsBackAndTheNextActionWorks)
{
    QV_FILE_ONLY();
    till2().execScript("begin");
    till2().scalar("select count(*) from [会员信息]");  // holds the shared lock

    Transaction tx(till1());
    till1().exec("update [会员信息] set [卡内余额]=[卡内余额]+50 where [会员卡号]='M1'");
    try {
        tx.commit();
        FAIL() << "the commit went through a read lock";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.busy());
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(kBusyReason) + "\n")) << e.text().toStdString();
    }
    EXPECT_FALSE(till1().inTransaction());
    EXPECT_TRUE(sqlite3_get_autocommit(till1().handle()));
    till2().execScript("rollback");

    // A save without a transaction of its own now lands in the file, not in a stuck transaction.
    till1().exec("update [会员信息] set [会员姓名]='张三丰' where [会员卡号]='M1'");
    EXPECT_EQ(balance(till2()), 200);
    EXPECT_EQ(till2().scalar("select [会员姓名] from [会员信息] where [会员卡号]='M1'").toString(), "张三丰");
    Transaction next(till1());
    till1().exec("update [会员信息] set [卡内余额]=[卡内余额]+1 where [会员卡号]='M1'");
    next.commit();
    EXPECT_EQ(balance(till2()), 201);
}

// A till that cannot get the write lock in time refuses before it writes anything.
TEST_F(TwoTills, AWriteLockHeldTooLongRefusesTheOtherTillsActionCleanly)
{
    Transaction holder(till2());
    till2().exec("update [会员信息] set [卡内余额]=0 where [会员卡号]='M1'");
    try {
        Transaction tx(till1());
        FAIL() << "two write transactions at once";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.busy());
        EXPECT_TRUE(e.text().startsWith(kBusyReason)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(test::onServer() ? "lock timeout" : "database is locked")) << e.text().toStdString();
    }
    EXPECT_FALSE(till1().inTransaction());
    holder.commit();
    Transaction tx(till1());
    tx.commit();
}

// A transaction that SQLite ended on its own is never continued statement by statement.
TEST_F(TwoTills, AStatementOfATransactionSqliteEndedIsRefused)
{
    QV_FILE_ONLY();
    Transaction tx(till1());
    till1().exec("update [会员信息] set [卡内余额]=1 where [会员卡号]='M1'");
    sqlite3_exec(till1().handle(), "rollback", nullptr, nullptr, nullptr);  // as after a full disk
    EXPECT_THROW(till1().exec("update [会员信息] set [卡内余额]=2 where [会员卡号]='M1'"), DbError);
    EXPECT_THROW(tx.commit(), DbError);
    EXPECT_FALSE(till1().inTransaction());
    EXPECT_EQ(balance(till2()), 200);
}

TEST_F(TwoTills, WorkTablesBelongToTheirConnection)
{
    for (const QString& table : connectionTables()) {
        const QStringList columns = till1().tableColumns(table);
        ASSERT_FALSE(columns.isEmpty()) << table.toStdString();
        // The last column: the first is a counter in some tables, which a server does not fill from a null.
        const QString insert = QStringLiteral("insert into [%1] ([%2]) values(null)").arg(table, columns.last());
        till1().exec(insert);
        till2().exec(QStringLiteral("delete from [%1]").arg(table));
        EXPECT_EQ(till1().scalar(QStringLiteral("select count(*) from [%1]").arg(table)).toInt(), 1) << table.toStdString();
        // The file keeps its own table of the name, untouched.
        EXPECT_EQ(till1().scalar(QStringLiteral("select count(*) from main.[%1]").arg(table)).toInt(), 0) << table.toStdString();
    }
    // Till 2 starting a bill leaves till 1's lines alone.
    till1().exec("delete from [临时消费商品]");
    bill::appendLine(till1(), {"P1", "咖啡", 10, 1, 2, std::nullopt});
    bill::startBill(till2(), "普通会员");
    EXPECT_EQ(bill::workLines(till1()).size(), 1);
}

TEST_F(TwoTills, AHangBillIsPaidOnceWhateverTheOtherTillDid)
{
    const QString no = hangBill(30);
    ASSERT_TRUE(bill::takeHangBill(till1(), no, "普通会员"));
    ASSERT_TRUE(bill::takeHangBill(till2(), no, "普通会员"));

    EXPECT_TRUE(payByCard(till1(), no, 30).done);
    const bill::HangOutcome second = payByCard(till2(), no, 30);
    EXPECT_FALSE(second.done);
    ASSERT_TRUE(second.refusal);
    EXPECT_EQ(second.refusal->message, bill::kHangBillGone);
    EXPECT_EQ(balance(till1()), 170);
    EXPECT_EQ(till1().scalar("select [结帐状态] from [会员消费] where [消费编号]=:n", {{"n", no}}).toString(), "已结帐");

    // Deleted at the other till after it was taken back: nothing charged.
    const QString gone = hangBill(20);
    ASSERT_TRUE(bill::takeHangBill(till1(), gone, "普通会员"));
    bill::deleteHangBill(till2(), gone, "M1");
    const bill::HangOutcome late = payByCard(till1(), gone, 20);
    ASSERT_TRUE(late.refusal);
    EXPECT_EQ(late.refusal->message, bill::kHangBillGone);
    EXPECT_EQ(balance(till1()), 170);
    EXPECT_EQ(till1().scalar("select [结帐状态] from [会员消费] where [消费编号]=:n", {{"n", gone}}).toString(), "挂单");
}

// A hang-bill row whose bill is gone is never offered, and clearing the history takes them along.
TEST_F(TwoTills, HangBillsFollowTheirBills)
{
    const QString no = hangBill(30);
    till2().exec("delete from [会员消费] where [消费编号]=:n", {{"n", no}});
    EXPECT_FALSE(bill::takeHangBill(till1(), no, "普通会员"));
    EXPECT_EQ(payByCard(till1(), no, 30).refusal->message, bill::kHangBillGone);
    EXPECT_EQ(balance(till1()), 200);

    hangBill(40);
    clearHistory(till2());
    EXPECT_EQ(till1().scalar("select count(*) from [挂帐单]").toInt(), 0);
}

TEST_F(TwoTills, TheLastCountUseIsSpentOnce)
{
    till1().exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) "
                 "values('M1','S1','按摩',100,1,'2024-05-01 10:00:00')");
    const bill::CountBill member{"M1", "张三", "不优惠", "普通会员", ""};
    for (Database* db : {&till1(), &till2()}) {
        ASSERT_FALSE(bill::startCountConsumption(*db, "M1"));
        db->exec("update [临时消费次数] set [选中]=1,[消费次数]=1");
    }
    EXPECT_TRUE(bill::settleCountConsumption(till1(), member).done);
    const bill::CountSettlement late = bill::settleCountConsumption(till2(), member);
    EXPECT_FALSE(late.done);
    ASSERT_TRUE(late.refusal);
    EXPECT_EQ(late.refusal->message, bill::kUsesGone);
    EXPECT_EQ(till1().scalar("select [可用次数] from [会员计次充值] where [会员卡号]='M1'").toInt(), 0);
    EXPECT_EQ(till1().scalar("select [剩余次数] from [会员信息] where [会员卡号]='M1'").toInt(), 0);
    EXPECT_EQ(till1().scalar("select count(*) from [会员消费]").toInt(), 1);
}

// An older file that lacks one of the work tables gets it in the file, not only per connection.
TEST(WorkTables, UpgradeCreatesTheFilesOwnTableBesideTheConnectionsOne)
{
    test::TestDb t;
    t.db().exec("drop table main.[临时提成]");
    EXPECT_TRUE(upgradeSchema(t.db()));
    EXPECT_TRUE(t.db().tableNames().contains("临时提成"));
}

} // namespace
