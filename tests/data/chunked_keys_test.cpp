// A windowed list that reads its keys a chunk at a time gives, chunk by chunk, the rows and order
// the statement read whole gives: ties, nulls and both directions across chunk boundaries.
#include "data/dataset.h"
#include "data/dataset_window.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Names that repeat (ties longer than a chunk), nulls and empty texts, rowids out of card order.
void fill(Database& db)
{
    Transaction tx(db);
    for (int i = 0; i < 700; ++i) {
        const QVariant name = i % 11 == 0 ? QVariant() : i % 13 == 0 ? QVariant(QString()) : QVariant(QStringLiteral("名%1").arg(i % 6));
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[卡内余额]) values(:k,:n,:b)",
                {{"k", QStringLiteral("%1").arg((i * 37) % 700, 4, 10, QLatin1Char('0'))}, {"n", name}, {"b", (i % 50) * 1.5}});
    }
    tx.commit();
}

QVector<QVector<QVariant>> wholeRows(Database& db, const QString& sql)
{
    QVector<QVector<QVariant>> rows;
    db.query(sql, {}, nullptr, &rows);
    return rows;
}

} // namespace

TEST(ChunkedKeys, EachChunkContinuesWhereTheLastEndedInEveryOrder)
{
    test::TestDb t;
    fill(t.db());
    const char* orders[] = {"order by [会员姓名]", "order by [会员姓名] desc", "order by [会员卡号] DESC", ""};
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        const QString sql = QStringLiteral("select [会员卡号],[会员姓名],[卡内余额] from [会员信息] ") + order;
        const auto expected = wholeRows(t.db(), sql);
        DataSet ds(t.db(), "list", sql);
        ds.setWindowed(true);
        ds.open();
        ASSERT_TRUE(ds.keysPending());
        EXPECT_EQ(ds.knownCount(), RowWindow::kFirstKeys);
        int appended = 0;
        QObject::connect(&ds, &DataSet::rowsAppended, [&](int first, int last) {
            EXPECT_EQ(first, appended + RowWindow::kFirstKeys);
            appended += last - first + 1;
        });
        // Chunks of 7: many boundaries inside runs of equal names and inside the nulls.
        while (!ds.readMoreKeys(7)) {
        }
        EXPECT_FALSE(ds.keysPending());
        ASSERT_EQ(ds.knownCount(), expected.size());
        EXPECT_EQ(appended + RowWindow::kFirstKeys, expected.size());
        for (int i = 0; i < expected.size(); ++i) ASSERT_EQ(ds.row(i), expected[i]) << "row " << i;
    }
}

TEST(ChunkedKeys, AnOrderBySeveralExpressionsOfOneColumnContinuesAcrossChunks)
{
    test::TestDb t;
    {
        // One card's bills newest first as the cashier front lists them: days, then sequences of
        // one to three digits, some numbers twice (ties longer than a chunk), some without one.
        Transaction tx(t.db());
        for (int i = 0; i < 900; ++i) {
            const QVariant no = i % 97 == 3 ? QVariant() : QVariant(QStringLiteral("2024030%1%2").arg(i % 3 + 1).arg((i * 13) % 150 + 1));
            t.db().exec("insert into [会员消费] ([消费编号],[会员卡号],[消费金额]) values(:b,:k,:m)",
                        {{"b", no}, {"k", i % 5 ? "0000" : "0001"}, {"m", i * 0.5}});
        }
        tx.commit();
    }
    const char* orders[] = {
        "where [会员卡号]=:hykh order by substr([消费编号],1,8) DESC,length([消费编号]) DESC,[消费编号] DESC",
        "where [会员卡号]=:hykh order by substr([消费编号],1,8),length([消费编号]),[消费编号]",
    };
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        const QString sql = QStringLiteral("select [消费编号],[消费金额] from [会员消费] ") + order;
        QVector<QVector<QVariant>> expected;
        t.db().query(sql, {{"hykh", "0000"}}, nullptr, &expected);
        ASSERT_EQ(expected.size(), 720);
        DataSet ds(t.db(), "bills", sql);
        ds.setParam("hykh", "0000");
        ds.setWindowed(true);
        ds.open();
        ASSERT_TRUE(ds.keysPending());  // read along the index, a screen first
        EXPECT_EQ(ds.knownCount(), RowWindow::kFirstKeys);
        while (!ds.readMoreKeys(7)) {
        }
        ASSERT_EQ(ds.knownCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i) ASSERT_EQ(ds.row(i), expected[i]) << "row " << i;
    }
    // Terms of two columns, or in two directions, cannot be continued so: read whole at open.
    for (const char* order : {"order by substr([消费编号],1,8) DESC,[会员卡号] DESC", "order by substr([消费编号],1,8) DESC,[消费编号]"}) {
        DataSet ds(t.db(), "bills", QStringLiteral("select [消费编号] from [会员消费] ") + order);
        ds.setWindowed(true);
        ds.open();
        EXPECT_FALSE(ds.keysPending()) << order;
        EXPECT_EQ(ds.knownCount(), 900) << order;
    }
}

TEST(ChunkedKeys, CountsMovesFiltersAndAppendsReadTheRestFirst)
{
    test::TestDb t;
    fill(t.db());
    const QString sql = QStringLiteral("select [会员卡号],[会员姓名] from [会员信息] order by [会员卡号]");
    const auto expected = wholeRows(t.db(), sql);
    const int n = int(expected.size());  // the walk-in member besides the 700
    const auto countOf = [&t](const char* where) { return t.db().scalar(QStringLiteral("select count(*) from [会员信息] where ") + where).toInt(); };
    int at0690 = 0;
    while (expected[at0690][0].toString() != "0690") ++at0690;
    const std::vector<std::pair<const char*, std::function<void(DataSet&)>>> uses{
        {"recordCount", [&](DataSet& ds) { EXPECT_EQ(ds.recordCount(), n); }},
        {"last", [&](DataSet& ds) { ds.last(); EXPECT_EQ(ds.text("会员卡号"), "0699"); EXPECT_EQ(ds.recNo(), n - 1); }},
        {"setRecNo", [](DataSet& ds) { ds.setRecNo(650); EXPECT_EQ(ds.recNo(), 650); }},
        {"walk", [&](DataSet& ds) { int walked = 0; for (ds.first(); !ds.eof(); ds.next()) ++walked; EXPECT_EQ(walked, n); }},
        {"locate", [&](DataSet& ds) { EXPECT_TRUE(ds.locate("会员卡号", "0690")); EXPECT_EQ(ds.recNo(), at0690); }},
        {"filter", [&](DataSet& ds) { ds.setFilter(RowFilter::contains("会员卡号", "69")); EXPECT_EQ(ds.recordCount(), countOf("instr([会员卡号],'69')>0")); }},
        {"texts a chunk at a time", [&](DataSet& ds) {
             // Chunks of 7: boundaries inside runs of equal names, as read along the name index.
             while (!ds.prefetchStep({"会员姓名", "会员卡号"}, 7)) {
             }
             for (const int c : {0, 1}) {
                 const TextColumn* texts = ds.columnTexts(ds.columns()[c]);
                 ASSERT_EQ(texts->size(), n);
                 for (int i = 0; i < n; ++i) ASSERT_EQ(texts->at(i).toString(), expected[i][c].toString()) << "row " << i << " column " << c;
             }
             ds.setFilter(RowFilter::contains("会员姓名", "名3"));
             EXPECT_EQ(ds.recordCount(), countOf("instr([会员姓名],'名3')>0"));
         }},
        {"append", [&](DataSet& ds) {
             ds.appendRow({{"会员卡号", "0700"}, {"会员姓名", "新"}});
             EXPECT_EQ(ds.recordCount(), n + 1);
             EXPECT_EQ(ds.recNo(), n);
         }},
    };
    for (const auto& [what, use] : uses) {
        SCOPED_TRACE(what);
        DataSet ds(t.db(), "list", sql);
        ds.setWindowed(true);
        ds.open();
        ASSERT_TRUE(ds.keysPending());
        use(ds);
        EXPECT_FALSE(ds.keysPending());
        ds.clearFilter();
        for (int i = 0; i < expected.size(); ++i) ASSERT_EQ(ds.row(i), expected[i]) << "row " << i;
        t.db().exec("delete from [会员信息] where [会员卡号]='0700'");
    }
}

TEST(ChunkedKeys, AnOrderNoIndexGivesIsReadWholeAtOpen)
{
    test::TestDb t;
    fill(t.db());
    for (const char* sql : {"select [会员卡号] from [会员信息] order by [卡内余额]", "select [会员卡号] from [会员信息] order by [会员姓名],[会员卡号]"}) {
        SCOPED_TRACE(sql);
        DataSet ds(t.db(), "list", sql);
        ds.setWindowed(true);
        ds.open();
        EXPECT_TRUE(ds.isWindowed());
        EXPECT_FALSE(ds.keysPending());
        EXPECT_EQ(ds.knownCount(), wholeRows(t.db(), sql).size());
    }
}
