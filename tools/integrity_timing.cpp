// The integrity check of a large database: SQLite's two checks on the file itself, then the check
// as the program runs it after login (copy, full check of the copy, in its own thread) while the
// program's thread runs a 1 ms timer and, optionally, saves every few hundred milliseconds.
//   quorvia_integrity_timing /tmp/qv_big.zmd [save interval ms, 0 = none] [key]
#include "data/db.h"
#include "data/install_settings.h"
#include "data/integrity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s database.zmd [save interval ms] [key]\n", argv[0]);
        return 2;
    }
    const int saveEvery = argc > 2 ? std::atoi(argv[2]) : 0;
    const QString key = argc > 3 ? QString::fromLocal8Bit(argv[3]) : qv::InstallSettings().databasePassword;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("member.zmd"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    // The pragmas alone, on the file, as one statement each (what would hold the read lock).
    for (const char* pragma : {"pragma quick_check", "pragma integrity_check"}) {
        qv::Database db;
        db.open(path, key, false, true);
        QElapsedTimer t;
        t.start();
        const QString result = db.scalar(QString::fromLatin1(pragma)).toString();
        std::printf("%-24s %8lld ms  %s\n", pragma, t.elapsed(), qPrintable(result));
    }

    qv::Database till;
    till.open(path, key);
    sqlite3_busy_timeout(till.handle(), 10000);
    qint64 worstTick = 0, worstSave = 0;
    int saves = 0, failed = 0;
    QElapsedTimer last;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worstTick = std::max(worstTick, last.elapsed());
        last.restart();
    });
    QTimer saver;
    saver.setInterval(std::max(saveEvery, 1));
    QObject::connect(&saver, &QTimer::timeout, [&] {
        QElapsedTimer s;
        s.start();
        try {
            till.exec(QStringLiteral("update [用户信息] set [用户名称]=[用户名称]"));
            ++saves;
        } catch (const qv::DbError& e) {
            ++failed;
            std::printf("save failed: %s\n", qPrintable(e.text()));
        }
        worstSave = std::max(worstSave, s.elapsed());
    });
    QElapsedTimer t;
    t.start();
    qv::IntegrityCheck check(path, key, dir.path());
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (check.finished()) app.quit();
    });
    last.start();
    tick.start();
    poll.start();
    if (saveEvery > 0) saver.start();
    app.exec();
    const qv::IntegrityReport r = check.report();
    const char* outcomes[] = {"intact", "damaged", "not checked"};
    std::printf("as after login: %s, %s; copy %lld ms (%d restarts, read lock held %lld ms at most), check %lld ms, total %lld ms\n",
                outcomes[int(r.outcome)], r.fullCheck ? "full check of a copy" : "page check of the file", r.copyMs, r.restarts,
                r.longestLockMs, r.checkMs, t.elapsed());
    std::printf("program thread: worst timer delay %lld ms; saves %d (every %d ms), worst save %lld ms, failed %d\n",
                worstTick, saves, saveEvery, worstSave, failed);
    return r.outcome == qv::IntegrityReport::Outcome::Intact ? 0 : 1;
}
