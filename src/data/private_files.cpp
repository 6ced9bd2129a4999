/*
 * Creates files and folders with owner-only rights and converts paths for the standard library.
 * Rights are given at creation where possible; restrictToOwner() is for files that already exist.
 */
#include "data/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qv {

namespace {
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
} // namespace

bool restrictToOwner(const QString& file)
{
#ifdef Q_OS_UNIX
    return QFile::setPermissions(file, kOwnerFile);
#else
    return QFileInfo::exists(file);
#endif
}

bool createOwnerOnlyFile(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("file:"))) return true;
    if (QFileInfo::exists(path)) return true;
    // NewOnly makes the open fail if another program created the file after the check above; that
    // still counts as success, since the file is there.
    QFile f(path);
    // Made with its rights in one step: there is no moment when others could open it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile)) return QFileInfo::exists(path);
    f.close();
    return true;
}

bool makeOwnerOnlyFolder(const QString& path)
{
    if (path.isEmpty()) return false;
    // cleanPath drops a trailing slash, which would otherwise make the first step up return the
    // same folder.
    QString at = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    while (!QFileInfo(at).exists()) {
        // Prepending puts parents first, as mkdir makes one level only: with /a present, /a/b/c
        // gives /a/b, then /a/b/c.
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at) break;
        at = up;
    }
    for (const QString& folder : missing)
        if (!QDir().mkdir(folder, kOwnerFolder) && !QFileInfo(folder).isDir()) return false;
    return QFileInfo(path).isDir();
}

std::filesystem::path fsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace qv
