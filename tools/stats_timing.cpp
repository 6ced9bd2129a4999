// Times each statistics rebuild next to the one SQL statement that computes the same rows, both on
// the program's own connection, interleaved run by run so that both see the same machine load, and
// checks every rebuilt work table against the previous release's build (the rows read one by one in the
// order the database returns them, summed and rounded in memory as each row is met).
//
//   quorvia_stats_timing <generated file> [--runs N] [--previous-runs N] [--key K] [--only a,b]
//
// Cases: ranking (a month), goods (a month), goods2y (all the data), commission (a month),
// commission2y, items (a month of the busiest employee). "A month" is the last 30 days of bills.
// The file is opened as it is: the rebuilds write only this connection's temporary work tables.
// Indexes the program would add at start-up are added first (--no-upgrade leaves the file alone).
#include "checkout/commissions.h"
#include "data/db.h"
#include "data/schema.h"
#include "data/values.h"
#include "reports/statistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

using namespace qv;
using qv::stats::Period;

namespace {

// Progress and the final table go to standard output through this stream, while usage and prepare
// errors go to stderr, so a redirected report stays readable.
QTextStream out(stdout);

// ---- the builds the rebuilds must equal --------------------------------------------
// The builds of the previous release, kept as they were: the period read whole, summed in memory in
// the order the database returns the rows, the results written eight rows a statement.

void insertRows(Database& db, const QString& table, const QStringList& columns, const QVector<QVector<QVariant>>& rows)
{
    // Caps a statement at 64 bound values: 8 columns give 8 rows, 6 give 10 and 2 give 32. A table
    // wider than 64 columns still gets one row per statement.
    const int perStatement = qMax(1, 64 / int(columns.size()));
    QString head = QStringLiteral("insert into [%1] (").arg(table);
    for (int c = 0; c < columns.size(); ++c) head += (c ? QStringLiteral(",[") : QStringLiteral("[")) + columns[c] + QLatin1Char(']');
    head += QStringLiteral(") values ");
    for (int first = 0; first < rows.size(); first += perStatement) {
        // The last statement takes what is left: 20 rows of 8 columns go out as 8, 8 and 4.
        const int n = qMin(perStatement, int(rows.size()) - first);
        QString sql = head;
        Params params;
        params.reserve(n * columns.size());
        for (int r = 0; r < n; ++r) {
            sql += r ? QStringLiteral(",(") : QStringLiteral("(");
            for (int c = 0; c < columns.size(); ++c) {
                // Row and column together make the name unique within the statement, from v0_0 up.
                // Numbering restarts with each statement, so full batches have identical SQL text.
                const QString name = QStringLiteral("v%1_%2").arg(r).arg(c);
                sql += (c ? QStringLiteral(",:") : QStringLiteral(":")) + name;
                params.append({name, rows[first + r].value(c)});
            }
            sql += QLatin1Char(')');
        }
        db.exec(sql, params);
    }
}

// Builds one row per card in three passes: the bills are grouped in memory, the member records of
// those cards are read in one query, and the two are joined while the output rows are made. Rows
// come out in the order in which cards were first met.
void previousRanking(Database& db, const Period& p)
{
    struct Entry {
        QString card, name, level;
        int count = 0;
        double total = 0;
    };
    const Params range = p.dateTimeParams(QStringLiteral("begintime"), QStringLiteral("endtime"));
    // Covers the delete and the inserts alike, and is committed after the last insert, so emptying
    // and refilling belong to one unit of work.
    Transaction t(db);
    db.exec(QStringLiteral("delete from [会员消费排行]"));
    QVector<QVector<QVariant>> bills;
    db.query(QStringLiteral("select [会员卡号],[会员姓名],[会员卡等级],[消费金额] from [会员消费] "
                            "where [消费日期]>=:begintime and [消费日期]<=:endtime"),
             range, nullptr, &bills);
    // Maps a card to its position in entries rather than to the entry itself. The vector keeps the
    // first-met order, which the hash would lose.
    QHash<QString, int> index;
    QVector<Entry> entries;
    for (const auto& b : bills) {
        const QString card = b.value(0).toString();
        const auto it = index.constFind(card);
        if (it != index.constEnd()) {
            Entry& e = entries[*it];
            ++e.count;
            // The sum is left unrounded. Floating-point addition depends on order, and the check
            // compares doubles to the last bit, so adding the same bills in another order can show
            // up as a difference.
            e.total += b.value(3).toDouble();
            continue;
        }
        index.insert(card, int(entries.size()));
        // Name and level are taken from the first bill met for the card; later bills change
        // nothing but count and total.
        entries.append({card, b.value(1).toString(), b.value(2).toString(), 1, b.value(3).toDouble()});
    }
    // The member record of every card met, read in one statement; the first record of a card counts.
    struct Member {
        QVariant joined;
        QString mode;
        int points = 0;
    };
    QHash<QString, Member> members;
    if (!entries.isEmpty()) {
        QVector<QVector<QVariant>> rows;
        // The subquery limits the read to cards with a bill in the period, so it needs the same
        // range parameters as the bill query above.
        db.query(QStringLiteral("select [会员卡号],[加入日期],[优惠方式],[会员积分] from [会员信息] where [会员卡号] in "
                                "(select [会员卡号] from [会员消费] where [消费日期]>=:begintime and [消费日期]<=:endtime)"),
                 range, nullptr, &rows);
        for (const auto& r : rows) {
            const QString card = r.value(0).toString();
            if (members.contains(card)) continue;
            const QDate joined = dateOf(r.value(1));
            // A date that cannot be read is stored as an empty QVariant, so it does not reach
            // dbDate.
            members.insert(card, {joined.isValid() ? QVariant(dbDate(joined)) : QVariant(), r.value(2).toString(), r.value(3).toInt()});
        }
    }
    // Hides the output stream of the same name until the function ends, so nothing can be printed
    // through it from here on.
    QVector<QVector<QVariant>> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) {
        // A card without a member record gets a default Member, with no join date, no mode and 0
        // points. Its row is still written, so bills of unknown cards stay in the ranking.
        const Member m = members.value(e.card);
        out.append({e.card, e.name, m.joined, m.mode, e.level, m.points, e.count, e.total});
    }
    insertRows(db, QStringLiteral("会员消费排行"),
               {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("加入日期"), QStringLiteral("优惠方式"),
                QStringLiteral("会员卡等级"), QStringLiteral("会员积分"), QStringLiteral("消费次数"), QStringLiteral("消费总额")},
               out);
    t.commit();
}

// Groups the sale lines by goods code in one pass. Name and category stay those of the first line
// met, while quantity, amount and price are updated by each further line.
void previousGoods(Database& db, const Period& p)
{
    struct Entry {
        QString code, name, category;
        double price = 0, quantity = 0, amount = 0;
    };
    Transaction t(db);
    db.exec(QStringLiteral("delete from [商品消费汇总]"));
    QVector<QVector<QVariant>> lines;
    db.query(QStringLiteral("select [商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别] from [消费商品] "
                            "where [消费日期]>=:begintime and [消费日期]<=:endtime"),
             p.dateTimeParams(QStringLiteral("begintime"), QStringLiteral("endtime")), nullptr, &lines);
    QHash<QString, int> index;
    QVector<Entry> entries;
    for (const auto& l : lines) {
        const QString code = l.value(0).toString();
        const double quantity = l.value(3).toDouble();
        const double amount = l.value(5).toDouble();
        const auto it = index.constFind(code);
        if (it == index.constEnd()) {
            index.insert(code, int(entries.size()));
            // With a single line the price is unit price times discount rate, not amount divided
            // by quantity: 20 at a rate of 0.8 gives 16. A second line of the same code replaces
            // it with the average below.
            entries.append({code, l.value(1).toString(), l.value(6).toString(),
                            roundCent(l.value(2).toDouble() * l.value(4).toDouble()), quantity, amount});
            continue;
        }
        Entry& e = entries[*it];
        e.quantity += quantity;
        e.amount += amount;
        // The average price paid; with no quantity left (a return of everything) the amount itself.
        e.price = e.quantity != 0 ? roundCent(e.amount / e.quantity) : e.amount;
    }
    QVector<QVector<QVariant>> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.append({e.code, e.name, e.price, e.quantity, e.amount, e.category});
    insertRows(db, QStringLiteral("商品消费汇总"),
               {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("消费数量"),
                QStringLiteral("合计金额"), QStringLiteral("所属类别")},
               out);
    t.commit();
}

// Sums the commission per employee, leaving the calculation of each item to commissionAmount.
// Employees are written in the order in which they first appear.
void previousCommission(Database& db, const Period& p)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from [员工提成汇总]"));
    QVector<QVector<QVariant>> items;
    // This table is filtered on its own date column with dateParams, where the bill and goods
    // queries use dateTimeParams.
    db.query(QStringLiteral("select [员工姓名],[提成比例],[数量],[消费金额],[提成类别] from [员工提成] "
                            "where [日期]>=:begintime and [日期]<=:endtime"),
             p.dateParams(QStringLiteral("begintime"), QStringLiteral("endtime")), nullptr, &items);
    QHash<QString, int> index;
    QVector<QPair<QString, double>> totals;
    for (const auto& i : items) {
        const QString employee = i.value(0).toString();
        const double c = commissions::commissionAmount(i.value(4).toInt(), i.value(3).toDouble(), i.value(2).toDouble(),
                                                       i.value(1).toDouble());
        const auto it = index.constFind(employee);
        if (it == index.constEnd()) {
            index.insert(employee, int(totals.size()));
            totals.append({employee, c});
        } else {
            // The running total is rounded after each addition, not once at the end, and the first
            // item is stored just as commissionAmount returned it. Moving the rounding out of the
            // loop could change the result, and so could another row order.
            totals[*it].second = roundCent(totals[*it].second + c);
        }
    }
    QVector<QVector<QVariant>> out;
    for (const auto& e : totals) out.append({e.first, e.second});
    insertRows(db, QStringLiteral("员工提成汇总"), {QStringLiteral("员工姓名"), QStringLiteral("提成金额")}, out);
    t.commit();
}

// Writes one output row per commission item of one employee, without grouping, so equal items stay
// separate rows.
void previousItems(Database& db, const QString& employee, const Period& p)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from [员工提成明细]"));
    // With no employee the work table is still emptied and the transaction committed, but nothing
    // is read or inserted.
    if (!employee.isEmpty()) {
        Params params = p.dateParams(QStringLiteral("begintime"), QStringLiteral("endtime"));
        // The name must match the :ygxm placeholder in the query below; the two date parameters
        // come from dateParams.
        params.append({QStringLiteral("ygxm"), employee});
        QVector<QVector<QVariant>> items;
        db.query(QStringLiteral("select [提成比例],[日期],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别] from [员工提成] "
                                "where [员工姓名]=:ygxm and [日期]>=:begintime and [日期]<=:endtime"),
                 params, nullptr, &items);
        QVector<QVector<QVariant>> out;
        out.reserve(items.size());
        for (const auto& i : items) {
            const double share = i.value(0).toDouble(), quantity = i.value(4).toDouble(), price = i.value(5).toDouble();
            const int mode = i.value(6).toInt();
            // Each mode other than ByPercentage gets the second label. The values must follow the
            // column order given to insertRows below, because they are matched by position.
            out.append({i.value(1), i.value(2), i.value(3),
                        mode == commissions::ByPercentage ? QStringLiteral("按比例提成") : QStringLiteral("按金额提成"),
                        commissions::consumptionValue(price, quantity), commissions::reportedPercentage(mode, share),
                        commissions::commissionAmount(mode, price, quantity, share)});
        }
        insertRows(db, QStringLiteral("员工提成明细"),
                   {QStringLiteral("日期"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("提成类型"),
                    QStringLiteral("消费总额"), QStringLiteral("提成比例"), QStringLiteral("提成金额")},
                   out);
    }
    t.commit();
}

// ---- raw statements ---------------------------------------------------------------------------

// Prepares, binds ?1.. as text, steps through every row reading every column; returns the rows.
qint64 rawRun(sqlite3* db, const char* sql, const QList<QByteArray>& texts)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        QTextStream(stderr) << "prepare failed: " << sqlite3_errmsg(db) << " in " << sql << '\n';
        std::exit(1);
    }
    // SQLite numbers parameters from 1, the list from 0. SQLITE_STATIC means SQLite keeps the
    // pointer without copying, so texts must stay alive and unchanged until the statement is
    // finalized.
    for (int i = 0; i < texts.size(); ++i) sqlite3_bind_text(st, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
    const int n = sqlite3_column_count(st);
    qint64 rows = 0;
    // Being volatile, it keeps the compiler from dropping the column reads as unused, so fetching
    // the values stays part of the measured time.
    volatile qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: sink = sink + qint64(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: sink = sink + sqlite3_column_bytes(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    return rows;
}

// Every row of a table as text with each value's storage class, doubles to the last bit; sorted,
// so that two builds compare whatever order they wrote their rows in.
QStringList tableDump(sqlite3* db, const QString& table, QStringList* inOrder = nullptr)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("select * from [%1]").arg(table).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString r;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL: r += QStringLiteral("null|"); break;
            case SQLITE_INTEGER: r += QStringLiteral("i:%1|").arg(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: {
                char buf[64];
                // Hexadecimal notation shows a double exactly. 0.1 + 0.2 ends in ...334p-2 and 0.3
                // in ...333p-2, though both print as 0.3 with few decimals.
                std::snprintf(buf, sizeof buf, "%a", sqlite3_column_double(st, c));
                r += QStringLiteral("f:") + QString::fromLatin1(buf) + QLatin1Char('|');
                break;
            }
            // Takes text and also blobs, which would carry the same t: mark.
            default:
                r += QStringLiteral("t:") + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)) +
                     QLatin1Char('|');
            }
        }
        rows << r;
    }
    sqlite3_finalize(st);
    // Copied before the sort, so the caller can also tell whether two equal tables were written in
    // the same order.
    if (inOrder) *inOrder = rows;
    rows.sort();
    return rows;
}

// Takes the vector by value because it sorts it, while the caller still prints the times in run
// order. 3, 1, 2 gives 2, and 4, 1, 3, 2 gives 2.5. No times at all give 0.
double median(QVector<double> v)
{
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    const int n = int(v.size());
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One way of producing a case's rows, together with its measurements. The timing loop fills ms and
// rows; the equality check calls run directly and leaves both untouched.
struct Variant {
    // Needed by QVector::value, which returns a default Variant when the position does not exist.
    Variant() = default;
    Variant(const QString& n, std::function<qint64()> r, int limit = 0) : name(n), run(std::move(r)), runs(limit) {}
    QString name;
    std::function<qint64()> run;  // returns the rows produced
    int runs = 0;                 // 0: every run
    QVector<double> ms;
    // Stays -1 in the report if the variant was never timed.
    qint64 rows = -1;
};

// The variants are addressed by position: the check runs [0] and [1], and the report divides by
// the median of [2]. A new SQL statement placed at [2] would therefore become the yardstick of its
// case.
struct Case {
    QString name, table;
    QVector<Variant> variants;  // [0] the previous build, [1] the rebuild, then the SQL statements
};

} // namespace

// Opens the database, defines the cases, checks that both builds agree, and then times everything
// and prints the table. The exit code is 0 when all checked tables are equal, 3 when one differs,
// 2 for a missing file and 1 when a raw statement fails to prepare.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString path, key = QStringLiteral("qe37nd52vakp");
    int runs = 7, previousRuns = 3;
    QStringList only;
    bool upgrade = true;
    // An argument that matches no option is taken as the file path, and the last one wins. This
    // includes an option that needs a value but stands at the end of the line.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--runs") && i + 1 < args.size()) runs = args[++i].toInt();
        else if (a == QLatin1String("--previous-runs") && i + 1 < args.size()) previousRuns = args[++i].toInt();
        else if (a == QLatin1String("--key") && i + 1 < args.size()) key = args[++i];
        else if (a == QLatin1String("--only") && i + 1 < args.size()) only = args[++i].split(QLatin1Char(','));
        else if (a == QLatin1String("--no-upgrade")) upgrade = false;
        else path = a;
    }
    if (path.isEmpty() || !QFile::exists(path)) {
        QTextStream(stderr) << "用法: quorvia_stats_timing <数据库文件> [--runs N] [--previous-runs N] [--key K] [--only ranking,goods,...]\n";
        return 2;
    }
    Database db;
    db.open(path, key);
    // Comes before anything is measured, so all variants run against the same indexes.
    if (upgrade) {
        QElapsedTimer t;
        t.start();
        const bool changed = upgradeSchema(db);
        out << "upgradeSchema: " << (changed ? "added what was missing" : "nothing to add") << " in " << t.elapsed() << " ms\n";
    }
    // Shares the connection of db, which lets the raw statements and tableDump see what the builds
    // have just written.
    sqlite3* raw = db.handle();

    const QDate last = dateOf(db.scalar(QStringLiteral("select max([消费日期]) from [会员消费]")));
    const QDate first = dateOf(db.scalar(QStringLiteral("select min([消费日期]) from [会员消费]")));
    // Both ends count, hence -29 for 30 days: a last bill on 30 June gives 1 to 30 June. The
    // period ends at the newest bill rather than today, so an old file still has data in it.
    const Period month{last.addDays(-29), last}, all{first, last};
    const QString employee =
        db.scalar(QStringLiteral("select [员工姓名] from [员工提成] group by [员工姓名] order by count(*) desc limit 1")).toString();
    // The two helpers supply ?1 and ?2 as text. This one spans from the start of the first day to
    // the end of the last, for the columns filtered by time; d below gives plain dates for the
    // commission table.
    const auto dt = [](const Period& p) { return QList<QByteArray>{periodStart(p.from).toUtf8(), periodEnd(p.to).toUtf8()}; };
    const auto d = [](const Period& p) { return QList<QByteArray>{dbDate(p.from).toUtf8(), dbDate(p.to).toUtf8()}; };
    out << "file " << path << ": members " << db.scalar(QStringLiteral("select count(*) from [会员信息]")).toLongLong() << ", bills "
        << db.scalar(QStringLiteral("select count(*) from [会员消费]")).toLongLong() << ", lines "
        << db.scalar(QStringLiteral("select count(*) from [消费商品]")).toLongLong() << ", commission items "
        << db.scalar(QStringLiteral("select count(*) from [员工提成]")).toLongLong() << "\n";
    out << "month " << month.from.toString(Qt::ISODate) << " .. " << month.to.toString(Qt::ISODate) << ", all "
        << all.from.toString(Qt::ISODate) << " .. " << all.to.toString(Qt::ISODate) << ", employee " << employee << "\n";
    out.flush();

    // The least work that yields the totals. It is the first SQL variant of its case and so the
    // divisor in the report.
    const char* rankingBare = "select [会员卡号],count(*),sum([消费金额]) from [会员消费] where [消费日期]>=?1 and [消费日期]<=?2 group by [会员卡号]";
    // Groups first and joins afterwards, so the member table is looked up once per card and not
    // once per bill. A card with two member records would give two rows here, where the previous
    // build keeps the first record.
    const char* rankingRows =
        "select g.[会员卡号],g.[会员姓名],m.[加入日期],m.[优惠方式],g.[会员卡等级],m.[会员积分],g.n,g.s from "
        "(select [会员卡号],[会员姓名],[会员卡等级],count(*) as n,sum([消费金额]) as s from [会员消费] "
        "where [消费日期]>=?1 and [消费日期]<=?2 group by [会员卡号]) g left join [会员信息] m on m.[会员卡号]=g.[会员卡号]";
    const char* goodsBare = "select [商品编号],sum([数量]),sum([折后金额]) from [消费商品] where [消费日期]>=?1 and [消费日期]<=?2 group by [商品编号]";
    // Name, price and category are neither grouped nor aggregated, so SQLite takes them from some
    // row of the group. That is enough here, as the output of the raw statements is timed but not
    // compared.
    const char* goodsRows =
        "select [商品编号],[商品名称],[单价]*[折扣率],sum([数量]),sum([折后金额]),[所属类别],count(*) from [消费商品] "
        "where [消费日期]>=?1 and [消费日期]<=?2 group by [商品编号]";
    // With an amount of 200, a quantity of 2 and a rate of 10, category 1 gives 200 * 2 * 10 / 100
    // = 40 and any other gives 2 * 10 = 20. Nothing is rounded, unlike in the previous build.
    const char* commissionBare =
        "select [员工姓名],sum(case when [提成类别]=1 then [消费金额]*[数量]*[提成比例]/100 else [数量]*[提成比例] end) from [员工提成] "
        "where [日期]>=?1 and [日期]<=?2 group by [员工姓名]";
    const char* itemsRows =
        "select [日期],[会员卡号],[会员姓名],[提成类别],[消费金额]*[数量],[提成比例],"
        "case when [提成类别]=1 then [消费金额]*[数量]*[提成比例]/100 else [数量]*[提成比例] end from [员工提成] "
        "where [员工姓名]=?3 and [日期]>=?1 and [日期]<=?2";

    // The build variants call this inside their run function, so its short query is part of the
    // measured time of the previous build and the rebuild alike.
    const auto count = [&](const QString& table) { return db.scalar(QStringLiteral("select count(*) from [%1]").arg(table)).toLongLong(); };
    QVector<Case> cases;
    const auto rawVariant = [&](const QString& name, const char* sql, QList<QByteArray> params) {
        // Captures by value because the function is called long after this lambda's parameters are
        // gone. The copied params also keep the bound texts alive during each rawRun.
        return Variant{name, [=] { return rawRun(raw, sql, params); }};
    };
    {
        Case c{QStringLiteral("ranking"), QStringLiteral("会员消费排行"), {}};
        c.variants << Variant{QStringLiteral("previous build"), [&, month] { previousRanking(db, month); return count(QStringLiteral("会员消费排行")); }, previousRuns}
                   << Variant{QStringLiteral("rebuild"), [&, month] { stats::rebuildRanking(db, month); return count(QStringLiteral("会员消费排行")); }}
                   << rawVariant(QStringLiteral("GROUP BY"), rankingBare, dt(month))
                   << rawVariant(QStringLiteral("GROUP BY + member"), rankingRows, dt(month));
        cases << c;
    }
    for (const auto& [name, period] : {std::pair{QStringLiteral("goods"), month}, std::pair{QStringLiteral("goods2y"), all}}) {
        Case c{name, QStringLiteral("商品消费汇总"), {}};
        // A plain copy for the lambdas below, since C++17 does not allow a structured binding to
        // be captured. It also outlives the loop's temporary list.
        const Period p = period;
        c.variants << Variant{QStringLiteral("previous build"), [&, p] { previousGoods(db, p); return count(QStringLiteral("商品消费汇总")); }, previousRuns}
                   << Variant{QStringLiteral("rebuild"), [&, p] { stats::rebuildGoodsSummary(db, p); return count(QStringLiteral("商品消费汇总")); }}
                   << rawVariant(QStringLiteral("GROUP BY"), goodsBare, dt(p)) << rawVariant(QStringLiteral("GROUP BY, every column"), goodsRows, dt(p));
        cases << c;
    }
    for (const auto& [name, period] : {std::pair{QStringLiteral("commission"), month}, std::pair{QStringLiteral("commission2y"), all}}) {
        Case c{name, QStringLiteral("员工提成汇总"), {}};
        const Period p = period;
        c.variants << Variant{QStringLiteral("previous build"), [&, p] { previousCommission(db, p); return count(QStringLiteral("员工提成汇总")); }, previousRuns}
                   << Variant{QStringLiteral("rebuild"), [&, p] { stats::rebuildCommissionSummary(db, p); return count(QStringLiteral("员工提成汇总")); }}
                   << rawVariant(QStringLiteral("GROUP BY"), commissionBare, d(p));
        cases << c;
    }
    {
        Case c{QStringLiteral("items"), QStringLiteral("员工提成明细"), {}};
        QList<QByteArray> params = d(month);
        // Appended third to match ?3 in itemsRows, although that placeholder comes first in the
        // statement's text.
        params << employee.toUtf8();
        c.variants << Variant{QStringLiteral("previous build"), [&, month, employee] { previousItems(db, employee, month); return count(QStringLiteral("员工提成明细")); }, previousRuns}
                   << Variant{QStringLiteral("rebuild"), [&, month, employee] { stats::rebuildCommissionItems(db, employee, month); return count(QStringLiteral("员工提成明细")); }}
                   << rawVariant(QStringLiteral("select"), itemsRows, params);
        cases << c;
    }
    // Names must match exactly, so goods does not select goods2y.
    if (!only.isEmpty())
        cases.erase(std::remove_if(cases.begin(), cases.end(), [&](const Case& c) { return !only.contains(c.name); }), cases.end());

    // Equal results first: the previous build and the rebuild must write the same rows.
    bool allEqual = true;
    for (Case& c : cases) {
        QStringList stepOrder, rebuildOrder;
        // Both builds write the same table, so the first must be dumped before the second runs.
        // These calls are untimed, and they also bring data into the caches before the
        // measurements start.
        c.variants[0].run();
        const QStringList a = tableDump(raw, c.table, &stepOrder);
        c.variants[1].run();
        const QStringList b = tableDump(raw, c.table, &rebuildOrder);
        int differing = 0;
        QString example;
        if (a != b) {
            // The sorted lists also compare how often a row occurs, while the sets do not. Tables
            // that differ just in the number of identical rows are therefore reported as different
            // with 0 rows.
            const QSet<QString> sa(a.begin(), a.end()), sb(b.begin(), b.end());
            for (const QString& r : a)
                if (!sb.contains(r)) {
                    if (example.isEmpty()) example = QStringLiteral("\n    previous: ") + r;
                    ++differing;
                }
            for (const QString& r : b)
                if (!sa.contains(r)) {
                    // One previous row is shown at most, then rebuild rows until the text reaches
                    // 400 characters, so a table that differs throughout does not flood the
                    // output.
                    if (example.size() < 400) example += QStringLiteral("\n    rebuild:  ") + r;
                    ++differing;
                }
        }
        // Another row order is mentioned but still counts as equal.
        out << "check " << c.name << ": " << a.size() << " rows, " << (a == b ? "equal" : QStringLiteral("DIFFERENT (%1 rows)").arg(differing))
            << (a == b && stepOrder != rebuildOrder ? " (written in another order)" : "") << example << "\n";
        out.flush();
        allEqual = allEqual && a == b;
    }

    // Interleaved timings: every variant of every case once per run.
    for (int r = 0; r < runs; ++r) {
        for (Case& c : cases) {
            const int n = int(c.variants.size());
            for (int k = 0; k < n; ++k) {
                // With four variants, run 0 goes 0 1 2 3 and run 1 goes 1 2 3 0, so no variant
                // always profits from what the one before it left in the cache.
                Variant& v = c.variants[(k + r) % n];  // a different variant first in each run
                // By default the previous build stops after 3 samples while the others go on to 7.
                // A limit of 0 means no limit, also when given through --previous-runs.
                if (v.runs > 0 && v.ms.size() >= v.runs) continue;
                QElapsedTimer t;
                t.start();
                v.rows = v.run();
                v.ms.append(t.nsecsElapsed() / 1e6);
            }
        }
        out << "run " << (r + 1) << " done\n";
        out.flush();
    }

    out << "\n| case | variant | rows | median ms | runs (ms) | ÷ first SQL |\n|---|---|---|---|---|---|\n";
    for (const Case& c : cases) {
        // The median of the first SQL statement, which itself shows as 1.00. A rebuild of 30 ms
        // against 20 ms shows as 1.50.
        const double floor = median(c.variants.value(2).ms);
        for (const Variant& v : c.variants) {
            QStringList each;
            for (double m : v.ms) each << QString::number(m, 'f', 1);
            out << "| " << c.name << " | " << v.name << " | " << v.rows << " | " << QString::number(median(v.ms), 'f', 1) << " | " << each.join(QLatin1Char(' '))
                << " | " << QString::number(median(v.ms) / floor, 'f', 2) << " |\n";
        }
    }
    out << (allEqual ? "\nall rebuilt tables equal the previous builds\n" : "\nSOME TABLES DIFFER\n");
    db.close();
    // Speed has no influence on the exit code; a script learns from it just whether the tables
    // agreed.
    return allEqual ? 0 : 3;
}
