#pragma once
// The integrity check of the database file, run beside the program without holding up the cashier.
//
// SQLite's full check reads every page and every index entry: seconds at a large shop, in one step
// that cannot be split, holding a read lock all that time (no till could save meanwhile). So the
// file is first copied a few hundred pages at a time (the read lock held for one step only), and
// the full check then reads the copy, in a thread of its own, with no lock on the live file. When
// saves keep restarting that copy, the file is copied whole under one read lock instead; without
// room for a copy, the live file itself gets the quicker page check (every page and b-tree, not the
// index entries). The copy is keyed like the file and owner-only, and its name is removed as soon as
// it is open, so that a program ended meanwhile leaves no copy behind.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace qv {

struct IntegrityReport {
    enum class Outcome { Intact, Damaged, NotChecked };
    Outcome outcome = Outcome::NotChecked;
    QStringList problems;     // Damaged: what the check found, one line each (provider's text)
    QString note;             // NotChecked: why (cancelled, locked, no file)
    bool fullCheck = false;   // the full check on a copy; false: the page check on the file itself
    qint64 copyMs = 0;        // time taken to copy the live file
    qint64 longestLockMs = 0; // the longest the live file's read lock was held at once by the copy
    int restarts = 0;         // times the copy in steps started again after another connection saved
    qint64 checkMs = 0;       // time of the check itself
};

// Lets another thread stop a check under way: the statement running is interrupted.
class IntegrityCancel {
public:
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }
    // The connection the check runs on, interrupted by cancel (nullptr: none).
    void setConnection(sqlite3* db);
private:
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

// Checks the database file at path, keyed with key. With a copyFolder that has room for a copy of
// the file: the full check on a copy made there (removed afterwards, with copies over a day old that
// ended programs left). Otherwise (or with an empty
// copyFolder) the page check on the file itself. Never writes the file. Damage found in the file or
// reported by the provider while reading it (a page that does not decrypt, a truncated file) is
// Damaged; a lock that does not clear, a missing file or a cancel is NotChecked.
IntegrityReport checkDatabaseIntegrity(const QString& path, const QString& key, const QString& copyFolder,
                                       IntegrityCancel* cancel = nullptr);

// The same in a thread of its own, started at construction. done runs in that thread once the
// report is ready. Destroying it cancels the check and waits for the thread.
class IntegrityCheck {
public:
    IntegrityCheck(const QString& path, const QString& key, const QString& copyFolder, std::function<void()> done = {});
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    void cancel() { m_cancel.cancel(); }
    bool finished() const { return m_finished.load(); }
    const QString& path() const { return m_path; }
    // The report, once finished() (before: NotChecked).
    IntegrityReport report() const;

private:
    QString m_path;
    IntegrityCancel m_cancel;
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_mutex;
    IntegrityReport m_report;
    std::thread m_thread;
};

} // namespace qv
