#include "data/file_users.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qv {

namespace {
struct Joined {
    QString path;
    int fd = -1;
};
Joined& joined()
{
    static Joined j;
    return j;
}

// A hidden file beside the database: ".member.zmd.inuse".
QString lockPathOf(const QString& dbPath)
{
    const QFileInfo fi(dbPath);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".inuse");
}

#ifdef Q_OS_UNIX
int openLockFile(const QString& dbPath)
{
    return ::open(QFile::encodeName(lockPathOf(dbPath)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Retries a non-blocking lock for up to waitMs (0: once).
bool lockWithin(int fd, int operation, int waitMs)
{
    for (int waited = 0;; waited += 50) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (waited >= waitMs) return false;
        QThread::msleep(50);
    }
}
#endif
} // namespace

void joinFileUsers(const QString& dbPath)
{
#ifdef Q_OS_UNIX
    Joined& j = joined();
    const QString path = QFileInfo(dbPath).absoluteFilePath();
    if (j.fd >= 0 && j.path == path) return;
    if (j.fd >= 0) ::close(j.fd);
    j.fd = openLockFile(path);
    j.path = path;
    // A compaction or restore of another till takes seconds; after a minute the program goes on
    // without the lock rather than not starting at all.
    if (j.fd >= 0) lockWithin(j.fd, LOCK_SH, 60000);
#else
    Q_UNUSED(dbPath);
#endif
}

SoleFileUser::SoleFileUser(const QString& dbPath)
{
#ifdef Q_OS_UNIX
    Joined& j = joined();
    const QString path = QFileInfo(dbPath).absoluteFilePath();
    if (j.fd >= 0 && j.path == path) {
        m_fd = j.fd;
    } else {
        m_fd = openLockFile(path);
        m_ownHandle = true;
    }
    if (m_fd < 0) {
        m_ok = true;  // no lock file can be made here (read-only folder): nothing to protect against
        return;
    }
    m_ok = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    // A conversion that fails may have given up the shared lock: take it back.
    if (!m_ok && !m_ownHandle) lockWithin(m_fd, LOCK_SH, 5000);
#else
    Q_UNUSED(dbPath);
    m_ok = true;
#endif
}

SoleFileUser::~SoleFileUser()
{
#ifdef Q_OS_UNIX
    if (m_fd < 0) return;
    if (m_ownHandle) {
        ::close(m_fd);
    } else if (m_ok) {
        ::flock(m_fd, LOCK_SH);
    }
#endif
}

} // namespace qv
