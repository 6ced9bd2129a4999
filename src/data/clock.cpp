/*
 * Answers what time it is and where the program's files live, from file-level values that can be
 * overridden. now prefers a valid fixed moment, and today follows it. dataDir starts from exeDir
 * and falls back to the user's folder.
 */
#include "data/clock.h"

#include "data/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {
QDateTime g_fixed;
QString g_exeDir;
bool g_exeDirSet = false;
}

QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixedNow(const QDateTime& t) { g_fixed = t; }

QString exeDir()
{
    // Worked out once and kept: a first call before the application object exists fixes the
    // current directory until setExeDir clears or replaces it.
    if (g_exeDir.isEmpty()) {
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        g_exeDir = QDir(dir).absolutePath() + QLatin1Char('/');
    }
    return g_exeDir;
}

void setExeDir(const QString& dir)
{
    // An empty folder clears the cached one, so the next exeDir works it out again.
    g_exeDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath() + QLatin1Char('/');
    g_exeDirSet = !dir.isEmpty();
}

QString exeBaseName()
{
    const QString app = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                                     : QStringLiteral("quorvia");
    return app.isEmpty() ? QStringLiteral("quorvia") : app;
}

QString userDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvia/");
}

QString dataDir()
{
    const QString exe = exeDir();
    // A program folder under /usr belongs to the package manager, even for root who may write it.
    const bool packaged = exe.startsWith(QStringLiteral("/usr/"));
    if (g_exeDirSet || (!packaged && QFileInfo(exe).isWritable())) return exe;
    const QString user = userDataDir();
    makeOwnerOnlyFolder(user);
    return user;
}

} // namespace qv
