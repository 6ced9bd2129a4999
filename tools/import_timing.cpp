// Timings of the member import and export on a generated list:
//   quorvia_import_timing [members] [folder]
// Writes a CSV of `members` rows (default 100 000) and its count items, imports it into a new
// database, exports the list to .xlsx and .csv, imports the workbook into a second new database,
// and reads a file of 1 000 000 rows (refused: more than one import takes).
#include "app/session.h"
#include "data/db.h"
#include "data/password.h"
#include "data/schema.h"
#include "members/member_export.h"
#include "members/member_import.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>
#include <xlsxwriter.h>

using namespace qv;

namespace {
QTextStream out(stdout);

// Returns the seconds since the timer was started or last read and restarts it, so calls in a row
// split one timer into adjoining phases with no gap between them.
double seconds(QElapsedTimer& t)
{
    const double s = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    return s;
}

// Writes two files: n member rows with cards from 100000 up, and a companion list holding one
// count item for each itemsEvery-th member. The generator comes in by reference, so a second call
// goes on in the same random sequence instead of repeating it.
void writeMembers(const QString& path, int n, int itemsEvery, std::mt19937& rng)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray b = "\xEF\xBB\xBF";
    b += QStringLiteral("会员卡号,会员姓名,性别,出生日期,联系电话,联系地址,会员卡等级,优惠方式,卡内余额,会员积分,累计消费,加入日期,介绍人,剩余次数,备注\n").toUtf8();
    const QStringList surnames = QStringLiteral("王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 胡 朱 高 林").split(QLatin1Char(' '));
    // One wide range serves all columns, each cutting it down with a modulo: pick(rng) % 100 < 15
    // is true for about 15 rows in 100.
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    for (int i = 0; i < n; ++i) {
        const QString card = QString::number(100000 + i);
        // An introducer is always an earlier row, because the modulo by i gives 0 to i - 1: row 50
        // can name cards 100000 to 100049, never itself. The test of i comes first, so row 0 never
        // reaches a modulo by zero.
        const QString intro = i > 10 && pick(rng) % 100 < 15 ? QString::number(100000 + pick(rng) % i) : QString();
        // About one row in five has an empty birth date. Days stop at 28 so that the date exists
        // in every month.
        const QString birth = pick(rng) % 100 < 80 ? QStringLiteral("%1-%2-%3").arg(1950 + pick(rng) % 55).arg(1 + pick(rng) % 12, 2, 10, QLatin1Char('0')).arg(1 + pick(rng) % 28, 2, 10, QLatin1Char('0')) : QString();
        // The 10 uses must equal the 可用次数 written for the same card in the items file below.
        const int uses = i % itemsEvery == 0 ? 10 : 0;
        // The first arg call fills %1 to %4 together, then each later call fills the lowest marker
        // left, so the order of the calls is the order of the columns. The balance takes two
        // markers: 1234 and 7 give 1234.07. The comma at the end leaves 备注 empty.
        b += QStringLiteral("%1,%2,%3,%4,13%5,北京市朝阳区建国路%6号,%7,不优惠,%8.%9,%10,%11,2023-%12-%13,%14,%15,\n")
                 .arg(card, surnames[pick(rng) % surnames.size()] + QStringLiteral("会员") + QString::number(i), i % 2 ? QStringLiteral("男") : QStringLiteral("女"), birth)
                 .arg(100000000 + pick(rng) % 900000000)
                 .arg(i % 999)
                 .arg(pick(rng) % 10 == 0 ? QStringLiteral("金卡") : QStringLiteral("普通会员"))
                 .arg(pick(rng) % 3000)
                 .arg(pick(rng) % 100, 2, 10, QLatin1Char('0'))
                 .arg(pick(rng) % 2000)
                 .arg(pick(rng) % 50000)
                 .arg(1 + pick(rng) % 12, 2, 10, QLatin1Char('0'))
                 .arg(1 + pick(rng) % 28, 2, 10, QLatin1Char('0'))
                 .arg(intro)
                 .arg(uses)
                 .toUtf8();
        // Writes the buffer out whenever it passes 4 MiB, so a million rows never stand in memory
        // together. The rest is written after the loop.
        if (b.size() > (1 << 22)) { f.write(b); b.clear(); }
    }
    f.write(b);
    QFile items(countItemsFileFor(path));
    items.open(QIODevice::WriteOnly);
    QByteArray ib = "\xEF\xBB\xBF" + QStringLiteral("会员卡号,服务编号,可用次数,交费金额\n").toUtf8();
    for (int i = 0; i < n; i += itemsEvery) ib += QByteArray::number(100000 + i) + ",S01,10,300\n";
    items.write(ib);
}

// Removes the file of an earlier run, so a folder given on the command line can be used again. The
// service S01 and the level 金卡 are added because the generated rows refer to them.
void newDatabase(Database& db, const QString& path)
{
    QFile::remove(path);
    db.open(path, QStringLiteral("qe37nd52vakp"), true);
    createSchema(db, QStringLiteral("9627"));
    db.exec(QStringLiteral("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values('S01','洗车',30,'服务类')"));
    db.exec(QStringLiteral("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) values('02','金卡',0.8,0.9,100,999)"));
}

// Prints one table row, or the reason and false as soon as reading, checking or importing fails.
bool timedImport(Database& db, const QString& file, const QString& label)
{
    QElapsedTimer t;
    t.start();
    ImportSource source;
    QString error;
    if (!loadImportSource(file, &source, &error)) { out << label << ": " << error << '\n'; return false; }
    const double read = seconds(t);
    const ImportPlan plan = planImport(db, source, {});
    const double preview = seconds(t);
    if (!plan.importable()) { out << planSummary(plan, {}) << '\n'; return false; }
    // The import gets the plan made just above, so the time of the check is counted in its own
    // column.
    const ImportOutcome r = runImport(db, source, {}, &plan);
    const double import = seconds(t);
    if (!r.done) { out << label << ": " << r.error << '\n'; return false; }
    out << QStringLiteral("| %1 (%2 MB) | %3 s | %4 s | **%5 s** | %6 s | %7 |\n")
               .arg(label)
               .arg(double(QFileInfo(file).size()) / 1e6, 0, 'f', 1)
               .arg(read, 0, 'f', 2)
               .arg(preview, 0, 'f', 2)
               .arg(read + preview, 0, 'f', 2)
               .arg(import, 0, 'f', 2)
               .arg(plan.adds);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // Declared before the databases, so the folder is deleted after both of them are gone. Files
    // in a folder given by the caller stay.
    QTemporaryDir temp;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    setHashCost(HashCost::Minimum);
    setCurrentOperator(kSuperUser);
    // A fixed seed gives the same rows on each run of the same build, which makes the times
    // comparable.
    std::mt19937 rng(20261221);
    out << QStringLiteral("| file | read | check (preview) | preview total | import (one transaction) | members |\n|---|---|---|---|---|---|\n");
    const QString csv = dir + QStringLiteral("/members.csv");
    writeMembers(csv, n, 5, rng);
    Database a;
    newDatabase(a, dir + QStringLiteral("/a.zmd"));
    // Rounds up as the items loop does: 12 rows give (12 + 4) / 5 = 3 items, for rows 0, 5 and 10.
    if (!timedImport(a, csv, QStringLiteral("CSV, %1 rows + %2 count items").arg(n).arg((n + 4) / 5))) return 1;

    QElapsedTimer t;
    t.start();
    const ExportOutcome ex = exportMembers(a, dir + QStringLiteral("/export.xlsx"), QString());
    const double xlsxTime = seconds(t);
    const ExportOutcome ec = exportMembers(a, dir + QStringLiteral("/export.csv"), QString());
    const double csvTime = seconds(t);
    if (!ex.done || !ec.done) { out << ex.error << ec.error << '\n'; return 1; }

    Database b;
    newDatabase(b, dir + QStringLiteral("/b.zmd"));
    if (!timedImport(b, dir + QStringLiteral("/export.xlsx"), QStringLiteral("exported .xlsx, %1 rows").arg(ex.members))) return 1;
    out << QStringLiteral("\n| export of %1 members | time |\n|---|---|\n| .xlsx (%2 MB) | %3 s |\n| .csv (%4 MB) | %5 s |\n")
               .arg(ex.members)
               .arg(double(QFileInfo(dir + QStringLiteral("/export.xlsx")).size()) / 1e6, 0, 'f', 1)
               .arg(xlsxTime, 0, 'f', 2)
               .arg(double(QFileInfo(dir + QStringLiteral("/export.csv")).size()) / 1e6, 0, 'f', 1)
               .arg(csvTime, 0, 'f', 2);

    // A file far beyond what one import takes is refused quickly, whole.
    const QString huge = dir + QStringLiteral("/huge.csv");
    // With a step as large as the file only row 0 gets a count item, so the time is that of the
    // member rows.
    writeMembers(huge, 1000000, 1000000, rng);
    t.restart();
    ImportSource source;
    QString error;
    ImportPlan plan;
    if (loadImportSource(huge, &source, &error)) plan = planImport(b, source, {});
    out << QStringLiteral("\n| 1 000 000 rows (%1 MB) refused | %2 s | %3 |\n")
               .arg(double(QFileInfo(huge).size()) / 1e6, 0, 'f', 1)
               .arg(seconds(t), 0, 'f', 2)
               .arg(error.isEmpty() ? plan.error : error);

    // The same as a workbook of two columns.
    const QString hugeBook = dir + QStringLiteral("/huge.xlsx");
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory, so cells must be written
    // row by row from the top, as the loop does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(hugeBook.toUtf8().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "会员卡号", nullptr);
    worksheet_write_string(ws, 0, 1, "会员姓名", nullptr);
    for (lxw_row_t r = 1; r <= 1000000; ++r) {
        worksheet_write_number(ws, r, 0, 100000 + r, nullptr);
        worksheet_write_string(ws, r, 1, "会员", nullptr);
    }
    // Writes the workbook to disk and frees it. The timer restarts after this, so building the
    // file is not counted.
    workbook_close(wb);
    t.restart();
    error.clear();
    // The last row prints error if it is set and plan.error otherwise, so both must be emptied or
    // the result of the CSV would show here.
    plan = ImportPlan();
    if (loadImportSource(hugeBook, &source, &error)) plan = planImport(b, source, {});
    out << QStringLiteral("| 1 000 000 rows in a workbook (%1 MB) refused | %2 s | %3 |\n")
               .arg(double(QFileInfo(hugeBook).size()) / 1e6, 0, 'f', 1)
               .arg(seconds(t), 0, 'f', 2)
               .arg(error.isEmpty() ? plan.error : error);
    return 0;
}
