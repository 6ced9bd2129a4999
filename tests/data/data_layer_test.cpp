/*
 * Checks the data layer from the schema up: the rows and columns a new database starts with,
 * opening with a key, reading and writing through DataSet, nested transactions, and the number,
 * money and date helpers. Tests that need tables build their own database first, so their counts
 * start from the fixed rows alone. A change made through a DataSet is then read back with
 * Database::scalar, which shows what reached the table and not just what the DataSet holds in
 * memory. Where a refusal is expected, it arrives as a DbError, and the tests go on to check what
 * state is left behind.
 */
#include "data/dataset.h"
#include "data/password.h"
#include "data/schema.h"
#include "data/values.h"
#include "support/test_db.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;

namespace {

// The table name is written into the text, since a parameter can stand for a value but not for an
// identifier. The brackets let any name without a closing bracket through.
int count(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("select count(*) from [%1]").arg(table)).toInt();
}

} // namespace

TEST(Schema, FreshDatabaseHoldsOnlyTheFixedRows)
{
    test::TestDb t;
    const QHash<QString, int> fixed{{"会员信息", 1}, {"储值卡等级", 2}, {"优惠方式", 1}, {"商品类别", 1}, {"操作人员", 1},
                                    {"操作权限集合表", 10}, {"提醒项目", 1}, {"积分设置", 1}, {"用户信息", 1}};
    // A table missing from the hash must be empty, through the default of 0. A new fixed row in
    // any table therefore needs its count changed here too.
    for (const QString& table : schemaTables()) EXPECT_EQ(count(t.db(), table), fixed.value(table, 0)) << table.toStdString();

    EXPECT_EQ(t.db().scalar("select [会员卡等级] from [会员信息] where [会员卡号]='0000'").toString(), "无卡客户");
    EXPECT_EQ(t.db().scalar("select count(*) from [储值卡等级] where [会员卡等级] in ('无卡客户','普通会员')").toInt(), 2);
    EXPECT_EQ(t.db().scalar("select [优惠名称] from [优惠方式]").toString(), "不优惠");
    EXPECT_EQ(t.db().scalar("select [类别名称] from [商品类别]").toString(), "服务类");
    QStringList functions;
    QVector<QVector<QVariant>> rows;
    t.db().query("select [系统功能名称] from [操作权限集合表]", {}, nullptr, &rows);
    for (const auto& r : rows) functions << r[0].toString();
    // The lists are compared in order and the query has no order by, so the rows must come back in
    // the order guardedFunctions() gives them.
    EXPECT_EQ(functions, guardedFunctions());
}

TEST(Schema, SuperUserPasswordIsAHashOfTheInitialPassword)
{
    test::TestDb t;
    const QString stored = t.db().scalar("select [操作密码] from [操作人员] where [操作人员]='超级用户'").toString();
    EXPECT_NE(stored, "9627");
    // The stored text cannot be compared with a typed password directly; checkPassword does the
    // comparison and reports it in match. The second try differs only in its last digit.
    EXPECT_TRUE(checkPassword(stored, "9627").match);
    EXPECT_FALSE(checkPassword(stored, "9628").match);
}

TEST(Schema, TablesKeepTheirColumnOrder)
{
    test::TestDb t;
    // Order matters as well as names: an insert without a column list, like the one into 工作人员操作权限
    // further down, fills columns by position, and "select *" returns them in this order.
    EXPECT_EQ(t.db().tableColumns("商品信息"),
              QStringList({"编号", "商品编号", "商品名称", "预售单价", "进货单价", "单位", "数量", "最低折扣", "提成比例/金额", "所属类别", "提成类别"}));
    EXPECT_EQ(t.db().tableColumns("会员信息").size(), 29);
    EXPECT_EQ(t.db().tableColumns("会员信息").last(), "会员折扣");
    EXPECT_EQ(t.db().tableColumns("临时消费次数"), QStringList({"选中", "服务编号", "服务项目", "剩余次数", "消费次数", "提成员工", "标记编号"}));
}

TEST(Connection, WrongPasswordFailsAtOpenWithTheProviderText)
{
    QV_FILE_ONLY();
    test::TestDb t;
    const QString path = t.path();
    t.db().close();
    Database db;
    try {
        db.open(path, "wrongpassword");
        FAIL() << "opened with a wrong key";
    } catch (const DbError& e) {
        // The text is compared whole, so the message must reach the caller unchanged. The failed
        // open must also leave the object closed, as the check after the catch shows.
        EXPECT_EQ(e.text(), "file is encrypted or is not a database");
    }
    EXPECT_FALSE(db.isOpen());
}

TEST(Connection, FileIsUnreadableWithoutTheKey)
{
    QV_FILE_ONLY();
    test::TestDb t;
    sqlite3* raw = nullptr;
    // SQLite does not read the file's content at open, so this succeeds even without the key. The
    // first statement has to read the schema, and that is where the failure shows.
    ASSERT_EQ(sqlite3_open_v2(t.path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(raw, "select count(*) from sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

TEST(Connection, MissingFileIsRefusedUnlessCreating)
{
    Database db;
    // The folder does not exist and nothing here asks for creation, so open has to throw instead
    // of starting an empty database.
    EXPECT_THROW(db.open("/nonexistent-folder/member.zmd", test::kKey), DbError);
}

TEST(DataModule, CreatesAMissingDatabaseAndReopensIt)
{
    QTemporaryDir dir;
    // The data folder is not there yet in the new temporary directory, so openDatabase has to make
    // the folder as well as the file.
    const QString path = dir.path() + "/data/member.zmd";
    TOstrelDMForm dm;
    dm.openDatabase(path, test::kKey, "1234");
    EXPECT_TRUE(QFile::exists(path));
    const QString stored = dm.mainADOC.scalar("select [操作密码] from [操作人员]").toString();
    EXPECT_TRUE(checkPassword(stored, "1234").match);
    dm.closeDatabase();
    // The file now exists, so another key must be refused, not answered with a new database. The
    // same module must then still open with the right key.
    EXPECT_THROW(dm.openDatabase(path, "otherkey0000", "1234"), DbError);
    dm.openDatabase(path, test::kKey, "1234");
    // One operator after the second open: the fixed rows are written when the database is created
    // and not again on reopening.
    EXPECT_EQ(count(dm.mainADOC, "操作人员"), 1);
}

TEST(DataModule, HoldsEveryCatalogueObjectByName)
{
    TOstrelDMForm dm;
    EXPECT_EQ(dm.object("ADOQ_hykhxx")->sql(), "select * from [会员信息] where [会员卡号]=:hykh");
    EXPECT_EQ(dm.object("ADODS_ygtcmx")->sql(), "select * from [员工提成明细] order by [日期]");
    // This count changes with each object added to or removed from the shared ones.
    EXPECT_EQ(dm.sharedObjects().size(), 81);
    // An unknown name gives a null pointer, not an exception, so a caller with an uncertain name
    // has to test the result.
    EXPECT_EQ(dm.object("nothing"), nullptr);
}

TEST(DataModule, EveryFixedStatementRunsOnTheSchema)
{
    test::TestDataModule t;
    for (DataSet* ds : OstrelDMForm->sharedObjects()) {
        // Objects without a text have nothing to run and are passed over.
        if (ds->sql().isEmpty()) continue;
        // No parameter is set here, so a statement that has some must open with them unset. This
        // checks that its tables and columns exist, not which rows it finds.
        EXPECT_NO_THROW(ds->open()) << ds->name().toStdString();
        ds->close();
    }
}

TEST(DataSet, FilterMatchesTypedTextLiterally)
{
    test::TestDb t;
    for (const char* name : {"O'Brien", "100%", "a*b", "张三"})
        t.db().exec("insert into [员工信息] ([员工姓名]) values(:n)", {{"n", QString::fromUtf8(name)}});
    DataSet ds(t.db(), "ADODS_ygxx", "select * from [员工信息]");
    ds.open();
    ASSERT_EQ(ds.recordCount(), 4);
    // As wildcards, "%" or "*" would match all four names; taken literally, each matches one. An
    // empty text matches every row.
    const QList<QPair<QString, int>> cases{{"'", 1}, {"%", 1}, {"*", 1}, {"a*", 1}, {"张", 1}, {"", 4}, {"x", 0}};
    for (const auto& [typed, expected] : cases) {
        ds.setFilter(RowFilter::contains("员工姓名", typed));
        EXPECT_EQ(ds.recordCount(), expected) << typed.toStdString();
    }
    // The quote finds O'Brien and the equality finds 张三, so "or" gives two. Below, "1" and "%"
    // occur together only in "100%", so "and" gives one.
    ds.setFilter(RowFilter::contains("员工姓名", "'") || RowFilter::equals("员工姓名", "张三"));
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFilter(RowFilter::contains("员工姓名", "1") && RowFilter::contains("员工姓名", "%"));
    EXPECT_EQ(ds.recordCount(), 1);
    ds.clearFilter();
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST(DataSet, CursorMovesBothWays)
{
    test::TestDb t;
    for (const char* name : {"甲", "乙", "丙"}) t.db().exec("insert into [员工信息] ([员工姓名]) values(:n)", {{"n", QString::fromUtf8(name)}});
    DataSet ds(t.db(), "x", "select [员工姓名] from [员工信息] order by [编号]");
    ds.open();
    QStringList seen;
    // eof turns true only when next() is called on the last row, so the loop still sees that row.
    // bof does the same for prior() on the first row.
    for (ds.first(); !ds.eof(); ds.next()) seen << ds.text("员工姓名");
    EXPECT_EQ(seen, QStringList({"甲", "乙", "丙"}));
    seen.clear();
    for (ds.last(); !ds.bof(); ds.prior()) seen << ds.text("员工姓名");
    EXPECT_EQ(seen, QStringList({"丙", "乙", "甲"}));
    EXPECT_TRUE(ds.locate("员工姓名", "乙"));
    // recNo counts from 0, so the second of the three rows is 1.
    EXPECT_EQ(ds.recNo(), 1);
}

TEST(DataSet, WritesThroughWithAndWithoutACounter)
{
    test::TestDb t;
    // With a counter: rows are addressed by 编号.
    DataSet emp(t.db(), "ADODS_ygxx", "select * from [员工信息]");
    emp.open();
    emp.appendRow({{"员工姓名", "李四"}, {"职务", "技师"}});
    // The appended row becomes the current one and already carries the counter the database gave
    // it. The edit and the delete below rely on both.
    EXPECT_GT(emp.toInt("编号"), 0);
    emp.editRow({{"职务", "店长"}});
    EXPECT_EQ(t.db().scalar("select [职务] from [员工信息] where [员工姓名]='李四'").toString(), "店长");
    emp.deleteRow();
    EXPECT_EQ(count(t.db(), "员工信息"), 0);

    // Without one: the row is found by the values read, and only one of two equal rows changes.
    t.db().exec("insert into [所有员工] ([员工姓名]) values('王五')");
    t.db().exec("insert into [所有员工] ([员工姓名]) values('王五')");
    DataSet all(t.db(), "ADODS_syyg", "select * from [所有员工]");
    all.open();
    all.editRow({{"员工姓名", "赵六"}});
    EXPECT_EQ(t.db().scalar("select count(*) from [所有员工] where [员工姓名]='赵六'").toInt(), 1);
    // The row is now looked up by its edited value, 赵六, so the values kept in memory must have
    // followed the edit. The other row stays.
    all.deleteRow();
    EXPECT_EQ(count(t.db(), "所有员工"), 1);
}

TEST(DataSet, RenamedAndComputedColumnsWriteToTheirOwnColumns)
{
    test::TestDb t;
    t.db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量]) values('A1','洗发水',30,5)");
    t.db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量]) values('A2','护发素',40,6)");
    // [商品编号] as [编号]: the goods code is not the counter of 商品信息.
    DataSet browser(t.db(), "ADODS_xzxfsp", "select [商品编号] as [编号],[商品名称],[预售单价] as [单价],[数量] as [库存量],[最低折扣] from [商品信息]");
    browser.open();
    browser.setRecNo(1);
    // Row 1 is A2. 单价 must reach 预售单价 and 库存量 must reach 数量, while A1 keeps its price of 30.
    browser.editRow({{"单价", 45.0}, {"库存量", 9.0}});
    EXPECT_EQ(t.db().scalar("select [预售单价] from [商品信息] where [商品编号]='A2'").toDouble(), 45.0);
    EXPECT_EQ(t.db().scalar("select [数量] from [商品信息] where [商品编号]='A2'").toDouble(), 9.0);
    EXPECT_EQ(t.db().scalar("select [预售单价] from [商品信息] where [商品编号]='A1'").toDouble(), 30.0);
    browser.deleteRow();
    EXPECT_EQ(t.db().scalar("select group_concat([商品编号]) from [商品信息]").toString(), "A1");

    // ([单价]*[折扣率]) as [单价] is computed: it stays in memory and never overwrites the list price.
    t.db().exec("insert into [消费商品] ([消费编号],[商品名称],[单价],[数量],[折扣率],[折后金额]) values('20240305001','剪发',50,1,0.8,40)");
    DataSet lines(t.db(), "ADOQ_xfspxx", "select [商品名称],([单价]*[折扣率]) as [单价],[数量],[折后金额] as [合计金额] from [消费商品] where [消费编号]=:xfbh");
    lines.setParam("xfbh", "20240305001");
    lines.open();
    // 单价 was read as 50*0.8=40. The edit sets it to 1 in memory only, while 数量, a plain column, is
    // written to the table.
    lines.editRow({{"单价", 1.0}, {"数量", 2.0}});
    EXPECT_EQ(t.db().scalar("select [单价] from [消费商品]").toDouble(), 50.0);
    EXPECT_EQ(t.db().scalar("select [数量] from [消费商品]").toDouble(), 2.0);
    EXPECT_EQ(lines.toDouble("单价"), 1.0);
}

TEST(DataSet, ARowChangedMeanwhileIsReportedNotSilentlyPassedOver)
{
    test::TestDb t;
    t.db().exec("insert into [所有员工] ([员工姓名]) values('王五')");
    DataSet all(t.db(), "ADODS_syyg", "select * from [所有员工]");
    all.open();
    t.db().exec("update [所有员工] set [员工姓名]='赵六'");
    // The row is looked up by 王五, which the update above has replaced, so nothing matches.
    // Changing no row counts as an error, and the delete below follows the same rule and keeps its
    // row in memory.
    EXPECT_THROW(all.editRow({{"员工姓名", "钱七"}}), DbError);
    EXPECT_EQ(all.text("员工姓名"), "王五");  // the row in memory keeps what was read
    EXPECT_THROW(all.deleteRow(), DbError);
    EXPECT_EQ(all.recordCount(), 1);
    EXPECT_EQ(t.db().scalar("select group_concat([员工姓名]) from [所有员工]").toString(), "赵六");
}

TEST(DataSet, EmptyMaxReadsAsZeroAndAPeriodCoversWholeDays)
{
    test::TestDb t;
    // max over an empty table still returns one row, holding NULL, and NULL converts to 0. Code
    // that takes the highest number plus one can so start at 1.
    EXPECT_EQ(t.db().scalar("select max([编号]) from [临时消费商品]").toInt(), 0);
    DataSet single(t.db(), "ADODS_list", "select max([编号]) as [最大编号] from [临时消费商品]");
    single.open();
    EXPECT_EQ(single.toInt("最大编号"), 0);
    // Half a minute before midnight still belongs to the day, and the next row, at midnight
    // exactly, does not. As the query uses <=, periodEnd must lie between the two.
    t.db().exec("insert into [会员充值] ([会员卡号],[交费日期]) values('1',:d)", {{"d", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30))}});
    t.db().exec("insert into [会员充值] ([会员卡号],[交费日期]) values('2',:d)", {{"d", QDateTime(QDate(2024, 3, 6), QTime(0, 0, 0))}});
    DataSet ds(t.db(), "ADOQ_hycz", "select * from [会员充值] where [交费日期]>=:time1 and [交费日期]<=:time2 order by [交费日期]");
    ds.setParam("time1", periodStart(QDate(2024, 3, 5))).setParam("time2", periodEnd(QDate(2024, 3, 5)));
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.text("会员卡号"), "1");
    EXPECT_EQ(ds.dateTime("交费日期"), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30)));
}

TEST(Transaction, AFailureHalfWayLeavesNothing)
{
    test::TestDb t;
    try {
        Transaction outer(t.db());
        t.db().exec("insert into [员工信息] ([员工姓名]) values('甲')");
        {
            Transaction inner(t.db());
            t.db().exec("insert into [员工信息] ([员工姓名]) values('乙')");
            // This throws before either commit is reached. Both transactions are then destroyed
            // uncommitted, inner first, so 甲, written before the inner one began, is undone along
            // with 乙.
            t.db().exec("insert into [没有这个表] values(1)");
            inner.commit();
        }
        outer.commit();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("没有这个表"));
    }
    EXPECT_EQ(count(t.db(), "员工信息"), 0);
    EXPECT_FALSE(t.db().inTransaction());
    // The connection works normally afterwards.
    Transaction tx(t.db());
    t.db().exec("insert into [员工信息] ([员工姓名]) values('丙')");
    tx.commit();
    EXPECT_EQ(count(t.db(), "员工信息"), 1);
}

TEST(Values, RoundingAndForms)
{
    EXPECT_DOUBLE_EQ(roundCent(0.125), 0.12);  // an exact half goes to the even cent
    EXPECT_DOUBLE_EQ(roundCent(0.375), 0.38);
    EXPECT_DOUBLE_EQ(roundCent(12.344), 12.34);
    EXPECT_EQ(shortNumber(1.20), "1.2");
    EXPECT_EQ(shortNumber(500), "500");
    // A negative zero must not show its minus sign.
    EXPECT_EQ(shortNumber(-0.0), "0");
    EXPECT_EQ(money2(12.5), "12.50");
    EXPECT_EQ(trimmed(QString(" \t张三\r\n ")), "张三");
}

TEST(Values, TheShownCentIsTheChargedCent)
{
    // Exact halves go to the even cent; values stored just below or above a half follow the same
    // one rule in the text and in the value.
    const struct {
        double v;
        const char* shown;
    } cases[] = {{0.125, "0.12"}, {0.375, "0.38"}, {0.625, "0.62"}, {1.125, "1.12"}, {-0.125, "-0.12"}, {0.005, "0.00"},
                 {-0.005, "0.00"}, {0.015, "0.02"}, {12.345, "12.34"}, {99.995, "100.00"}, {1.005, "1.00"}, {25.4745, "25.47"}};
    // 12.345 is 1234.5 cents and goes to the even 1234, while 99.995 is 9999.5 and goes up to
    // 10000. 25.4745 is no half: rounding it first to 25.475 and then again would wrongly give
    // 25.48.
    for (const auto& c : cases) {
        EXPECT_EQ(money2(c.v), c.shown) << c.v;
        EXPECT_EQ(money2(c.v).toDouble(), roundCent(c.v)) << c.v;
    }
}

TEST(Values, StrictNumberParsing)
{
    const QList<QPair<QString, std::optional<double>>> cases{
        {"12", 12.0}, {" 1.5 ", 1.5}, {"-3", -3.0}, {".5", 0.5}, {"1.2.3", std::nullopt}, {".", std::nullopt},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt}, {"--1", std::nullopt}};
    // Blanks around the number, a sign and a leading point are accepted. A lone point, a second
    // point or sign, and the exponent form are refused with nullopt, not read as 0.
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseNumber(text), expected) << text.toStdString();
    EXPECT_EQ(parseDate("2024-02-29"), QDate(2024, 2, 29));
    EXPECT_EQ(parseDate("2023-02-29"), std::nullopt);
    // Month and day need two digits each; a date that merely could be understood is refused.
    EXPECT_EQ(parseDate("2024-3-5"), std::nullopt);
}

TEST(Values, RefusalsNameTheField)
{
    const struct { QString (*refusal)(const QString&); const char* caption; const char* message; } cases[] = {
        {mustBeNumber, "进货单价", "进货单价必须是数字！"},
        {mustBeWhole, "库存数量", "库存数量必须是整数！"},
        {notADate, "出生日期", "出生日期不是正确的日期！"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.refusal(QString::fromUtf8(c.caption)), QString::fromUtf8(c.message));
}

TEST(Schema, LookupsKeepTableOrder)
{
    // Indexed equality lookups must list rows as they were stored, not sorted by another column.
    test::TestDb t;
    // This order is neither ascending nor descending by character code, so rows sorted by an index
    // in either direction would show up as a difference.
    for (const char* f : {"乙", "甲", "丙"})
        t.db().exec("insert into [工作人员操作权限] values('小李','x',:f,0)", {{"f", QString::fromUtf8(f)}});
    t.db().exec("insert into [操作人员] values('阿明','')");
    DataSet rights(t.db(), "ADOQ_czqx", "select [操作人员],[系统功能名称],[操作权限] from [工作人员操作权限] where [操作人员]=:czry");
    rights.setParam("czry", "小李").open();
    QStringList seen;
    for (rights.first(); !rights.eof(); rights.next()) seen << rights.text("系统功能名称");
    EXPECT_EQ(seen, QStringList({"乙", "甲", "丙"}));
    DataSet ops(t.db(), "ADODS_gzry", "select [操作人员] from [操作人员] where [操作人员]<>'超级用户'");
    // 超级用户 is already there as a fixed row and the condition leaves it out, so 阿明 is the only row.
    ops.open();
    EXPECT_EQ(ops.text("操作人员"), "阿明");
}

TEST(DataSet, APeriodOfOneDayTakesThatWholeDayAndNothingElse)
{
    test::TestDb t;
    const QDate day(2024, 3, 5);
    const struct { QDateTime at; bool inside; } rows[] = {
        {QDateTime(day.addDays(-1), QTime(23, 59, 59)), false},
        {QDateTime(day, QTime(0, 0, 0)), true},
        {QDateTime(day, QTime(12, 30, 0)), true},
        {QDateTime(day, QTime(23, 59, 59)), true},
        {QDateTime(day.addDays(1), QTime(0, 0, 0)), false},
    };
    QStringList expected;
    for (const auto& r : rows) {
        // The card number is made from the time, such as 0304235959, so a mismatch shows which
        // moment was wrongly taken or left out. The rows are listed by time, so expected is
        // already in the query's order.
        const QString card = r.at.toString("MMddHHmmss");
        t.db().exec("insert into [会员充值] ([会员卡号],[交费日期]) values(:k,:d)", {{"k", card}, {"d", r.at}});
        if (r.inside) expected << card;
    }
    DataSet ds(t.db(), "ADOQ_hycz", "select * from [会员充值] where [交费日期]>=:time1 and [交费日期]<=:time2 order by [交费日期]");
    ds.setParam("time1", periodStart(day)).setParam("time2", periodEnd(day)).open();
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next()) seen << ds.text("会员卡号");
    EXPECT_EQ(seen, expected);
}

TEST(DataSet, ReopenedWithAnotherTextItShowsTheRowsAndColumnsOfTheNewText)
{
    test::TestDb t;
    t.db().exec("insert into [临时提成] ([员工姓名],[提成金额]) values('甲',30)");
    t.db().exec("insert into [员工信息] ([员工姓名],[职务]) values('乙','技师')");
    DataSet ds(t.db(), "ADODS_tmptc", "select [员工姓名],[提成金额] as [提成比例(%)] from [临时提成]");
    ds.open();
    EXPECT_EQ(ds.columns(), QStringList({"员工姓名", "提成比例(%)"}));
    // Another user replaces the text; the next open runs the new one, not the rows kept before.
    ds.setSql("select [员工姓名],[职务] from [员工信息]");
    // Setting a new text closes the data set, so rows of the old text cannot be read under the new
    // one.
    EXPECT_FALSE(ds.isOpen());
    ds.open();
    EXPECT_EQ(ds.columns(), QStringList({"员工姓名", "职务"}));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.text("员工姓名"), "乙");
    // A column the new text no longer has reads as null and does not throw.
    EXPECT_TRUE(ds.value("提成比例(%)").isNull());
}

TEST(Connection, ChangeStampMovesWithEveryWriteAndReopen)
{
    test::TestDb t;
    Database& db = t.db();
    const QString before = db.changeStamp();
    db.scalar("select count(*) from [会员信息]");
    EXPECT_EQ(db.changeStamp(), before);  // reading changes nothing
    db.exec("insert into [员工信息] ([员工姓名]) values('甲')");
    const QString afterWrite = db.changeStamp();
    EXPECT_NE(afterWrite, before);
    {
        Database other;  // another till on the same database
        t.openAnother(other);
        // The stamp of db must move although the write went through another connection, so
        // counting its own writes would not be enough.
        other.exec("insert into [员工信息] ([员工姓名]) values('乙')");
    }
    const QString afterOther = db.changeStamp();
    EXPECT_NE(afterOther, afterWrite);
    db.close();
    t.openAnother(db);
    EXPECT_NE(db.changeStamp(), afterOther);  // a file opened again is another file as far as anyone knows
}

// A statement with many parameters (the pieces of "in (…)" lists) binds each by its name, in
// whatever order they are given and written.
TEST(Connection, ManyParametersBindByName)
{
    test::TestDb t;
    Database& db = t.db();
    QStringList marks;
    Params p;
    for (int i = 0; i < 300; ++i) {
        // The text names :v299 first and :v0 last, while the values are given from v0 up. Binding
        // by position would put 0 first. Names such as :v1 and :v10 must also be told apart whole.
        marks << QString(":v%1").arg(299 - i);
        p.append({QString("v%1").arg(i), i});
    }
    const QStringList values = db.scalar("select " + marks.join("||','||"), p).toString().split(',');
    ASSERT_EQ(values.size(), 300);
    EXPECT_EQ(values.first(), "299");
    EXPECT_EQ(values.last(), "0");
}

TEST(Connection, RowsRunOneStatementWithTheirValuesInParameterOrder)
{
    test::TestDb t;
    Database& db = t.db();
    db.execScript("create temp table [t] ([a] TEXT unique, [b] REAL, [c] INTEGER, [d] DATE, [e] TEXT)");
    // :a appears twice and binds once; a date binds in the stored form, an invalid value as NULL.
    const QString sql = "insert into [t] values(:a,:b,:c,:d,:a||'!')";
    // Each row gives four values for five marks, in the order a, b, c, d. A null QString binds as
    // an empty text, not NULL; otherwise its :a||'!' would be NULL and not "!".
    EXPECT_EQ(db.execRows(sql, {{"甲", 1.5, 2, QDate(2026, 12, 20)}, {QString(), 0.1, QVariant(), QVariant()}}), 2);
    QVector<QVector<QVariant>> rows;
    db.query("select [a],[b],[c],[d],[e],typeof([c]) from [t] order by [b] desc", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QVector<QVariant>{"甲", 1.5, 2, "2026-12-20 00:00:00", "甲!", "integer"}));
    EXPECT_EQ(rows[1], (QVector<QVariant>{"", 0.1, QVariant(), QVariant(), "!", "null"}));
    // With no rows nothing runs and the count is 0.
    EXPECT_EQ(db.execRows(sql, {}), 0);
    // A row the database refuses stops the run with the provider's text; the transaction keeps nothing.
    {
        Transaction tx(db);
        try {
            // 乙 goes in first, then 甲 collides with the row already stored, as [a] is unique. The
            // transaction is left without a commit, so 乙 goes too and the count below stays at 2.
            db.execRows(sql, {{"乙", 1, 1, QVariant()}, {"甲", 1, 1, QVariant()}});
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(test::onServer() ? "duplicate key value violates unique constraint" : "UNIQUE constraint failed"))
                << e.text().toStdString();
        }
    }
    EXPECT_EQ(db.scalar("select count(*) from [t]").toInt(), 2);
}
