/*
 * Checks the goods rules by calling them on a test database and then reading the tables back with
 * plain SQL, so the reply and the stored rows are judged separately. It covers saving goods and
 * categories, receipts and returns with their journal, and the filter of the goods list. The
 * fixture pins the clock and the operator, because both end up in journal rows. Goods have to be
 * saved before a movement, since movements address an item by its stored id.
 */
#include "app/session.h"
#include "data/clock.h"
#include "data/dataset.h"
#include "goods/goods_records.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::goods;

namespace {

// GoogleTest builds a new fixture object for each test, so the database held in t is constructed
// before SetUp runs and no rows carry over.
class GoodsRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time of day is deliberately not midnight: the opening stock test expects 00:00:00 in
        // the journal, so it would notice if 10:30 got through.
        setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
        setCurrentOperator(QStringLiteral("张店长"));
        db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
    }
    void TearDown() override
    {
        // Clock and operator are set through free functions and would outlive the fixture, so the
        // pinned values are taken back for later tests in the same process.
        setFixedNow(QDateTime());
        setCurrentOperator(QString());
    }
    Database& db() { return t.db(); }
    // A table name cannot be a bound parameter, so it is pasted in between brackets. Pass fixed
    // names only.
    int count(const QString& table) { return db().scalar("select count(*) from [" + table + "]").toInt(); }
    // The brackets also let through column names such as 提成比例/金额, whose slash would otherwise read
    // as a division. The code is bound and must be the trimmed one.
    QVariant item(const QString& code, const QString& column)
    {
        return db().scalar("select [" + column + "] from [商品信息] where [商品编号]=:c", {{"c", code}});
    }
    // A valid item that tests spoil one field at a time. The spaces around code, name and unit are
    // there on purpose, to show that saving trims them. Mode 1 takes the commission as a rate and
    // mode 2 as an amount, as the refusal messages below show.
    GoodsInput water(const QString& quantity = "0")
    {
        GoodsInput in;
        in.category = "饮料";
        in.code = " A01 ";
        in.name = " 矿泉水 ";
        in.salePrice = "2.50";
        in.buyPrice = "1.20";
        in.unit = " 瓶 ";
        in.quantity = quantity;
        in.minRate = "0.9";
        in.mode = 1;
        in.commission = "10";
        return in;
    }
    int idOf(const QString& code) { return item(code, "编号").toInt(); }
    test::TestDb t;
};

} // namespace

TEST_F(GoodsRecords, AddingStoresTrimmedItemWithoutOpeningMovementForZeroStock)
{
    ASSERT_TRUE(saveGoods(db(), true, 0, water("0")).ok());
    EXPECT_EQ(item("A01", "商品名称").toString(), "矿泉水");
    EXPECT_EQ(item("A01", "单位").toString(), "瓶");
    EXPECT_DOUBLE_EQ(item("A01", "预售单价").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(item("A01", "进货单价").toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(item("A01", "最低折扣").toDouble(), 0.9);
    // The rate is stored as typed, 10 and not 0.1.
    EXPECT_DOUBLE_EQ(item("A01", "提成比例/金额").toDouble(), 10);
    EXPECT_EQ(item("A01", "提成类别").toInt(), 1);
    EXPECT_EQ(item("A01", "所属类别").toString(), "饮料");
    EXPECT_EQ(count("商品进退单"), 0);
}

TEST_F(GoodsRecords, OpeningStockIsTheFirstReceiptDatedToday)
{
    ASSERT_TRUE(saveGoods(db(), true, 0, water("12")).ok());
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), 12);
    QVector<QVector<QVariant>> rows;
    // No order is needed, as the next check demands exactly one row.
    db().query("select [日期],[商品编号],[数量],[操作员],[备注] from [商品进退单]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "2024-03-15 00:00:00");
    EXPECT_EQ(rows[0][1].toString(), "A01");
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 12);
    EXPECT_EQ(rows[0][3].toString(), "张店长");
    EXPECT_EQ(rows[0][4].toString(), "");
    // toString() gives an empty string for null as well, so the check above cannot tell the two
    // apart; typeof asks SQLite itself.
    EXPECT_EQ(db().scalar("select typeof([备注]) from [商品进退单]").toString(), "text");  // empty text, not null
}

TEST_F(GoodsRecords, SavingChecksInOrderAndWritesNothingOnRefusal)
{
    // Takes the code A01 for the duplicate case. Its stock is zero, so it adds no journal row and
    // the count at the end can be 0.
    ASSERT_TRUE(saveGoods(db(), true, 0, water()).ok());
    struct Case { std::function<void(GoodsInput&)> change; const char* message; const char* field; };
    // Some cases carry two faults to fix the order of the checks: the first lacks category and
    // code and must name the category, and the fourth has a taken code and a bad quantity and must
    // name the code. The two "5..1" cases differ only in mode, which picks the wording.
    const Case cases[] = {
        {[](GoodsInput& in) { in.category = ""; in.code = ""; }, "所属类别不能为空！", "category"},
        {[](GoodsInput& in) { in.code = "  "; in.name = ""; }, "商品编号不能为空！", "code"},
        {[](GoodsInput& in) { in.code = "B01"; in.name = " "; }, "商品名称不能为空！", "name"},
        {[](GoodsInput& in) { in.code = "A01"; in.quantity = "1.2.3"; }, "该商品编号已存在！", "code"},
        {[](GoodsInput& in) { in.code = "B01"; in.quantity = "1.2.3"; }, "商品数量必须是数字！", "quantity"},
        {[](GoodsInput& in) { in.code = "B01"; in.minRate = "."; }, "最低折扣必须是数字！", "minRate"},
        {[](GoodsInput& in) { in.code = "B01"; in.commission = "5..1"; }, "提成比例必须是数字！", "commission"},
        {[](GoodsInput& in) { in.code = "B01"; in.mode = 2; in.commission = "5..1"; }, "提成金额必须是数字！", "commission"},
        {[](GoodsInput& in) { in.code = "B01"; in.salePrice = "2.5.0"; }, "预售单价必须是数字！", "salePrice"},
        {[](GoodsInput& in) { in.code = "B01"; in.buyPrice = "1x"; }, "进货单价必须是数字！", "buyPrice"},
    };
    for (const Case& c : cases) {
        // Starts afresh for each case, so faults do not add up. With a quantity of 5, a case that
        // slipped through would also leave a journal row.
        GoodsInput in = water("5");
        c.change(in);
        const Outcome r = saveGoods(db(), true, 0, in);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.field, QString::fromUtf8(c.field));
    }
    EXPECT_EQ(count("商品信息"), 1);
    EXPECT_EQ(count("商品进退单"), 0);
}

TEST_F(GoodsRecords, EmptyNumbersCountAsZeroAndNoCommissionStoresZero)
{
    GoodsInput in = water("");
    in.minRate = "";
    in.salePrice = "";
    in.mode = 0;
    // Mode 0 means no commission, so the 8 typed here must be dropped and 0 stored.
    in.commission = "8";
    ASSERT_TRUE(saveGoods(db(), true, 0, in).ok());
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), 0);
    EXPECT_DOUBLE_EQ(item("A01", "最低折扣").toDouble(), 0);
    EXPECT_DOUBLE_EQ(item("A01", "预售单价").toDouble(), 0);
    EXPECT_DOUBLE_EQ(item("A01", "提成比例/金额").toDouble(), 0);
    EXPECT_EQ(item("A01", "提成类别").toInt(), 0);
}

TEST_F(GoodsRecords, ModifyingKeepsCodeAndStock)
{
    ASSERT_TRUE(saveGoods(db(), true, 0, water("1.234")).ok());
    // Both the 99 and the code ZZZ below must be ignored: the row is found by id, and stock
    // changes only through movements.
    GoodsInput in = water("99");
    in.code = "ZZZ";
    in.name = "苏打水";
    in.mode = 2;
    in.commission = "1.5";
    ASSERT_TRUE(saveGoods(db(), false, idOf("A01"), in).ok());
    EXPECT_EQ(item("A01", "商品名称").toString(), "苏打水");
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), 1.234);
    EXPECT_EQ(item("A01", "提成类别").toInt(), 2);
    EXPECT_DOUBLE_EQ(item("A01", "提成比例/金额").toDouble(), 1.5);
    EXPECT_EQ(count("商品信息"), 1);
    EXPECT_EQ(count("商品进退单"), 1);  // only the opening stock
}

TEST_F(GoodsRecords, CategoriesNeedANameAndTheServiceCategoryIsReserved)
{
    EXPECT_EQ(saveCategory(db(), true, 0, "02", "  ").message, "类别名称不能为空！");
    ASSERT_TRUE(saveCategory(db(), true, 0, " 02 ", " 日用品 ").ok());
    const int id = db().scalar("select [编号] from [商品类别] where [类别名称]='日用品'").toInt();
    EXPECT_EQ(db().scalar("select [类别编号] from [商品类别] where [编号]=:id", {{"id", id}}).toString(), "02");
    ASSERT_TRUE(saveCategory(db(), false, id, "03", "百货").ok());
    // The renamed 日用品 must be gone from the list, which shows that the row was updated and not
    // added again.
    EXPECT_EQ(categoryNames(db()), (QStringList{"服务类", "饮料", "百货"}));

    EXPECT_EQ(checkCategoryChange("服务类", false).message, "[服务类]是系统保留类别，不能被修改！");
    EXPECT_EQ(checkCategoryChange("服务类", true).message, "[服务类]是系统保留类别，不能被删除！");
    EXPECT_TRUE(checkCategoryChange("服务类", true).warning);
    EXPECT_TRUE(checkCategoryChange("饮料", true).ok());
}

// Stock runs 10, +5 = 15, -12 = 3, a sale to 2, an empty quantity leaving 2, then -4 = -2. A
// return may take it below zero.
TEST_F(GoodsRecords, ReceiptAndReturnMoveJournalAndStockTogether)
{
    ASSERT_TRUE(saveGoods(db(), true, 0, water("10")).ok());
    const int id = idOf("A01");
    double stock = 0;
    ASSERT_TRUE(recordMovement(db(), id, "A01", "饮料", false, "5", " 到货 ", &stock).ok());
    EXPECT_DOUBLE_EQ(stock, 15);
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), 15);
    // The stock moves from what is stored, whatever the window showed when it opened.
    ASSERT_TRUE(recordMovement(db(), id, "A01", "饮料", true, "12", "", &stock).ok());
    EXPECT_DOUBLE_EQ(stock, 3);
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), 3);
    db().exec("update [商品信息] set [数量]=[数量]-1 where [商品编号]='A01'");  // a sale meanwhile
    // An empty quantity counts as 0 but still writes a journal row. The reply of 2 includes the
    // sale made behind its back.
    ASSERT_TRUE(recordMovement(db(), id, "A01", "饮料", false, "", "", &stock).ok());
    EXPECT_DOUBLE_EQ(stock, 2);
    ASSERT_TRUE(recordMovement(db(), id, "A01", "饮料", true, "4", "", &stock).ok());
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), -2);

    QVector<QVector<QVariant>> rows;
    // rowid gives the order of insertion, so row 0 is the opening stock of 10. Returns are stored
    // as negative quantities.
    db().query("select [数量],[备注],[操作员] from [商品进退单] order by rowid", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_DOUBLE_EQ(rows[1][0].toDouble(), 5);
    EXPECT_EQ(rows[1][1].toString(), "到货");
    EXPECT_DOUBLE_EQ(rows[2][0].toDouble(), -12);
    EXPECT_DOUBLE_EQ(rows[3][0].toDouble(), 0);
    EXPECT_EQ(rows[3][2].toString(), "张店长");
    EXPECT_DOUBLE_EQ(rows[4][0].toDouble(), -4);
}

TEST_F(GoodsRecords, MovementRefusalsWriteNothing)
{
    ASSERT_TRUE(saveGoods(db(), true, 0, water("10")).ok());
    // The category passed in decides here, not the stored one: A01 is saved under 饮料 and is
    // refused all the same.
    const Outcome service = recordMovement(db(), idOf("A01"), "A01", "服务类", false, "3", "");
    EXPECT_EQ(service.message, "服务类商品不能进退货！");
    EXPECT_TRUE(service.warning);
    EXPECT_EQ(recordMovement(db(), idOf("A01"), "A01", "饮料", false, "1.2.3", "").message, "进货数量必须是数字！");
    EXPECT_EQ(recordMovement(db(), idOf("A01"), "A01", "饮料", true, ".", "").message, "退货数量必须是数字！");
    EXPECT_EQ(count("商品进退单"), 1);
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), 10);
}

TEST_F(GoodsRecords, MovementRollsBackWhenTheStockUpdateFails)
{
    ASSERT_TRUE(saveGoods(db(), true, 0, water("10")).ok());
    // Created after the item is saved, so only the movement's stock update hits it. The count of 1
    // below then proves that no journal row survives a failed update.
    db().exec("create trigger [no_stock] before update on [商品信息] begin select raise(abort, '库存被锁定'); end");
    EXPECT_THROW(recordMovement(db(), idOf("A01"), "A01", "饮料", false, "5", ""), DbError);
    EXPECT_EQ(count("商品进退单"), 1);
    EXPECT_DOUBLE_EQ(item("A01", "数量").toDouble(), 10);
}

TEST_F(GoodsRecords, FilterMatchesCategoryAndNameLiterally)
{
    for (const auto& [code, name, cat] : {std::tuple{"A1", "可乐*大瓶", "饮料"}, std::tuple{"A2", "可乐", "饮料"},
                                         std::tuple{"S1", "洗头'特价'", "服务类"}, std::tuple{"S2", "洗头", "服务类"}}) {
        db().exec("insert into [商品信息] ([商品编号],[商品名称],[所属类别]) values(:a,:b,:c)", {{"a", code}, {"b", name}, {"c", cat}});
    }
    DataSet ds(db(), "ADODS_spxx", "select * from [商品信息] order by [商品编号]");
    ds.open();
    // Reads through the data set, so it sees only the rows the current filter lets pass.
    const auto codes = [&] {
        QStringList c;
        for (int i = 0; i < ds.recordCount(); ++i) c << ds.row(i).value(ds.columnIndex("商品编号")).toString();
        return c;
    };
    struct Case { const char* category; const char* name; QStringList expected; };
    // 所有类别 and an empty category both mean no limit, and a blank name matches everything. As a
    // wildcard, * would return all four rows; taken literally it finds only A1. The quote must not
    // break the filter text. The last case shows trimming and a match on part of the name.
    const Case cases[] = {
        {"所有类别", "", {"A1", "A2", "S1", "S2"}},
        {"", "  ", {"A1", "A2", "S1", "S2"}},
        {"饮料", "", {"A1", "A2"}},
        {"所有类别", "*", {"A1"}},
        {"服务类", "'", {"S1"}},
        {"饮料", "洗头", {}},
        {"所有类别", " 可乐 ", {"A1", "A2"}},
    };
    for (const Case& c : cases) {
        ds.setFilter(goodsFilter(QString::fromUtf8(c.category), QString::fromUtf8(c.name)));
        EXPECT_EQ(codes(), c.expected) << c.category << "/" << c.name;
    }
}
