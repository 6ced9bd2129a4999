// Every rule that takes a number refuses what the field's keys could not type (negatives, texts
// that are no number, numbers too large), names the field, focuses it and writes nothing; "-0"
// does exactly what "0" does.
#include "app/session.h"
#include "checkout/commissions.h"
#include "data/clock.h"
#include "data/schema.h"
#include "data/values.h"
#include "goods/goods_records.h"
#include "members/levels.h"
#include "members/member_records.h"
#include "members/recharge.h"
#include "points/points_rules.h"
#include "points/redemption_catalogue.h"
#include "support/test_db.h"

#include <gtest/gtest.h>
#include <functional>

using namespace qv;

namespace {

// Common shape for the results of the different rules, so that one loop can compare message and
// field whichever rule was called.
struct Answer {
    QString message;  // empty: saved
    QString field;
};
// An empty Check means no objection and becomes an Answer with two empty strings; only a filled
// one is dereferenced.
Answer of(const Check& c) { return c ? Answer{c->message, c->field} : Answer{}; }
// An Outcome is a plain value with no empty state to test, so success shows only through its empty
// message.
Answer of(const goods::Outcome& o) { return {o.message, o.field}; }

// One number box of one rule. The save function puts the text into that box alone and fills the
// others with fixed valid values, so a refusal can be pinned on the box under test. The caption
// must match the wording of the rule's messages, because the expected texts are built from it.
struct Field {
    const char* caption;
    NumberKind kind;
    const char* key;  // the field the refusal focuses
    std::function<Answer(Database&, const QString&)> save;
};

// Uses card N1, which differs from the M1 that prepare() inserts, so adding does not collide with
// an existing member. The row that modifies a member replaces the card with M1.
MemberEntry member(const QString& points, const QString& deposit)
{
    MemberEntry e;
    e.card = "N1";
    e.name = "李四";
    e.level = "普通会员";
    e.mode = "不优惠";
    e.points = points;
    e.deposit = deposit;
    return e;
}

LevelEntry level(const QString& service, const QString& product, const QString& low, const QString& high)
{
    return {"05", "金卡", service, product, low, high};
}

// The kind decides which of the three texts matter: the rows for DepositBonus fill only the
// factor, those for ConsumptionToCash only step and cash, and the rest stay empty.
ModeEntry mode(int kind, const QString& factor, const QString& step, const QString& cash)
{
    return {"9", "新方式", kind, factor, step, cash};
}

// The field is an index into boxes, 0 for the sale price up to 4 for the commission, and must stay
// in that range.
goods::GoodsInput goodsItem(int field, const QString& text)
{
    goods::GoodsInput in;
    in.category = "饮料";
    in.code = "B01";
    in.name = "果汁";
    in.mode = 2;
    QString* boxes[] = {&in.salePrice, &in.buyPrice, &in.quantity, &in.minRate, &in.commission};
    // All five boxes get a valid "1" first and the tested one is overwritten afterwards; the other
    // way round the tested text would be lost.
    for (QString* b : boxes) *b = "1";
    *boxes[field] = text;
    return in;
}

// Starts a new split on each call, so a share accepted for one text cannot influence the answer to
// the next. The employee and the item are the ones prepare() inserts.
Answer share(Database& db, int mode, const QString& text)
{
    commissions::Split split = commissions::newSplit(mode, 10, 20, "1", "A01", "矿泉水", 1, commissions::BillSearch);
    return of(commissions::addShare(db, split, "小王", text));
}

// The parsed values land in two locals and are dropped, since only the answer matters. No database
// is involved, so for these two rows the comparison of table contents holds trivially.
Answer countItem(const QString& uses, const QString& paid)
{
    int n = 0;
    double p = 0;
    return of(readCountItem(uses, paid, &n, &p));
}

// Built once, on the first call, and shared by both tests. The lambdas capture nothing and receive
// the database as an argument, so the same row can run against several databases. A new rule that
// takes a number needs only a row here, plus whatever records it requires in prepare().
const QVector<Field>& fields()
{
    using K = NumberKind;
    static const QVector<Field> all = {
        {"会员积分", K::Count, "points", [](Database& db, const QString& t) { return of(addMember(db, member(t, "10"))); }},
        {"储值金额", K::Amount, "deposit", [](Database& db, const QString& t) { return of(addMember(db, member("5", t))); }},
        {"会员积分", K::Count, "points", [](Database& db, const QString& t) {
             MemberEntry e = member(t, "");
             e.card = "M1";
             return of(modifyMember(db, e));
         }},
        {"续费金额", K::Amount, "paid", [](Database& db, const QString& t) {
             // The start is dereferenced without a test, so member M1 has to exist; each call
             // fetches a new one from the current state of the database.
             const RechargeOutcome r = saveRecharge(db, *startRecharge(db, "M1").start, t, "100");
             return of(r.refusal);
         }},
        {"实际续费", K::Amount, "credited", [](Database& db, const QString& t) {
             const RechargeOutcome r = saveRecharge(db, *startRecharge(db, "M1").start, "100", t);
             return of(r.refusal);
         }},
        {"可用次数", K::Count, "uses", [](Database&, const QString& t) { return countItem(t, "30"); }},
        {"此次交费", K::Amount, "paid", [](Database&, const QString& t) { return countItem("3", t); }},
        {"折扣率", K::Amount, "serviceRate", [](Database& db, const QString& t) { return of(saveLevel(db, level(t, "1", "100", "999"))); }},
        {"折扣率", K::Amount, "productRate", [](Database& db, const QString& t) { return of(saveLevel(db, level("1", t, "100", "999"))); }},
        {"积分区间", K::Count, "low", [](Database& db, const QString& t) { return of(saveLevel(db, level("1", "1", t, "999"))); }},
        {"积分区间", K::Count, "high", [](Database& db, const QString& t) { return of(saveLevel(db, level("1", "1", "0", t))); }},
        {"优惠量", K::Amount, "factor", [](Database& db, const QString& t) { return of(saveMode(db, mode(DepositBonus, t, "", ""), false)); }},
        {"累计消费", K::Amount, "step", [](Database& db, const QString& t) { return of(saveMode(db, mode(ConsumptionToCash, "", t, "5"), false)); }},
        {"转换现金", K::Amount, "cash", [](Database& db, const QString& t) { return of(saveMode(db, mode(ConsumptionToCash, "", "100", t), false)); }},
        {"预售单价", K::Amount, "salePrice", [](Database& db, const QString& t) { return of(goods::saveGoods(db, true, 0, goodsItem(0, t))); }},
        {"进货单价", K::Amount, "buyPrice", [](Database& db, const QString& t) { return of(goods::saveGoods(db, true, 0, goodsItem(1, t))); }},
        {"商品数量", K::Amount, "quantity", [](Database& db, const QString& t) { return of(goods::saveGoods(db, true, 0, goodsItem(2, t))); }},
        {"最低折扣", K::Amount, "minRate", [](Database& db, const QString& t) { return of(goods::saveGoods(db, true, 0, goodsItem(3, t))); }},
        {"提成金额", K::Amount, "commission", [](Database& db, const QString& t) { return of(goods::saveGoods(db, true, 0, goodsItem(4, t))); }},
        {"进货数量", K::Amount, "quantity", [](Database& db, const QString& t) {
             return of(goods::recordMovement(db, 1, "A01", "饮料", false, t, ""));
         }},
        {"退货数量", K::Amount, "quantity", [](Database& db, const QString& t) {
             return of(goods::recordMovement(db, 1, "A01", "饮料", true, t, ""));
         }},
        {"本员工提成金额", K::Amount, "value", [](Database& db, const QString& t) { return share(db, commissions::ByAmount, t); }},
        {"本员工提成比例", K::Amount, "value", [](Database& db, const QString& t) { return share(db, commissions::ByPercentage, t); }},
        {"积分基数", K::Amount, "base", [](Database& db, const QString& t) {
             return of(points::savePointsSettings(db, {false, t, true, "5", "100", 1}));
         }},
        {"累计消费金额", K::Amount, "threshold", [](Database& db, const QString& t) {
             return of(points::savePointsSettings(db, {false, "10", true, "5", t, 1}));
         }},
        {"推荐奖励分数", K::Count, "reward", [](Database& db, const QString& t) {
             return of(points::savePointsSettings(db, {false, "10", true, t, "100", 1}));
         }},
        {"积分数", K::Count, "points", [](Database& db, const QString& t) { return of(points::addSpecialGoods(db, "A01", "矿泉水", t)); }},
        {"库存数量", K::Count, "stock", [](Database& db, const QString& t) {
             return of(points::saveRedemptionGoods(db, true, 0, "A01", "矿泉水", t, "30"));
         }},
        {"兑换积分", K::Count, "points", [](Database& db, const QString& t) {
             return of(points::saveRedemptionGoods(db, true, 0, "A01", "矿泉水", "5", t));
         }},
    };
    return all;
}

// Every row of every table, as text.
QString everything(Database& db)
{
    // Covers the tables named by schemaTables(), in that order, so two dumps are comparable as
    // plain strings.
    QString out;
    for (const QString& table : schemaTables()) {
        QVector<QVector<QVariant>> rows;
        db.query("select * from [" + table + "]", {}, nullptr, &rows);
        out += table + ":\n";
        for (const auto& r : rows) {
            QStringList cells;
            // NULL gets its own word because toString() would turn it into an empty string, hiding
            // a change between NULL and empty text.
            for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

class NumberFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With clock and operator fixed, a rule that records either writes the same value into
        // each database, which the comparison of the "0" and "-0" dumps relies on.
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        setCurrentOperator("小李");
    }
    void TearDown() override
    {
        // Both settings outlive the fixture object, so they are cleared here to keep them from
        // reaching later tests in the same process.
        setFixedNow(QDateTime());
        setCurrentOperator(QString());
    }
    // A fresh database with a member, a goods item and an employee for the rules to act on.
    static void prepare(Database& db)
    {
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],[剩余次数],[自动升级]) "
                "values('M1','张三','普通会员','','不优惠',0,'可用',50,0,0)");
        db.exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
        db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[所属类别],[提成类别],[提成比例/金额]) "
                "values('A01','矿泉水',2,10,'饮料',2,10)");
        db.exec("insert into [员工信息] ([员工姓名]) values('小王')");
        commissions::prepareSplitTables(db);
    }
};

} // namespace

TEST_F(NumberFields, WhatTheKeysCannotTypeIsRefusedNamingTheFieldAndNothingIsWritten)
{
    const QString big = "99999999999999999999";
    for (const Field& f : fields()) {
        const QString c = QString::fromUtf8(f.caption);
        const bool count = f.kind == NumberKind::Count;
        const QString negative = c + "不能是负数！";
        const QString notANumber = count ? mustBeWhole(c) : mustBeNumber(c);
        const QString tooLarge = c + (count ? "不能大于2147483647！" : "不能大于9999999999.99！");
        // A count refuses "-0.01" as not whole before its sign matters, while an amount calls it
        // negative. "1e309" exceeds the range of a double and counts as no number, yet the twenty
        // digits of big are reported as too large. Full-width digits are refused, and " -5 " is
        // still recognised as negative despite its spaces. The last case lies just past the limit:
        // 2147483648 against 2147483647, or 10000000000 against 9999999999.99.
        const QPair<QString, QString> cases[] = {
            {"-100", negative}, {"-0.01", count ? notANumber : negative}, {"1e309", notANumber}, {"NaN", notANumber},
            {big, tooLarge},    {"１２", notANumber},                      {" -5 ", negative},
            {count ? "2147483648" : "10000000000", tooLarge},
        };
        test::TestDb t;
        prepare(t.db());
        // Taken after prepare(), so the inserted records belong to the baseline. All eight texts
        // then run against this one database, and a write by any of them shows in the single
        // comparison after the loop.
        const QString before = everything(t.db());
        for (const auto& [text, message] : cases) {
            const Answer a = f.save(t.db(), text);
            EXPECT_EQ(a.message, message) << f.caption << " / " << text.toStdString();
            EXPECT_EQ(a.field, QString::fromLatin1(f.key)) << f.caption << " / " << text.toStdString();
        }
        EXPECT_EQ(everything(t.db()), before) << f.caption;
    }
}

TEST_F(NumberFields, MinusZeroDoesWhatZeroDoesAndTheLargestValuesPass)
{
    for (const Field& f : fields()) {
        // Two databases prepared alike, one per text, because a successful save of "0" would
        // change what "-0" meets in the same database.
        test::TestDb zero, minusZero;
        prepare(zero.db());
        prepare(minusZero.db());
        const Answer a = f.save(zero.db(), "0");
        const Answer b = f.save(minusZero.db(), "-0");
        // Zero itself may be refused by some rules; the test asks only that both texts get the
        // same message and leave the same rows. A "-0" stored as text would show up in the dump.
        EXPECT_EQ(b.message, a.message) << f.caption;
        EXPECT_EQ(everything(minusZero.db()), everything(zero.db())) << f.caption;

        // The largest value of the kind is no refusal of range (another check may still refuse it).
        test::TestDb largest;
        prepare(largest.db());
        const QString top = f.kind == NumberKind::Count ? "2147483647" : "9999999999.99";
        const Answer c = f.save(largest.db(), top);
        // Looks for the wordings of range, sign and number refusals instead of an empty message.
        // For example, 2147483647 as the lower bound of a level stands against an upper bound of
        // 999, and a refusal about that order would not fail the test.
        EXPECT_FALSE(c.message.contains("不能大于") || c.message.contains("负数") || c.message.contains("必须是"))
            << f.caption << ": " << c.message.toStdString();
    }
}
