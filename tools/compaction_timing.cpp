// Compaction on a large database: deletes half of the bills with their lines, then compacts the
// file as 开始压缩 does and checks that every table keeps its rows.
//   quorvia_compaction_timing /tmp/qv_big.zmd [key]
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "maintenance/compaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Reads the table names from sqlite_master, which does not list temporary tables, and runs one
// count per name. The brackets let names in any script pass as identifiers. Two results compare
// equal only if both the names and the counts match, so a table lost in compaction shows up as
// well.
QMap<QString, qint64> rowCounts(qv::Database& db)
{
    QMap<QString, qint64> counts;
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select name from sqlite_master where type='table'"), {}, nullptr, &rows);
    for (const auto& r : rows) {
        const QString t = r.value(0).toString();
        counts[t] = db.scalar(QStringLiteral("select count(*) from [%1]").arg(t)).toLongLong();
    }
    return counts;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s database.zmd [key]\n", argv[0]);
        return 2;
    }
    const QString key = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qv::InstallSettings().databasePassword;
    QTemporaryDir dir;
    // QFile::copy does not create folders, so data has to exist first. All later work is on this
    // copy, and the database named on the command line keeps its rows.
    QDir().mkpath(dir.path() + QStringLiteral("/data"));
    const QString live = dir.path() + QStringLiteral("/data/member.zmd");
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), live)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    qv::setExeDir(dir.path());
    TOstrelDMForm dm;
    OstrelDMForm = &dm;
    dm.openDatabase(live, key, qv::InstallSettings().initialSuperPassword);
    qv::Database& db = dm.mainADOC;

    QElapsedTimer t;
    t.start();
    {
        qv::Transaction tx(db);
        // The bill numbers are set aside first because both deletes need the same list, and rowid
        // could no longer pick it once the bills are gone. Even rowids make up about half of the
        // bills; gaps in the numbering shift the share.
        db.exec(QStringLiteral("create temp table gone as select [消费编号] from [会员消费] where rowid % 2 = 0"));
        db.exec(QStringLiteral("delete from [消费商品] where [消费编号] in (select [消费编号] from gone)"));
        db.exec(QStringLiteral("delete from [会员消费] where [消费编号] in (select [消费编号] from gone)"));
        db.exec(QStringLiteral("drop table gone"));
        tx.commit();
    }
    const qint64 deleteMs = t.elapsed();
    const QMap<QString, qint64> before = rowCounts(db);
    // Taken after the deletes: SQLite normally keeps freed pages in the file, so the drop measured
    // later comes from compaction and not from deleting.
    const qint64 sizeBefore = QFileInfo(live).size();

    t.restart();
    const qv::MaintenanceOutcome r = qv::compactDatabase(dm);
    const qint64 compactMs = t.elapsed();
    if (!r.done) {
        std::fprintf(stderr, "%s\n", r.message.toLocal8Bit().constData());
        return 1;
    }
    const qint64 sizeAfter = QFileInfo(live).size();
    const QMap<QString, qint64> after = rowCounts(db);
    std::printf("deleting half of the bills: %lld ms; bills left %lld, lines left %lld\n", deleteMs,
                before.value(QStringLiteral("会员消费")), before.value(QStringLiteral("消费商品")));
    std::printf("compaction (close, export, swap, re-open): %lld ms\n", compactMs);
    std::printf("file: %.1f MB -> %.1f MB\n", sizeBefore / 1048576.0, sizeAfter / 1048576.0);
    std::printf("row counts per table %s (%lld tables)\n", before == after ? "equal" : "DIFFER", qint64(after.size()));
    std::printf("integrity_check: %s\n", db.scalar(QStringLiteral("pragma integrity_check")).toString().toLocal8Bit().constData());
    OstrelDMForm = nullptr;
    // Success needs equal counts and a strictly smaller file; a file of the same size ends with 1.
    return before == after && sizeAfter < sizeBefore ? 0 : 1;
}
