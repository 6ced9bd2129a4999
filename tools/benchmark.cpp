// Measures the program on a large database made by quorvia_generate, next to the same statements
// run straight through the SQLCipher C API, so each figure has a floor to be compared with.
//
//   QUORVIA_BENCH_DB=/tmp/qv_big.zmd quorvia_benchmark [--benchmark_filter=...]
//   quorvia_benchmark /tmp/qv_big.zmd [--benchmark_filter=...]
//
// The file is copied into a temporary program folder (data/member.zmd) so the measured run never
// changes it. QUORVIA_BENCH_KEY overrides the database password.
#include "app/TmainForm.h"
#include "app/startup.h"
#include "app/window_registry.h"
#include "checkout/bill_lines.h"
#include "checkout/settlement.h"
#include "members/card_services.h"
#include "reports/statistics.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "data/values.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_runner.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace {

QString g_source;      // the generated file
QString g_path;        // its copy in the temporary program folder
QString g_key;
sqlite3* g_raw = nullptr;  // a second connection for the raw statements
std::vector<QByteArray> g_windowSql;  // statements run while every window is created
std::vector<QByteArray> g_listsSql;   // statements run by opening the main window's lists
std::vector<QString> g_cards;         // card numbers to look up
std::vector<QByteArray> g_settleSql;  // statements of one settlement of a ten-line bill
std::vector<QByteArray> g_fillSql;    // statements that start the bill and add its ten lines
QString g_billCard, g_billLevel;      // the member the bills are for
std::vector<QString> g_billGoods;     // the ten items of a bill

const char* const kHyxx =
    "select [会员卡号],[加入日期],[会员姓名],[性别],[优惠方式],[会员卡等级],[联系地址],[其它信息],[会员积分],[累计消费],[卡内余额],"
    "[剩余次数],[联系电话],[固定电话],[证件号码],[出生日期],[单位职业],[电子邮件],[备注] from [会员信息]  order by [会员卡号]";
const QString kFilterCard = QStringLiteral("88");
const QString kFilterName = QStringLiteral("王");

// --- raw SQLCipher -------------------------------------------------------------------------

sqlite3* rawOpen()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return nullptr;
    const QByteArray k = g_key.toUtf8();
    sqlite3_key(db, k.constData(), int(k.size()));
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Prepares, binds text parameters 1..n, steps through every row reading every column; returns the rows.
qint64 rawRun(sqlite3* db, const char* sql, std::initializer_list<QByteArray> texts = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        QTextStream(stderr) << "raw prepare failed: " << sqlite3_errmsg(db) << " in " << sql << '\n';
        return -1;
    }
    int i = 1;
    for (const QByteArray& t : texts) sqlite3_bind_text(st, i++, t.constData(), int(t.size()), SQLITE_STATIC);
    const int n = sqlite3_column_count(st);
    qint64 rows = 0, sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: sink += reinterpret_cast<const char*>(sqlite3_column_text(st, c))[0] + sqlite3_column_bytes(st, c); break;
            case SQLITE_BLOB: sink += sqlite3_column_bytes(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sink);
    return rows;
}

// Records every statement a connection runs, with its bound values written in.
int traceStatement(unsigned type, void* ctx, void* p, void* x)
{
    if (type != SQLITE_TRACE_STMT) return 0;
    const char* text = static_cast<const char*>(x);
    if (text && std::strncmp(text, "--", 2) == 0) return 0;  // trigger comments
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    static_cast<std::vector<QByteArray>*>(ctx)->push_back(QByteArray(expanded ? expanded : text));
    sqlite3_free(expanded);
    return 0;
}

void startTrace(std::vector<QByteArray>* into)
{
    into->clear();
    sqlite3_trace_v2(OstrelDMForm->mainADOC.handle(), SQLITE_TRACE_STMT, traceStatement, into);
}

void stopTrace() { sqlite3_trace_v2(OstrelDMForm->mainADOC.handle(), 0, nullptr, nullptr); }

void processEvents()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// --- opening the database ------------------------------------------------------------------

void BM_Open_Database(benchmark::State& state)
{
    for (auto _ : state) {
        qv::Database db;
        db.open(g_path, g_key);
        db.close();
    }
}

void BM_Open_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        sqlite3* db = rawOpen();
        if (!db) { state.SkipWithError("raw open failed"); break; }
        sqlite3_close(db);
    }
}

// --- every window, the main window's lists --------------------------------------------------

void BM_Windows_CreateAll(benchmark::State& state)
{
    for (auto _ : state) {
        qv::ui::createAllWindows();
        state.PauseTiming();
        qv::ui::destroyAllWindows();
        processEvents();
        state.ResumeTiming();
    }
    state.counters["statements"] = double(g_windowSql.size());
}

void replay(benchmark::State& state, const std::vector<QByteArray>& statements)
{
    for (auto _ : state) {
        for (const QByteArray& sql : statements) rawRun(g_raw, sql.constData());
    }
    state.counters["statements"] = double(statements.size());
}

void BM_Windows_CreateAll_RawStatements(benchmark::State& state) { replay(state, g_windowSql); }

void BM_Windows_OpenMainLists(benchmark::State& state)
{
    qv::ui::createAllWindows();
    for (auto _ : state) mainForm->openMainLists();
    qv::ui::destroyAllWindows();
    processEvents();
    state.counters["statements"] = double(g_listsSql.size());
}

void BM_Windows_OpenMainLists_RawStatements(benchmark::State& state) { replay(state, g_listsSql); }

// --- the member list: 100 000 rows, 19 columns ----------------------------------------------

void BM_Hyxx_Open(benchmark::State& state)
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    for (auto _ : state) {
        ds.close();
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
    ds.close();
}

// Where the time of BM_Hyxx_Open goes: building the rows (timed) and freeing them (not timed).
void BM_Hyxx_QueryOnly(benchmark::State& state)
{
    const QString sql = QString::fromUtf8(kHyxx);
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    QVector<qv::ColumnKind> kinds;
    for (auto _ : state) {
        OstrelDMForm->mainADOC.query(sql, {}, &columns, &rows, &kinds);
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
}

void BM_Hyxx_FreeRows(benchmark::State& state)
{
    const QString sql = QString::fromUtf8(kHyxx);
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    for (auto _ : state) {
        state.PauseTiming();
        OstrelDMForm->mainADOC.query(sql, {}, &columns, &rows);
        state.ResumeTiming();
        rows = {};
    }
}

void BM_Hyxx_Open_Raw(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) rows = rawRun(g_raw, kHyxx);
    state.counters["rows"] = double(rows);
}

void BM_Hyxx_Filter(benchmark::State& state)
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    ds.open();
    for (auto _ : state) {
        ds.setFilter(qv::RowFilter::contains(QStringLiteral("会员卡号"), kFilterCard) ||
                     qv::RowFilter::contains(QStringLiteral("会员姓名"), kFilterName));
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
    ds.clearFilter();
    ds.close();
}

// The same narrowing done by the database: a literal substring test on bound text.
void BM_Hyxx_Filter_Raw(benchmark::State& state)
{
    const QByteArray sql = QByteArray(kHyxx).replace("  order by", " where instr([会员卡号],?1)>0 or instr([会员姓名],?2)>0 order by");
    qint64 rows = 0;
    for (auto _ : state) rows = rawRun(g_raw, sql.constData(), {kFilterCard.toUtf8(), kFilterName.toUtf8()});
    state.counters["rows"] = double(rows);
}

// The member list as the member page shows it: a grid bound to the object, painted once.
void BM_Hyxx_GridOpen(benchmark::State& state)
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    DataGrid grid;
    grid.resize(1000, 600);
    grid.setDataSet(&ds);
    grid.show();
    processEvents();
    for (auto _ : state) {
        ds.close();
        ds.open();
        grid.viewport()->repaint();
        processEvents();
    }
    state.counters["rows"] = ds.recordCount();
    ds.close();
}

void BM_Hyxx_GridFilter(benchmark::State& state)
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    DataGrid grid;
    grid.resize(1000, 600);
    grid.setDataSet(&ds);
    grid.show();
    ds.open();
    processEvents();
    for (auto _ : state) {
        ds.setFilter(qv::RowFilter::contains(QStringLiteral("会员卡号"), kFilterCard) ||
                     qv::RowFilter::contains(QStringLiteral("会员姓名"), kFilterName));
        grid.viewport()->repaint();
        processEvents();
    }
    state.counters["rows"] = ds.recordCount();
    ds.clearFilter();
    ds.close();
}

// --- one member by card number ---------------------------------------------------------------

void BM_MemberLookup(benchmark::State& state)
{
    qv::DataSet& q = OstrelDMForm->ADOQ_hykhxx;
    size_t i = 0;
    for (auto _ : state) {
        q.close();
        q.setParam(QStringLiteral("hykh"), g_cards[i++ % g_cards.size()]);
        q.open();
        benchmark::DoNotOptimize(q.text(QStringLiteral("会员姓名")));
    }
    q.close();
}

void BM_MemberLookup_Raw(benchmark::State& state)
{
    const char* sql = "select * from [会员信息] where [会员卡号]=?";
    size_t i = 0;
    std::vector<QByteArray> cards;
    for (const QString& c : g_cards) cards.push_back(c.toUtf8());
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g_raw, sql, -1, &st, nullptr);
        const QByteArray& c = cards[i++ % cards.size()];
        sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int k = 0; k < n; ++k) benchmark::DoNotOptimize(sqlite3_column_text(st, k));  // the whole row, as the layer reads it
        }
        sqlite3_finalize(st);
    }
}

// --- the till: starting a bill and settling ten lines ----------------------------------------

// Ten lines in the work table, as the search panel adds them (not timed).
void fillTenLines()
{
    qv::Database& db = OstrelDMForm->mainADOC;
    const qv::bill::BillStart s = qv::bill::startBill(db, g_billLevel);
    for (const QString& code : g_billGoods) {
        const auto item = qv::bill::findItem(db, code);
        qv::bill::appendLine(db, {code, item->name, item->listPrice, qv::bill::itemRate(s.rates, item, item->minimumRate), 2, std::nullopt});
    }
}

qv::bill::Settlement settleTenLines()
{
    const double total = qv::bill::workTotals(OstrelDMForm->mainADOC).amount;
    qv::bill::NewBill b{g_billCard, QStringLiteral("会员"), QStringLiteral("不优惠"), g_billLevel, qv::money2(total),
                        QStringLiteral("10"), QString(), {}};
    b.payment.button = qv::bill::PayButton::Cash;
    return qv::bill::settleNewBill(OstrelDMForm->mainADOC, b);
}

void BM_Till_StartBill(benchmark::State& state)
{
    qv::Database& db = OstrelDMForm->mainADOC;
    for (auto _ : state) {
        // 增加消费: the member's password check (none set), then the number, the rates and the empty work tables.
        const auto m = qv::readCardMember(db, g_billCard);
        benchmark::DoNotOptimize(m->password.isEmpty());
        benchmark::DoNotOptimize(qv::bill::startBill(db, g_billLevel).billNo);
    }
}

void BM_Till_SettleTenLines(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        fillTenLines();
        state.ResumeTiming();
        benchmark::DoNotOptimize(settleTenLines().done->billNo);
    }
    state.counters["statements"] = double(g_settleSql.size());
}

// The same statements on the raw connection (same synchronous setting as the program), each run
// after the same untimed start of the bill on that connection, so both sides start alike.
void BM_Till_SettleTenLines_RawStatements(benchmark::State& state)
{
    sqlite3_exec(g_raw, "pragma synchronous=normal", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        for (const QByteArray& sql : g_fillSql) rawRun(g_raw, sql.constData());
        state.ResumeTiming();
        for (const QByteArray& sql : g_settleSql) rawRun(g_raw, sql.constData());
    }
    sqlite3_exec(g_raw, "pragma synchronous=full", nullptr, nullptr, nullptr);
    state.counters["statements"] = double(g_settleSql.size());
}

#define QV_BENCH(fn, unit) BENCHMARK(fn)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(unit)
QV_BENCH(BM_Open_Database, benchmark::kMillisecond);
QV_BENCH(BM_Open_Raw, benchmark::kMillisecond);
QV_BENCH(BM_Windows_CreateAll, benchmark::kMillisecond);
QV_BENCH(BM_Windows_CreateAll_RawStatements, benchmark::kMillisecond);
QV_BENCH(BM_Windows_OpenMainLists, benchmark::kMillisecond);
QV_BENCH(BM_Windows_OpenMainLists_RawStatements, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_Open, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_QueryOnly, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_FreeRows, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_Open_Raw, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_Filter, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_Filter_Raw, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_GridOpen, benchmark::kMillisecond);
QV_BENCH(BM_Hyxx_GridFilter, benchmark::kMillisecond);
QV_BENCH(BM_MemberLookup, benchmark::kMicrosecond);
QV_BENCH(BM_MemberLookup_Raw, benchmark::kMicrosecond);
QV_BENCH(BM_Till_StartBill, benchmark::kMillisecond);
QV_BENCH(BM_Till_SettleTenLines, benchmark::kMillisecond);
QV_BENCH(BM_Till_SettleTenLines_RawStatements, benchmark::kMillisecond);

// --- statistics: the work tables of a month and of two years -------------------------------
// Each rebuild is compared with the one GROUP BY statement that computes the same sums over the
// same rows on the raw connection (the floor: reading and decrypting those rows).

// The last 30 days of the generated data, and all of it.
const qv::stats::Period& statsPeriod(bool twoYears)
{
    static const auto periods = [] {
        qv::Database& db = OstrelDMForm->mainADOC;
        const QDate last = qv::dateOf(db.scalar(QStringLiteral("select max([消费日期]) from [会员消费]")));
        const QDate first = qv::dateOf(db.scalar(QStringLiteral("select min([消费日期]) from [会员消费]")));
        return std::pair<qv::stats::Period, qv::stats::Period>{{last.addDays(-29), last}, {first, last}};
    }();
    return twoYears ? periods.second : periods.first;
}

void rawGroupBy(benchmark::State& state, const char* sql, bool bareDates, bool twoYears)
{
    const qv::stats::Period& p = statsPeriod(twoYears);
    const QByteArray from = (bareDates ? qv::dbDate(p.from) : qv::periodStart(p.from)).toUtf8();
    const QByteArray to = (bareDates ? qv::dbDate(p.to) : qv::periodEnd(p.to)).toUtf8();
    qint64 rows = 0;
    for (auto _ : state) rows = rawRun(g_raw, sql, {from, to});
    state.counters["rows"] = double(rows);
}

const char* const kRankingSql = "select [会员卡号],count(*),sum([消费金额]) from [会员消费] where [消费日期]>=?1 and [消费日期]<=?2 group by [会员卡号]";
const char* const kGoodsSql = "select [商品编号],sum([数量]),sum([折后金额]) from [消费商品] where [消费日期]>=?1 and [消费日期]<=?2 group by [商品编号]";
const char* const kCommissionSql =
    "select [员工姓名],sum(case when [提成类别]=1 then [消费金额]*[数量]*[提成比例]/100 else [数量]*[提成比例] end) from [员工提成] "
    "where [日期]>=?1 and [日期]<=?2 group by [员工姓名]";

void BM_Stats_RankingMonth(benchmark::State& state)
{
    for (auto _ : state) qv::stats::rebuildRanking(OstrelDMForm->mainADOC, statsPeriod(false));
}
void BM_Stats_RankingMonth_GroupBy(benchmark::State& state) { rawGroupBy(state, kRankingSql, false, false); }

void BM_Stats_GoodsSummaryMonth(benchmark::State& state)
{
    for (auto _ : state) qv::stats::rebuildGoodsSummary(OstrelDMForm->mainADOC, statsPeriod(false));
}
void BM_Stats_GoodsSummaryMonth_GroupBy(benchmark::State& state) { rawGroupBy(state, kGoodsSql, false, false); }

// The summary built line by line through the work table: a lookup of the item's row, then an
// insert or an update, per line.
void BM_Stats_GoodsSummaryMonth_RowByRow(benchmark::State& state)
{
    qv::Database& db = OstrelDMForm->mainADOC;
    const qv::stats::Period& p = statsPeriod(false);
    for (auto _ : state) {
        qv::Transaction t(db);
        db.exec(QStringLiteral("delete from [商品消费汇总]"));
        QVector<QVector<QVariant>> lines;
        db.query(QStringLiteral("select [商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别] from [消费商品] "
                                "where [消费日期]>=:a and [消费日期]<=:b"),
                 {{QStringLiteral("a"), qv::periodStart(p.from)}, {QStringLiteral("b"), qv::periodEnd(p.to)}}, nullptr, &lines);
        for (const auto& l : lines) {
            QVector<QVector<QVariant>> row;
            db.query(QStringLiteral("select [消费数量],[合计金额] from [商品消费汇总] where [商品编号]=:spbh"), {{QStringLiteral("spbh"), l[0]}}, nullptr, &row);
            if (row.isEmpty()) {
                db.exec(QStringLiteral("insert into [商品消费汇总] values(:a,:b,:c,:d,:e,:f)"),
                        {{QStringLiteral("a"), l[0]}, {QStringLiteral("b"), l[1]}, {QStringLiteral("c"), qv::roundCent(l[2].toDouble() * l[4].toDouble())},
                         {QStringLiteral("d"), l[3]}, {QStringLiteral("e"), l[5]}, {QStringLiteral("f"), l[6]}});
            } else {
                const double q = row[0][0].toDouble() + l[3].toDouble(), a = row[0][1].toDouble() + l[5].toDouble();
                db.exec(QStringLiteral("update [商品消费汇总] set [消费数量]=:q,[合计金额]=:a,[单价]=:p where [商品编号]=:spbh"),
                        {{QStringLiteral("q"), q}, {QStringLiteral("a"), a}, {QStringLiteral("p"), q != 0 ? qv::roundCent(a / q) : a}, {QStringLiteral("spbh"), l[0]}});
            }
        }
        t.commit();
    }
}

void BM_Stats_GoodsSummaryTwoYears(benchmark::State& state)
{
    for (auto _ : state) qv::stats::rebuildGoodsSummary(OstrelDMForm->mainADOC, statsPeriod(true));
}
void BM_Stats_GoodsSummaryTwoYears_GroupBy(benchmark::State& state) { rawGroupBy(state, kGoodsSql, false, true); }

void BM_Stats_CommissionMonth(benchmark::State& state)
{
    for (auto _ : state) qv::stats::rebuildCommissionSummary(OstrelDMForm->mainADOC, statsPeriod(false));
}
void BM_Stats_CommissionMonth_GroupBy(benchmark::State& state) { rawGroupBy(state, kCommissionSql, true, false); }

QV_BENCH(BM_Stats_RankingMonth, benchmark::kMillisecond);
QV_BENCH(BM_Stats_RankingMonth_GroupBy, benchmark::kMillisecond);
QV_BENCH(BM_Stats_GoodsSummaryMonth, benchmark::kMillisecond);
QV_BENCH(BM_Stats_GoodsSummaryMonth_GroupBy, benchmark::kMillisecond);
BENCHMARK(BM_Stats_GoodsSummaryMonth_RowByRow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stats_GoodsSummaryTwoYears)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stats_GoodsSummaryTwoYears_GroupBy)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
QV_BENCH(BM_Stats_CommissionMonth, benchmark::kMillisecond);
QV_BENCH(BM_Stats_CommissionMonth_GroupBy, benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    benchmark::Initialize(&argc, argv);  // takes its own --benchmark_* flags out
    QTextStream err(stderr);
    g_source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("QUORVIA_BENCH_DB");
    g_key = qEnvironmentVariableIsSet("QUORVIA_BENCH_KEY") ? qEnvironmentVariable("QUORVIA_BENCH_KEY") : qv::InstallSettings().databasePassword;
    if (g_source.isEmpty() || !QFile::exists(g_source)) {
        err << "用法: quorvia_benchmark <quorvia_generate 生成的数据库>  (或设置 QUORVIA_BENCH_DB)\n";
        return 2;
    }

    // A program folder of our own: data/member.zmd is a copy of the generated file.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("data"));
    qv::setExeDir(home.path());
    g_path = qv::databasePath();
    if (!QFile::copy(g_source, g_path)) {
        err << "无法复制 " << g_source << " 到 " << g_path << '\n';
        return 1;
    }
    qv::ui::setMessageSink([](const qv::ui::MessageRecord& m) {
        QTextStream(stderr) << "message: " << m.title << ": " << m.text << '\n';
        return false;
    });
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });

    OstrelDMForm = new TOstrelDMForm;
    try {
        OstrelDMForm->openDatabase(g_path, g_key, qv::InstallSettings().initialSuperPassword);
    } catch (const qv::DbError& e) {
        err << "数据库错误: " << e.text() << '\n';
        return 1;
    }
    g_raw = rawOpen();
    if (!g_raw) {
        err << "SQLCipher 无法打开 " << g_path << '\n';
        return 1;
    }

    // What the program runs while creating its windows, and while opening the main window's lists.
    startTrace(&g_windowSql);
    qv::ui::createAllWindows();
    stopTrace();
    startTrace(&g_listsSql);
    mainForm->openMainLists();
    stopTrace();
    qv::ui::destroyAllWindows();
    processEvents();

    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g_raw, "select [会员卡号] from [会员信息] order by random() limit 1000", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            g_cards.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
    }
    {
        // The bills of the till benchmarks: a member with points, ten goods (no services) and the
        // statements one settlement runs, for the raw replay.
        qv::Database& db = OstrelDMForm->mainADOC;
        db.exec(QStringLiteral("update [积分设置] set [启用积分]=1,[积分规则]=1,[消费积分]=10"));
        QVector<QVector<QVariant>> rows;
        db.query(QStringLiteral("select [会员卡号],[会员卡等级] from [会员信息] where [会员卡号]<>'0000' order by [会员卡号] limit 1"), {}, nullptr, &rows);
        g_billCard = rows.value(0).value(0).toString();
        g_billLevel = rows.value(0).value(1).toString();
        rows.clear();
        db.query(QStringLiteral("select [商品编号] from [商品信息] where [所属类别]<>'服务类' order by [商品编号] limit 10"), {}, nullptr, &rows);
        for (const auto& r : rows) g_billGoods.push_back(r.value(0).toString());
        startTrace(&g_fillSql);
        fillTenLines();
        stopTrace();
        startTrace(&g_settleSql);
        settleTenLines();
        stopTrace();
    }
    const qint64 members = OstrelDMForm->mainADOC.scalar(QStringLiteral("select count(*) from [会员信息]")).toLongLong();
    const qint64 lines = OstrelDMForm->mainADOC.scalar(QStringLiteral("select count(*) from [消费商品]")).toLongLong();
    err << "数据库: " << g_source << "  会员 " << members << "  消费商品 " << lines << "  建窗语句 " << g_windowSql.size()
        << "  主窗口列表语句 " << g_listsSql.size() << '\n';
    if (qEnvironmentVariableIsSet("QUORVIA_BENCH_SHOW_SQL")) {
        for (const QByteArray& s : g_windowSql) err << "  建窗: " << QString::fromUtf8(s) << '\n';
        for (const QByteArray& s : g_listsSql) err << "  列表: " << QString::fromUtf8(s) << '\n';
        for (const QByteArray& s : g_settleSql) err << "  结帐: " << QString::fromUtf8(s) << '\n';
    }
    err.flush();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    sqlite3_close(g_raw);
    OstrelDMForm->closeDatabase();
    delete OstrelDMForm;
    return 0;
}
