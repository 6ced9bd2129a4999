// Every big list of the data module read windowed gives what the same statement read whole gives:
// rows, order, filtered rows, cursor and write-through.
#include "data/dataset.h"
#include "data/dataset_window.h"
#include "support/test_db.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;

namespace {

const QStringList kNames{"王小二", "李四", "O'Brien", "a*b", "张王氏", "赵六", "钱七", "王五", "", "孙八"};
const QStringList kStates{"未提醒", "已提醒", "未联系"};
const QStringList kGoods{"剪发", "洗发水", "烫发", "护发素", "剪刘海"};

// The same shop in every copy: cards in an order unlike the rowid order, a repeated card, names
// with quotes and stars, empty and null fields, money with cents, and bills whose times repeat.
void fill(Database& db)
{
    Transaction tx(db);
    quint32 seed = 12345;
    auto rnd = [&seed](int n) { seed = seed * 1103515245u + 12345u; return int((seed >> 8) % quint32(n)); };
    const int members = 5000;
    for (int i = 0; i < members; ++i) {
        const QString card = i == 17 ? QStringLiteral("000888") : QStringLiteral("%1").arg((i * 7919) % members + 1, 6, 10, QLatin1Char('0'));
        const QVariant intro = i % 9 == 0 ? QVariant() : QVariant(i < 10 || i % 3 ? QString() : QStringLiteral("%1").arg((i * 31) % 500 + 1, 6, 10, QLatin1Char('0')));
        db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[性别],[会员积分],[卡内余额],[累计消费],[加入日期],[出生日期],[介绍人],"
                               "[会员卡等级],[联系电话]) values(:k,:n,:x,:p,:b,:s,:j,:d,:i,'普通会员',:t)"),
                {{"k", card}, {"n", i % 13 == 5 ? QVariant() : QVariant(kNames[rnd(kNames.size())] + QString::number(i % 4))},
                 {"x", rnd(2) ? "男" : "女"}, {"p", rnd(1000)}, {"b", rnd(100000) / 100.0}, {"s", rnd(5000) * 1.5},
                 {"j", QStringLiteral("2024-0%1-1%2 00:00:00").arg(rnd(9) + 1).arg(rnd(9))},
                 {"d", i % 5 ? QVariant(QStringLiteral("1990-01-0%1 00:00:00").arg(rnd(9) + 1)) : QVariant()}, {"i", intro},
                 {"t", QStringLiteral("1380000%1").arg(i)}});
    }
    for (int i = 0; i < 1500; ++i) {
        const QString when = QStringLiteral("2024-03-0%1 1%2:00:00").arg(rnd(3) + 1).arg(rnd(4));  // few distinct times
        // A third of the bills on the walk-in card (more than a screen), numbered over three days
        // with sequences of one to three digits, some twice, a few without a number.
        const QVariant billNo = i % 211 == 7 ? QVariant() : QVariant(QStringLiteral("2024030%1%2").arg(rnd(3) + 1).arg(rnd(300) + 1));
        db.exec(QStringLiteral("insert into [会员消费] ([消费编号],[会员卡号],[消费日期],[消费金额],[操作员]) values(:b,:k,:d,:m,'超级用户')"),
                {{"b", billNo}, {"k", i % 3 == 0 ? QStringLiteral("0000") : QString::number(rnd(500))}, {"d", when},
                 {"m", rnd(10000) / 100.0}});
        for (int l = 0; l < 2; ++l) {
            db.exec(QStringLiteral("insert into [消费商品] ([消费编号],[会员卡号],[会员姓名],[消费日期],[商品编号],[商品名称],[单价],[数量],"
                                   "[折扣率],[折后金额],[操作员],[所属类别]) values(:b,:k,:n,:d,:g,:gn,:p,:q,0.8,:a,'超级用户','服务类')"),
                    {{"b", QStringLiteral("20240301%1").arg(i, 4, 10, QLatin1Char('0'))}, {"k", QString::number(rnd(500))},
                     {"n", kNames[rnd(kNames.size())]}, {"d", when}, {"g", QStringLiteral("G%1").arg(rnd(5))},
                     {"gn", kGoods[rnd(kGoods.size())]}, {"p", 10.0 + rnd(50)}, {"q", 1.0 + rnd(3)}, {"a", rnd(9000) / 100.0}});
        }
        if (i % 2) {
            db.exec(QStringLiteral("insert into [会员充值] ([会员卡号],[交费日期],[交费金额],[操作员]) values(:k,:d,:m,'超级用户')"),
                    {{"k", QString::number(rnd(500))}, {"d", when}, {"m", 100.0 * (1 + rnd(5))}});
        }
        if (i % 3 == 0) {
            db.exec(QStringLiteral("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒时间]) values(:k,:n,:s,:d)"),
                    {{"k", QString::number(rnd(500))}, {"n", kNames[rnd(kNames.size())]}, {"s", kStates[rnd(3)]}, {"d", when}});
        }
        if (i % 4 == 0) {
            // The day's list keys its rows itself: events far below the members, a gap among them.
            db.exec(QStringLiteral("insert into [每日提醒] (rowid,[会员卡号],[会员姓名],[提醒方式],[提醒内容]) values(:r,:k,:n,:m,'余额不足，请续费！')"),
                    {{"r", i < 200 ? qint64(-4611686018427387904LL) + i : qint64(i) * 3}, {"k", QString::number(rnd(500))},
                     {"n", kNames[rnd(kNames.size())]}, {"m", i < 200 ? "3:每月" : "6:余额提醒"}});
        }
    }
    tx.commit();
}

void bindPeriod(DataSet& ds)
{
    ds.setParam("hykh", "0000");
    for (const char* p : {"time1", "begintime"}) ds.setParam(p, QStringLiteral("2024-03-01 00:00:00"));
    for (const char* p : {"time2", "endtime"}) ds.setParam(p, QStringLiteral("2024-03-02 23:59:59"));
}

// The filled shop, made once per run: a file, or a server database that the copies are made from.
QString filledShop()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        if (test::onServer()) {
            path = test::copyServerDatabase(QStringLiteral("qv_template"));
            Database db;
            db.openServer(test::serverFor(path));
            fill(db);
            static const struct Dropper {
                ~Dropper() { test::dropServerDatabase(path); }
            } dropper;
            return path;
        }
        test::TestDb t;
        fill(t.db());
        path = dir.path() + QStringLiteral("/shop.zmd");
        QFile::copy(t.path(), path);
    }
    return path;
}

// Two copies of one shop, the list read whole in one and windowed in the other.
struct Pair {
    QTemporaryDir dir;
    Database wholeDb, windowDb;
    std::unique_ptr<DataSet> whole, window;
    QString table;
    QStringList copies;  // the server databases of the two copies
    ~Pair()
    {
        whole.reset();
        window.reset();
        wholeDb.close();
        windowDb.close();
        for (const QString& c : copies) test::dropServerDatabase(c);
    }
    Pair(const QString& name, const QString& sql)
    {
        for (Database* db : {&wholeDb, &windowDb}) {
            if (test::onServer()) {
                const QString name = test::copyServerDatabase(filledShop());
                copies << name;
                db->openServer(test::serverFor(name));
                continue;
            }
            const QString path = dir.path() + (db == &wholeDb ? QStringLiteral("/whole.zmd") : QStringLiteral("/window.zmd"));
            QFile::copy(filledShop(), path);
            db->open(path, test::kKey);
        }
        read(name, sql);
    }
    // Another list on the same two copies.
    void read(const QString& name, const QString& sql)
    {
        whole = std::make_unique<DataSet>(wholeDb, name, sql);
        window = std::make_unique<DataSet>(windowDb, name, sql);
        window->setWindowed(true);
        bindPeriod(*whole);
        bindPeriod(*window);
        whole->open();
        window->open();
        table = splitSelect(sql)->table;
    }
};

void expectSameRows(DataSet& whole, DataSet& window, const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(window.columns(), whole.columns());
    ASSERT_EQ(window.recordCount(), whole.recordCount());
    EXPECT_EQ(window.recNo(), whole.recNo());
    for (int c = 0; c < whole.columns().size(); ++c) EXPECT_EQ(window.columnKind(c), whole.columnKind(c));
    // Forwards, then backwards: pages dropped on the way are read again.
    for (int i = 0; i < whole.recordCount(); ++i) ASSERT_EQ(window.row(i), whole.row(i)) << "row " << i;
    for (int i = whole.recordCount() - 1; i >= 0; i -= 7) ASSERT_EQ(window.row(i), whole.row(i)) << "row " << i;
}

void expectSameTable(Pair& p, const std::string& where)
{
    SCOPED_TRACE(where);
    QVector<QVector<QVariant>> a, b;
    const QString sql = QStringLiteral("select * from [%1] order by rowid").arg(p.table);
    p.wholeDb.query(sql, {}, nullptr, &a);
    p.windowDb.query(sql, {}, nullptr, &b);
    EXPECT_EQ(b, a);
}

QList<QPair<QString, QString>> windowedLists()
{
    TOstrelDMForm dm;  // not opened: only the names and statements of its objects
    QList<QPair<QString, QString>> out;
    for (DataSet* ds : dm.windowedObjects()) out.append({ds->name(), ds->sql()});
    return out;
}

std::vector<std::pair<std::string, RowFilter>> filters()
{
    const auto has = [](const QString& c, const QString& t) { return RowFilter::contains(c, t); };
    return {
        {"card 88 or name 王", has("会员卡号", "88") || has("会员姓名", "王")},
        {"renamed name", has("姓名", "王") || has("会员卡号", "00")},
        {"introducer equals", RowFilter::equals("介绍人", "000032")},
        {"empty introducer", RowFilter::equals("介绍人", QString())},
        {"quote and star literally", has("会员姓名", "'") || has("会员姓名", "a*")},
        {"money as text", has("卡内余额", ".5")},
        {"and", has("会员姓名", "王") && RowFilter::equals("性别", "男")},
        {"goods", has("商品名称", "剪") && has("数量", "2")},
        {"state", RowFilter::equals("提醒状态", "未提醒")},
        {"empty text passes all", has("会员卡号", "")},
        {"column the list lacks", has("没有的列", "王")},
        {"custom test", RowFilter::custom([](const QStringList& cols) -> RowFilter::Test {
             const int i = cols.indexOf("会员卡号");
             return [i](const QVector<QVariant>& row) { return i >= 0 && row.value(i).toString().endsWith('7'); };
         })},
    };
}

// Both lists as opened, under each filter, and with the filter cleared again.
void expectSameUnderEveryFilter(Pair& p)
{
    expectSameRows(*p.whole, *p.window, "opened");
    for (const auto& [what, f] : filters()) {
        p.whole->setFilter(f);
        p.window->setFilter(f);
        expectSameRows(*p.whole, *p.window, what);
    }
    p.whole->clearFilter();
    p.window->clearFilter();
}

} // namespace

TEST(WindowedRows, EveryBigListReadsTheSameRowsInTheSameOrderAndFilters)
{
    const auto lists = windowedLists();
    ASSERT_FALSE(lists.isEmpty());
    Pair p(lists.first().first, lists.first().second);
    for (const auto& [name, sql] : lists) {
        SCOPED_TRACE(name.toStdString());
        p.read(name, sql);
        ASSERT_TRUE(p.window->isWindowed());
        ASSERT_GT(p.whole->recordCount(), 0);
        expectSameUnderEveryFilter(p);
        const QString first = p.whole->columns().first();
        p.whole->setRecNo(4321 % p.whole->recordCount());
        const QVariant wanted = p.whole->value(first);
        p.whole->first();
        EXPECT_EQ(p.window->locate(first, wanted), p.whole->locate(first, wanted));
        EXPECT_EQ(p.window->recNo(), p.whole->recNo());
        EXPECT_FALSE(p.window->locate(first, "没有这个值"));
    }
}

TEST(WindowedRows, AListWhoseKeysComeWithoutItsOrderTextsFiltersAndLocatesTheSame)
{
    const auto lists = windowedLists();
    const auto it = std::find_if(lists.begin(), lists.end(), [](const auto& l) { return l.first == QLatin1String("ADODS_hydjxx"); });
    ASSERT_NE(it, lists.end());
    Pair p(it->first, it->second);
    p.window = std::make_unique<DataSet>(p.windowDb, it->first, it->second);
    p.window->setWindowed(true);
    p.window->setOrderTextsWithKeys(false);
    p.window->open();
    ASSERT_TRUE(p.window->isWindowed());
    expectSameUnderEveryFilter(p);
    for (const char* card : {"000888", "004321", "没有这个卡"}) {
        EXPECT_EQ(p.window->locate("会员卡号", card), p.whole->locate("会员卡号", card)) << card;
        EXPECT_EQ(p.window->recNo(), p.whole->recNo()) << card;
    }
}

TEST(WindowedRows, TheWalkInCardsBillsComeAScreenAtATimeNewestFirst)
{
    // The walk-in card holds a large part of a shop's bills: its list at the cashier front is read
    // along its index, not whole and sorted.
    const auto lists = windowedLists();
    const auto it = std::find_if(lists.begin(), lists.end(), [](const auto& l) { return l.first == QLatin1String("ADOQ_xfxx"); });
    ASSERT_NE(it, lists.end());
    Pair p(it->first, it->second);
    EXPECT_TRUE(p.window->keysPending());
    EXPECT_EQ(p.window->knownCount(), RowWindow::kFirstKeys);
    ASSERT_EQ(p.whole->recordCount(), 500);
    expectSameUnderEveryFilter(p);
}

TEST(WindowedRows, AColumnReadWithoutItsEmptyTextsKeepsNumbersBlobsAndNulls)
{
    // Only a column declared as text leaves its nulls and empty texts unread; a column of another
    // declared type keeps the numbers stored in it.
    test::TestDb t;
    Database& db = t.db();
    db.exec("create table [混合] ([序号] INTEGER, [文本] TEXT, [备注] MEMO, [字符] VARCHAR(20))");
    const QVariantList values{QVariant(), QString(), QStringLiteral("12a"), 123, 12.5, QByteArray("12b"), QStringLiteral("王12")};
    int k = 0;
    for (const QVariant& v : values)
        db.exec("insert into [混合] values(:k,:v,:v,:v)", {{"k", 100 - k++}, {"v", v}});
    const QString sql = "select [文本],[备注],[字符] from [混合] order by [序号]";
    DataSet whole(db, "whole", sql), window(db, "window", sql);
    window.setWindowed(true);
    whole.open();
    window.open();
    ASSERT_TRUE(window.isWindowed());
    for (const char* column : {"文本", "备注", "字符"}) {
        for (const char* text : {"12", "", "王"}) {
            whole.setFilter(RowFilter::contains(column, text));
            window.setFilter(RowFilter::contains(column, text));
            expectSameRows(whole, window, std::string(column) + " contains " + text);
        }
        whole.setFilter(RowFilter::equals(column, QString()));
        window.setFilter(RowFilter::equals(column, QString()));
        expectSameRows(whole, window, std::string(column) + " empty");
    }
    whole.setFilter(RowFilter::contains("备注", "123"));
    EXPECT_EQ(whole.recordCount(), 1);  // the number kept as a number is found by its text
}

TEST(WindowedRows, WritesThroughAsTheWholeListDoes)
{
    struct Case {
        const char* name;
        RowFilter filter;
        QVariantMap edit;
        QVariantMap append;
    };
    const std::vector<Case> cases{
        {"ADODS_hyxx", RowFilter::contains("会员姓名", "王"), {{"会员姓名", "刘改"}, {"卡内余额", 88.5}},
         {{"会员卡号", "999999"}, {"会员姓名", "王新"}, {"卡内余额", 0.0}}},
        {"ADODS_hydjxx", RowFilter::equals("介绍人", "000032") || RowFilter::contains("姓名", "王"), {{"姓名", "刘改"}, {"介绍人", "000032"}},
         {{"会员卡号", "999998"}, {"姓名", "王新二"}, {"介绍人", "000032"}}},
        {"ADODS_sjtx", RowFilter::equals("提醒状态", "未提醒"), {{"提醒状态", "已提醒"}}, {{"会员卡号", "1"}, {"提醒状态", "未提醒"}}},
        {"ADOQ_hyxfmx", RowFilter::contains("商品名称", "剪"), {{"商品名称", "烫发改"}, {"数量", 3.0}},
         {{"商品名称", "剪发新"}, {"消费日期", QDateTime(QDate(2024, 3, 2), QTime(9, 0))}}},
    };
    const auto lists = windowedLists();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(lists.begin(), lists.end(), [&](const auto& l) { return l.first == QLatin1String(c.name); });
        ASSERT_NE(it, lists.end());
        Pair p(it->first, it->second);
        auto both = [&](const std::function<void(DataSet&)>& step, const std::string& what) {
            step(*p.whole);
            step(*p.window);
            expectSameRows(*p.whole, *p.window, what);
            expectSameTable(p, what);
        };
        both([&](DataSet& ds) { ds.setFilter(c.filter); ds.setRecNo(2); }, "filtered");
        both([&](DataSet& ds) { ds.editRow(c.edit); }, "edited");
        // The edited row is filtered by its new values; then an appended row joins the end.
        both([&](DataSet& ds) { ds.setFilter(c.filter); }, "filtered again after the edit");
        both([&](DataSet& ds) { ds.appendRow(c.append); }, "appended");
        both([&](DataSet& ds) { ds.setFilter(c.filter); ds.last(); }, "filtered again after the append");
        both([&](DataSet& ds) { ds.setRecNo(1); ds.deleteRow(); }, "deleted");
        both([&](DataSet& ds) { ds.clearFilter(); ds.setRecNo(ds.recordCount() - 1); ds.deleteRow(); }, "deleted unfiltered");
        both([&](DataSet& ds) { ds.setRecNo(40); ds.requery(); }, "requeried");
    }
}

TEST(WindowedRows, StatementsThatCannotBeReadByKeyAreReadWhole)
{
    Pair p("x", "select * from [会员信息]");
    Database& db = p.wholeDb;
    const std::vector<std::pair<const char*, bool>> cases{
        {"select [会员卡号],[会员姓名] from [会员信息] order by [会员卡号]", true},
        {"select * from [事件提醒]", true},  // the whole table, in rowid order
        {"select *from [会员消费] where [会员卡号]=:hykh order by [消费编号] DESC", true},
        // Without an order the plan decides it; with a join or a group there is no one rowid.
        {"select * from [会员消费] where [消费日期]>=:time1", false},
        {"select [会员信息].[会员卡号] from [会员信息],[会员消费] where [会员信息].[会员卡号]=[会员消费].[会员卡号] order by [消费日期]", false},
        {"select [性别],count(*) from [会员信息] group by [性别] order by [性别]", false},
        // An order on a name the select list gives to a computed column.
        {"select [商品名称],([单价]*[折扣率]) as [单价] from [消费商品] order by [单价]", false},
    };
    for (const auto& [sql, windowed] : cases) {
        DataSet ds(db, "x", QString::fromUtf8(sql));
        ds.setWindowed(true);
        ds.setParam("hykh", "7").setParam("time1", "2024-03-02 00:00:00");
        ds.open();
        EXPECT_EQ(ds.isWindowed(), windowed) << sql;
        DataSet whole(db, "x", QString::fromUtf8(sql));
        whole.setParam("hykh", "7").setParam("time1", "2024-03-02 00:00:00");
        whole.open();
        expectSameRows(whole, ds, sql);
    }
}

TEST(WindowedRows, ReadsOnlyThePagesShownAndARowDeletedMeanwhileReadsEmpty)
{
    Pair p("x", "select * from [会员信息]");
    Database& db = p.windowDb;
    DataSet ds(db, "ADODS_hyxx", "select [会员卡号],[会员姓名] from [会员信息] order by [会员卡号]");
    ds.setWindowed(true);
    // The statements are counted on the file, through its trace.
    const bool counted = !test::onServer();
    int statements = 0;
    if (counted)
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT, [](unsigned, void* n, void*, void*) { ++*static_cast<int*>(n); return 0; }, &statements);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 5001);
    const int afterOpen = statements;
    for (int i = 0; i < RowWindow::kPage; ++i) ds.row(i);
    if (counted) EXPECT_EQ(statements - afterOpen, 1);  // one page, one statement
    ds.setRecNo(3000);
    const QString card = ds.text("会员卡号");
    db.exec("delete from [会员信息] where [会员卡号]=:k", {{"k", card}});
    ds.setRecNo(4000);  // another page, then back to one the file no longer has
    for (int r = 0; r < ds.recordCount(); r += RowWindow::kPage) ds.row(r);  // more pages than are kept
    ds.setRecNo(3000);
    EXPECT_TRUE(ds.value("会员卡号").isNull());
    if (counted) sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
}
