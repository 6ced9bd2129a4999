#pragma once
// Which programs have a database file open. Every program that opens the file holds a shared lock
// on the hidden file ".<file>.inuse" beside it for as long as it runs; a step that replaces the whole file (compaction,
// restore) first takes that lock alone. Another till that kept the file open would otherwise go on
// reading and writing the replaced file, and everything it saved afterwards would be lost.
#include <QString>

namespace qv {

// Takes this program's shared lock for the file (again only when the path changes). Waits a while
// for a replacing step of another program to finish.
void joinFileUsers(const QString& dbPath);

// Scope of a step that replaces the file: ok() when no other program has it open. Until the
// scope ends, a program starting on the file waits.
class SoleFileUser {
public:
    explicit SoleFileUser(const QString& dbPath);
    ~SoleFileUser();
    SoleFileUser(const SoleFileUser&) = delete;
    SoleFileUser& operator=(const SoleFileUser&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_ownHandle = false;  // the program had not joined this file: a lock of the scope's own
    int m_fd = -1;
};

} // namespace qv
