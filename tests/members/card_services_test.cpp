/*
 * Checks the rules for reporting and cancelling a loss, checking passwords, transferring a balance
 * and replacing a card, directly on a test database and without a window. The start functions read
 * the member and either allow the service, refuse it with a message, or return neither when the
 * member is gone. The confirming functions then do the work, and the tests read the tables to see
 * what was written and what was left alone. Refusals are data: a message, the field concerned and
 * whether it is an error or only a notice.
 */
#include "app/session.h"
#include "data/password.h"
#include "members/card_services.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Every member starts with 5 points and a consumption total of 20, values that later checks expect
// to find unchanged. An empty password means the member has none.
void addMember(Database& db, const QString& card, double balance = 0, const QString& state = "可用", const QString& password = "",
               const QString& introducer = "")
{
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
            "[累计消费],[剩余次数],[自动升级],[介绍人]) values(:k,:n,'普通会员',:p,'不优惠',5,:s,:b,20,0,0,:i)",
            {{"k", card}, {"n", "会员" + card}, {"p", password}, {"s", state}, {"b", balance}, {"i", introducer}});
}

QString state(Database& db, const QString& card)
{
    return db.scalar("select [当前状态] from [会员信息] where [会员卡号]=:k", {{"k", card}}).toString();
}

double balance(Database& db, const QString& card)
{
    return db.scalar("select [卡内余额] from [会员信息] where [会员卡号]=:k", {{"k", card}}).toDouble();
}

int count(Database& db, const QString& table, const QString& card)
{
    // A table name cannot be a bound parameter, so it is put into the text, while the card is
    // bound.
    return db.scalar(QString("select count(*) from [%1] where [会员卡号]=:k").arg(table), {{"k", card}}).toInt();
}

} // namespace

class CardServices : public ::testing::Test {
protected:
    test::TestDb t;
    // Initialised from t, so it has to be declared after it. GoogleTest builds a new fixture
    // object for each test.
    Database& db = t.db();
};

TEST_F(CardServices, LossWithAnEmptyPasswordThenCancelWithTheRefusalsBetween)
{
    addMember(db, "A1");
    EXPECT_EQ(startCancelLoss(db, "A1").refusal->message, "该会员卡未被挂失！");
    ServiceStart st = startReportLoss(db, "A1");
    ASSERT_TRUE(st.canStart());
    // Blanks are trimmed from the typed password, so "  " counts as empty and matches a member
    // without one.
    EXPECT_EQ(confirmMemberPassword(db, "A1", "  ", PasswordMode::Loss), PasswordResult::Passed);
    EXPECT_EQ(state(db, "A1"), "不可用");

    st = startReportLoss(db, "A1");
    ASSERT_TRUE(st.refusal);
    EXPECT_EQ(st.refusal->message, "该会员卡已挂失！");
    // A false error flag marks a notice rather than an error.
    EXPECT_FALSE(st.refusal->error);
    EXPECT_TRUE(startCancelLoss(db, "A1").canStart());
    EXPECT_EQ(confirmMemberPassword(db, "A1", "", PasswordMode::CancelLoss), PasswordResult::Passed);
    EXPECT_EQ(state(db, "A1"), "可用");

    // A gone member stops silently.
    st = startReportLoss(db, "NONE");
    // Neither a member nor a refusal is the sign of a missing card; callers have to tell it apart
    // from a refusal.
    EXPECT_FALSE(st.member);
    EXPECT_FALSE(st.refusal);
}

TEST_F(CardServices, WrongPasswordChangesNothingAndAPlainPasswordBecomesAHash)
{
    // The password is stored as plain text here, as the later change to a hash requires.
    addMember(db, "A1", 0, "可用", "1234");
    EXPECT_EQ(confirmMemberPassword(db, "A1", "123", PasswordMode::Loss), PasswordResult::Wrong);
    EXPECT_EQ(state(db, "A1"), "可用");
    // An empty entry passes only where no password is stored.
    EXPECT_EQ(checkMemberPassword(db, "A1", ""), PasswordResult::Wrong);
    // The first successful check replaces the plain password by its hash, even in verify mode.
    EXPECT_EQ(confirmMemberPassword(db, "A1", " 1234 ", PasswordMode::Verify), PasswordResult::Passed);
    const QString stored = db.scalar("select [会员密码] from [会员信息] where [会员卡号]='A1'").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_EQ(state(db, "A1"), "可用");  // verify mode writes nothing else
    // The same password has to pass again, this time against the hash.
    EXPECT_EQ(checkMemberPassword(db, "A1", "1234"), PasswordResult::Passed);
    // A missing member is reported as gone, not as a match for the empty password.
    EXPECT_EQ(checkMemberPassword(db, "NONE", ""), PasswordResult::Gone);
}

TEST_F(CardServices, TransferMovesTheBalanceExactly)
{
    struct Case {
        double source, target;
        bool whole;
        QString amount;
        double sourceAfter, targetAfter;
    };
    // With whole set, the amount text is ignored and the full balance moves. The third case picks
    // values that binary fractions cannot hold exactly: 0.3 - 0.1 in doubles comes out slightly
    // below 0.2.
    const Case cases[] = {
        {123.45, 10, true, "0", 0, 133.45},
        {123.45, 10, false, "123.45", 0, 133.45},  // a given amount equal to the balance
        {0.3, 0.1, false, "0.1", 0.2, 0.2},
        {50, 0, false, "12.5", 37.5, 12.5},
    };
    for (const Case& c : cases) {
        // Each case starts over with its own S and T; only the built-in member "0000" is kept.
        db.exec("delete from [会员信息] where [会员卡号]<>'0000'");
        addMember(db, "S", c.source);
        addMember(db, "T", c.target);
        const TransferEntry e{"S", c.source, c.whole, c.amount, "T"};
        // An empty Check means there is no objection.
        EXPECT_FALSE(checkTransfer(e)) << c.amount.toStdString();
        const auto done = transfer(db, e);
        ASSERT_TRUE(done);
        EXPECT_DOUBLE_EQ(balance(db, "S"), c.sourceAfter) << c.amount.toStdString();
        EXPECT_DOUBLE_EQ(balance(db, "T"), c.targetAfter) << c.amount.toStdString();
        // The outcome also carries the target's new balance, which has to agree with the stored
        // one.
        EXPECT_DOUBLE_EQ(done.done->targetBalance, c.targetAfter);
    }
    // Only the balance moves.
    EXPECT_EQ(db.scalar("select [累计消费] from [会员信息] where [会员卡号]='S'").toDouble(), 20);
    EXPECT_EQ(count(db, "会员充值", "S"), 0);
}

TEST_F(CardServices, TransferRefusalsInTheirOrder)
{
    struct Case {
        double balance;
        bool whole;
        QString amount, target, message, field;
        bool error;
    };
    // The balance is looked at first, then the amount, then the target: a source with nothing to
    // give is refused whatever amount was entered. The field names the input at fault and stays
    // empty where there is none to point to.
    const Case cases[] = {
        {0, true, "0", "T", "没有多余的金额可以转帐！", "", false},
        {-5, false, "1", "T", "没有多余的金额可以转帐！", "", false},
        {10, false, "0", "T", "转帐金额不能是零！", "amount", true},
        {10, false, "", "T", "转帐金额不能是零！", "amount", true},
        {10, false, "1.2.3", "T", "转入金额必须是数字！", "amount", true},
        {10, false, "10.01", "T", "指定转入的金额超出卡内余额，不能转帐！", "amount", false},
        {10, false, "-3", "T", "转帐金额不能是负数！", "amount", true},  // would move money the other way
        {10, false, "0.00001", "T", "转帐金额不能是零！", "amount", true},  // below the fourth decimal
        {10, true, "0", "", "请选择转入的会员卡号！", "search", false},
        {10, true, "0", "S", "同一卡号不能相互转帐！", "", false},
    };
    for (const Case& c : cases) {
        const Check r = checkTransfer({"S", c.balance, c.whole, c.amount, c.target});
        ASSERT_TRUE(r) << c.message.toStdString();
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(r->field, c.field);
        EXPECT_EQ(r->error, c.error);
    }
    addMember(db, "S", 10, "不可用");
    EXPECT_EQ(startTransfer(db, "S").refusal->message, "该会员卡状态为不可用，不能转帐！");
    // A target gone meanwhile moves nothing.
    db.exec("update [会员信息] set [当前状态]='可用' where [会员卡号]='S'");
    // The source keeps its 10, so the amount is not taken when there is nobody to receive it.
    EXPECT_FALSE(transfer(db, {"S", 10, true, "0", "GONE"}));
    EXPECT_EQ(balance(db, "S"), 10);
    // A target whose balance was never set is there all the same: it receives the amount.
    addMember(db, "EMPTY");
    // NULL counts as zero: the target ends at 0 + 4 = 4 and the source at 10 - 4 = 6.
    db.exec("update [会员信息] set [卡内余额]=NULL where [会员卡号]='EMPTY'");
    ASSERT_TRUE(transfer(db, {"S", 10, false, "4", "EMPTY"}));
    EXPECT_EQ(balance(db, "EMPTY"), 4);
    EXPECT_EQ(balance(db, "S"), 6);
}

TEST_F(CardServices, TransferChecksAreExactAtTheCentForBalancesOfAnySize)
{
    struct Case {
        double balance;
        QString amount, message;
    };
    // Amounts are compared in whole cents. 10.004 rounds to 1000 cents, equal to a balance of 10,
    // while 10.005 rounds to 1001 and exceeds it; 0.004 rounds to nothing. The balance check comes
    // before the upper limit, so the same huge amount gets one message with a balance of 50 and
    // the other with 1e21.
    const Case cases[] = {
        {9.3e14, "100", ""},
        {9.3e14, "930000000000000", "转入金额不能大于9999999999.99！"},
        {50, "99999999999999999999", "指定转入的金额超出卡内余额，不能转帐！"},
        {1e21, "99999999999999999999", "转入金额不能大于9999999999.99！"},
        {10, "10.004", ""},  // the same cent as the balance
        {10, "10.005", "指定转入的金额超出卡内余额，不能转帐！"},
        {10, "0.004", "转帐金额不能是零！"},
    };
    for (const Case& c : cases) {
        const Check r = checkTransfer({"S", c.balance, false, c.amount, "T"});
        // An expected empty message stands for a pass; Qt treats a null QString and an empty one
        // as equal.
        EXPECT_EQ(r ? r->message : QString(), c.message) << c.amount.toStdString();
    }
    addMember(db, "S", 9.3e14);
    addMember(db, "T", 0.1);
    ASSERT_TRUE(transfer(db, {"S", 9.3e14, false, "100.01", "T"}));
    // Doubles of this size lie 0.125 apart, so the stored balance has to be the very double
    // nearest to 929999999999899.99. EXPECT_EQ allows no rounding difference, here or for 0.1 +
    // 100.01.
    EXPECT_EQ(balance(db, "S"), 929999999999899.99);
    EXPECT_EQ(balance(db, "T"), 100.11);
}

TEST_F(CardServices, TransferMovesFromTheStoredBalanceNotTheOneShown)
{
    addMember(db, "S", 100);
    addMember(db, "T", 0);
    db.exec("update [会员信息] set [卡内余额]=60 where [会员卡号]='S'");  // spent at another till meanwhile
    // The entry still says 100, but the whole amount is taken from the row as it stands: 60 moves
    // and the source ends at 0.
    ASSERT_TRUE(transfer(db, {"S", 100, true, "0", "T"}));
    EXPECT_EQ(balance(db, "S"), 0);
    EXPECT_EQ(balance(db, "T"), 60);
    db.exec("update [会员信息] set [卡内余额]=50 where [会员卡号]='S'");
    ASSERT_TRUE(transfer(db, {"S", 100, false, "20", "T"}));
    EXPECT_EQ(balance(db, "S"), 30);
    // 40 would fit the 100 shown but not the 30 stored. The transfer therefore repeats the check
    // on the stored balance, refuses with the same message as checkTransfer, and leaves 30 and 80
    // in place.
    const TransferOutcome over = transfer(db, {"S", 100, false, "40", "T"});
    EXPECT_FALSE(over);
    ASSERT_TRUE(over.refusal);
    EXPECT_EQ(over.refusal->message, "指定转入的金额超出卡内余额，不能转帐！");
    EXPECT_EQ(balance(db, "S"), 30);
    EXPECT_EQ(balance(db, "T"), 80);
}

// Every refusal that keeps a service window from opening is a notice, and a gone member is silent.
TEST_F(CardServices, OpeningRefusalsAreNoticesWithTheirMessages)
{
    addMember(db, "OK1", 10);
    addMember(db, "LOST", 10, "不可用");
    struct Case {
        // The four start functions share one signature, so a single loop can run them all through
        // a function pointer.
        ServiceStart (*start)(Database&, const QString&);
        QString card, message;
    };
    const Case cases[] = {
        {startReportLoss, "LOST", "该会员卡已挂失！"},
        {startCancelLoss, "OK1", "该会员卡未被挂失！"},
        {startTransfer, "LOST", "该会员卡状态为不可用，不能转帐！"},
        {startReplacement, "LOST", "该会员卡状态为不可用，不能换卡！"},
        {startReplacement, "0000", "卡号：0000是默认为会员，不能更换卡号！"},
    };
    for (const Case& c : cases) {
        const ServiceStart st = c.start(db, c.card);
        ASSERT_TRUE(st.refusal) << c.message.toStdString();
        EXPECT_EQ(st.refusal->message, c.message);
        EXPECT_FALSE(st.refusal->error) << c.message.toStdString();
        EXPECT_FALSE(st.canStart());
    }
    // Each service has to meet a missing card in the same silent way.
    for (auto start : {startReportLoss, startCancelLoss, startTransfer, startReplacement}) {
        const ServiceStart st = start(db, "GONE");
        EXPECT_FALSE(st.member);
        EXPECT_FALSE(st.refusal);
    }
    EXPECT_TRUE(startReportLoss(db, "OK1").canStart());
    // Cancelling a loss is the one service here that needs a lost card; the other three are tried
    // on a usable one.
    EXPECT_TRUE(startCancelLoss(db, "LOST").canStart());
    EXPECT_TRUE(startTransfer(db, "OK1").canStart());
    EXPECT_TRUE(startReplacement(db, "OK1").canStart());
}

class Replacement : public CardServices {
protected:
    // Gives card A one row in each table that refers to a member, so after a replacement every
    // count has to change from 1 to 0 for the old number and from 0 to 1 for the new. A table
    // added to the replacement needs a row here and a place in the list below.
    void SetUp() override
    {
        addMember(db, "A", 88, "可用", "old");
        // The introducer is a reference to A held in another member's row, which a replacement
        // must not touch.
        addMember(db, "B2", 0, "可用", "", "A");  // introduced by A
        const Params k{{"k", "A"}};
        db.exec("insert into [到期提醒] ([会员卡号],[事件名称],[到期时间]) values(:k,'续卡','2024-01-01 00:00:00')", k);
        db.exec("insert into [兑换商品记录] ([会员卡号],[商品编号]) values(:k,'D1')", k);
        db.exec("insert into [会员充值] ([会员卡号],[交费金额]) values(:k,88)", k);
        db.exec("insert into [会员计次充值] ([会员卡号],[服务编号],[可用次数]) values(:k,'S1',3)", k);
        db.exec("insert into [会员消费] ([消费编号],[会员卡号]) values('20240101001',:k)", k);
        db.exec("insert into [事件提醒] ([会员卡号],[提醒方式]) values(:k,'5:生日提醒')", k);
        db.exec("insert into [消费商品] ([消费编号],[会员卡号]) values('20240101001',:k)", k);
        db.exec("insert into [员工提成] ([员工姓名],[会员卡号]) values('小王',:k)", k);
        db.exec("insert into [挂帐单] ([挂帐单号],[会员卡号]) values('20240101002',:k)", k);
    }
    // The hang bill table is left out and checked separately.
    const QStringList tables{"到期提醒", "兑换商品记录", "会员充值", "会员计次充值", "会员消费", "事件提醒", "消费商品", "员工提成"};
};

TEST_F(Replacement, MovesTheMemberKeyedRowsAndHangBillsButNotIntroducers)
{
    // The entry holds the old card, the new card, the old password, and the new password twice.
    // The blanks around NEW1 are trimmed before it is stored.
    const ReplacementOutcome r = replaceCard(db, {"A", " NEW1 ", "old", "n1", "n1"});
    ASSERT_FALSE(r.refusal);
    ASSERT_TRUE(r.done);
    for (const QString& t : tables) {
        EXPECT_EQ(count(db, t, "NEW1"), 1) << t.toStdString();
        EXPECT_EQ(count(db, t, "A"), 0) << t.toStdString();
    }
    // The hang bill follows its bill, so the new card can still take it back.
    EXPECT_EQ(count(db, "挂帐单", "A"), 0);
    EXPECT_EQ(count(db, "挂帐单", "NEW1"), 1);
    // B2 goes on naming A as its introducer although no member has that number any more.
    EXPECT_EQ(db.scalar("select [介绍人] from [会员信息] where [会员卡号]='B2'").toString(), "A");
    EXPECT_FALSE(readCardMember(db, "A"));
    const auto m = readCardMember(db, "NEW1");
    ASSERT_TRUE(m);
    // Balance and points come along with the member; only the number and the password change.
    EXPECT_EQ(m->balance, 88);
    EXPECT_EQ(m->points, 5);
    EXPECT_TRUE(isPasswordHash(m->password));
    EXPECT_EQ(checkMemberPassword(db, "NEW1", "n1"), PasswordResult::Passed);

    // Empty new passwords leave the member without one.
    ASSERT_TRUE(replaceCard(db, {"NEW1", "NEW2", "n1", "", ""}).done);
    EXPECT_EQ(readCardMember(db, "NEW2")->password, "");
}

TEST_F(Replacement, RefusalsInTheirOrder)
{
    struct Case {
        ReplacementEntry e;
        QString message, field;
        bool error;
    };
    // Each entry has a single fault: a number that is blank after trimming, one already in use, a
    // wrong old password, and two new passwords that differ. C is a free number, so the last two
    // get past the checks on the card.
    const Case cases[] = {
        {{"A", "  ", "old", "", ""}, "会员卡号不能为空！", "newCard", true},
        {{"A", "B2", "old", "", ""}, "会员卡号已存在！", "newCard", true},
        {{"A", "C", "ol", "", ""}, "输入的旧密码不正确，请重新输入！", "oldPassword", false},
        {{"A", "C", "old", "1", "2"}, "两次输入的会员密码不相同，请重新输入！", "newPassword", false},
    };
    for (const Case& c : cases) {
        const ReplacementOutcome r = replaceCard(db, c.e);
        ASSERT_TRUE(r.refusal) << c.message.toStdString();
        EXPECT_EQ(r.refusal->message, c.message);
        EXPECT_EQ(r.refusal->field, c.field);
        EXPECT_EQ(r.refusal->error, c.error);
    }
    // A has to survive all the refusals, since every case starts from the same member.
    EXPECT_TRUE(readCardMember(db, "A"));
    // These two refusals come before any entry is made, from the start function and not from
    // replaceCard.
    EXPECT_EQ(startReplacement(db, "0000").refusal->message, "卡号：0000是默认为会员，不能更换卡号！");
    db.exec("update [会员信息] set [当前状态]='不可用' where [会员卡号]='A'");
    EXPECT_EQ(startReplacement(db, "A").refusal->message, "该会员卡状态为不可用，不能换卡！");
}

TEST_F(Replacement, AFailurePartWayLeavesEveryTableWithTheOldNumber)
{
    // The seventh table refuses the change: nothing of the replacement may remain.
    db.execScript("create trigger [stop] before update on [消费商品] begin select raise(abort, '磁盘已满'); end;");
    // A database failure is thrown and not returned as a refusal. The changes already made to
    // other tables have to be rolled back with it, which is what the counts below check.
    EXPECT_THROW(replaceCard(db, {"A", "NEW1", "old", "n1", "n1"}), DbError);
    for (const QString& t : tables) {
        EXPECT_EQ(count(db, t, "A"), 1) << t.toStdString();
        EXPECT_EQ(count(db, t, "NEW1"), 0) << t.toStdString();
    }
    EXPECT_TRUE(readCardMember(db, "A"));
    EXPECT_FALSE(readCardMember(db, "NEW1"));
    // The password is part of the same undo: the old one still passes.
    EXPECT_EQ(checkMemberPassword(db, "A", "old"), PasswordResult::Passed);
}
