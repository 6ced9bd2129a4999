#include "data/integrity.h"

#include "data/db.h"
#include "data/db_files.h"
#include "data/file_users.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <sqlite3.h>

namespace qv {

void IntegrityCancel::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_db) sqlite3_interrupt(m_db);
}

void IntegrityCancel::setConnection(sqlite3* db)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_db = db;
    if (db && m_cancelled) sqlite3_interrupt(db);
}

namespace {
bool isProvider(const QString& text, int code) { return text == QString::fromUtf8(sqlite3_errstr(code)); }

// A provider error while reading the file: damage, unless it says the reading was stopped or
// could not get at the file for now.
void classify(const QString& text, IntegrityReport* r)
{
    if (isProvider(text, SQLITE_INTERRUPT)) {
        r->outcome = IntegrityReport::Outcome::NotChecked;
        r->note = QStringLiteral("检查已取消");
    } else if (isProvider(text, SQLITE_BUSY) || isProvider(text, SQLITE_LOCKED) || isProvider(text, SQLITE_NOMEM) ||
               isProvider(text, SQLITE_READONLY) || isProvider(text, SQLITE_CANTOPEN) || isProvider(text, SQLITE_FULL)) {
        // Stopped by another connection's lock or journal, or by the machine: says nothing of the file.
        r->outcome = IntegrityReport::Outcome::NotChecked;
        r->note = text;
    } else {
        r->outcome = IntegrityReport::Outcome::Damaged;
        r->problems = QStringList{text};
    }
}

// Runs the check pragma on db and fills the report from its rows.
void runCheck(Database& db, bool full, IntegrityCancel* cancel, IntegrityReport* r)
{
    if (cancel) cancel->setConnection(db.handle());
    QElapsedTimer t;
    t.start();
    try {
        QVector<QVector<QVariant>> rows;
        db.query(full ? QStringLiteral("pragma integrity_check") : QStringLiteral("pragma quick_check"), {}, nullptr, &rows);
        QStringList lines;
        for (const auto& row : rows)
            for (const QString& line : row.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!line.startsWith(QLatin1String("*** in database"))) lines << line;
        if (lines == QStringList{QStringLiteral("ok")}) {
            r->outcome = IntegrityReport::Outcome::Intact;
        } else {
            r->outcome = IntegrityReport::Outcome::Damaged;
            r->problems = lines.isEmpty() ? QStringList{QStringLiteral("检查无结果")} : lines;
        }
    } catch (const DbError& e) {
        classify(e.text(), r);
    }
    r->checkMs = t.elapsed();
    if (cancel) cancel->setConnection(nullptr);
}

enum class StepCopy { Done, Restarted, Failed };

const QString kCopyPrefix = QStringLiteral("quorvia-check-");

// Opens the check's copy; where the system allows it, the file's name is removed at once: the
// connection goes on reading and writing it, and the space is freed when it closes, also when the
// program is killed meanwhile. Elsewhere the name goes when the check ends.
void openCopy(Database& db, const QString& copy, const QString& key, bool create)
{
    db.open(copy, key, create, !create);
    // A throwaway copy: no journal, no waiting for the disk.
    if (create) db.execScript(QStringLiteral("pragma journal_mode=off; pragma synchronous=off"));
    QFile::remove(copy);
}

// Copies left by a check whose program was ended before it could remove them (where names cannot
// be removed while open): those older than a day are no check's any more.
void removeOldCopies(const QString& folder)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-1);
    const QFileInfoList old = QDir(folder).entryInfoList({kCopyPrefix + QStringLiteral("*.zmd")}, QDir::Files);
    for (const QFileInfo& f : old)
        if (f.lastModified().toUTC() < limit) QFile::remove(f.absoluteFilePath());
}

// Copies the database of live into target (a new, empty database), a few hundred pages at a time:
// the read lock of the live file is held for one step only (milliseconds), so a till that saves
// meanwhile waits that long at most. A save by another connection makes the copy start again;
// after a few restarts it gives up (Restarted). A page that does not read (damage) throws DbError;
// a copy that cannot be written is Failed.
StepCopy copyInSteps(Database& live, Database& target, IntegrityCancel* cancel, IntegrityReport* r)
{
    sqlite3_backup* b = sqlite3_backup_init(target.handle(), "main", live.handle(), "main");
    if (!b) return StepCopy::Failed;
    int rc = SQLITE_OK;
    int restarts = 0;
    int left = -1;
    QElapsedTimer waited;
    for (;;) {
        if (cancel && cancel->cancelled()) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        QElapsedTimer step;
        step.start();
        rc = sqlite3_backup_step(b, 256);
        r->longestLockMs = std::max(r->longestLockMs, step.elapsed());
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_OK) {
            const int now = sqlite3_backup_remaining(b);
            if (left >= 0 && now > left) r->restarts = ++restarts;
            if (restarts > 3) break;
            left = now;
            waited.invalidate();
            continue;
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (!waited.isValid()) waited.start();
            if (waited.elapsed() > 10000) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        break;
    }
    sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE) return StepCopy::Done;
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) throw DbError(QString::fromUtf8(sqlite3_errstr(rc)));
    return rc == SQLITE_OK ? StepCopy::Restarted : StepCopy::Failed;
}

// Copies the file byte for byte while holding its read lock: one committed state, but no till can
// save until the copy is written. False when the copy could not be written.
bool copyUnderReadLock(Database& live, const QString& path, const QString& copy, IntegrityReport* r)
{
    QElapsedTimer t;
    t.start();
    try {
        live.execScript(QStringLiteral("begin"));
        live.scalar(QStringLiteral("select count(*) from sqlite_master"));
        const bool copied = copyFileReplacing(path, copy);
        live.execScript(QStringLiteral("rollback"));
        r->longestLockMs = std::max(r->longestLockMs, t.elapsed());
        return copied;
    } catch (...) {
        if (!sqlite3_get_autocommit(live.handle())) sqlite3_exec(live.handle(), "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}
} // namespace

IntegrityReport checkDatabaseIntegrity(const QString& path, const QString& key, const QString& copyFolder, IntegrityCancel* cancel)
{
    IntegrityReport r;
    const QFileInfo file(path);
    if (!file.isFile()) {
        r.note = QStringLiteral("找不到数据库文件：") + QDir::toNativeSeparators(path);
        return r;
    }
    QString copy;
    if (!copyFolder.isEmpty()) {
        const QStorageInfo room(copyFolder);
        if (room.isValid() && room.bytesAvailable() > file.size() + 64 * 1024 * 1024)
            copy = QDir(copyFolder).filePath(kCopyPrefix + QStringLiteral("%1.zmd").arg(QCoreApplication::applicationPid()));
    }

    Database live;
    // The first read at open meets the lock of a till that is saving: it is tried again for a while.
    for (int attempt = 0;; ++attempt) {
        try {
            live.open(path, key, false, true);
            break;
        } catch (const DbError& e) {
            if (!isProvider(e.text(), SQLITE_BUSY) || attempt >= 200 || (cancel && cancel->cancelled())) {
                classify(e.text(), &r);
                return r;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    QElapsedTimer t;
    t.start();
    Database snapshot;
    bool copied = false;
    if (!copy.isEmpty()) {
        removeOldCopies(copyFolder);
        live.setBusyTimeout(10000);
        try {
            try {
                openCopy(snapshot, copy, key, true);
                copied = copyInSteps(live, snapshot, cancel, &r) == StepCopy::Done;
            } catch (const DbError&) {
                if (snapshot.isOpen()) throw;  // a page of the live file that does not read
                // The copy could not be made: as without room.
            }
            if (!copied && !(cancel && cancel->cancelled())) {
                snapshot.close();
                QFile::remove(copy);
                if ((copied = copyUnderReadLock(live, path, copy, &r))) openCopy(snapshot, copy, key, false);
            }
        } catch (const DbError& e) {
            snapshot.close();
            QFile::remove(copy);
            classify(e.text(), &r);
            return r;
        }
        r.copyMs = t.elapsed();
    }
    if (cancel && cancel->cancelled()) {
        snapshot.close();
        QFile::remove(copy);
        r.note = QStringLiteral("检查已取消");
        return r;
    }
    if (!copied) {
        // No copy (no room, or it could not be written): the page check on the file itself. It
        // holds the read lock for seconds, so it runs only while no other till has the file open
        // (and one that starts meanwhile waits for it), never making another till's saves wait.
        snapshot.close();
        QFile::remove(copy);
        const SoleFileUser sole(path);
        if (!sole.ok()) {
            r.note = QStringLiteral("临时文件夹空间不足，且其他收银台正在使用数据库，本次没有检查数据文件");
            return r;
        }
        runCheck(live, false, cancel, &r);
        return r;
    }
    live.close();
    r.fullCheck = true;
    runCheck(snapshot, true, cancel, &r);
    snapshot.close();
    QFile::remove(copy);
    return r;
}

IntegrityCheck::IntegrityCheck(const QString& path, const QString& key, const QString& copyFolder, std::function<void()> done)
    : m_path(path)
{
    m_thread = std::thread([this, path, key, copyFolder, done = std::move(done)] {
        const IntegrityReport r = checkDatabaseIntegrity(path, key, copyFolder, &m_cancel);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_report = r;
        }
        m_finished = true;
        if (done) done();
    });
}

IntegrityCheck::~IntegrityCheck()
{
    m_cancel.cancel();
    if (m_thread.joinable()) m_thread.join();
}

IntegrityReport IntegrityCheck::report() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_report;
}

} // namespace qv
