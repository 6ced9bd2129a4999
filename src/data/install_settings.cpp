/*
 * Turns the INI-format settings file into one InstallSettings value and works out the paths that
 * depend on it or on the data folder. load() starts from the struct's defaults and replaces a
 * field only when its key is present, so a missing file still gives a complete set. A bad backend
 * or port does not stop the load: it is reported through problem, which the caller has to look at
 * before opening a database. installSettings() only holds the shared value, which stays at the
 * defaults until a caller assigns to it.
 */
#include "data/install_settings.h"

#include "data/clock.h"
#include "data/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace qv {

static QString readText(const QSettings& s, const char* key, const QString& fallback)
{
    const QVariant v = s.value(QLatin1String(key));
    // Only a missing key falls back; a key that is present but empty gives an empty string.
    if (!v.isValid()) return fallback;
    // A value with a comma comes back as a list; join it back.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// Passwords in a settings file others may read are no secret: the file becomes its owner's alone.
static void keepPasswordsPrivate(const QSettings& s, const QString& path)
{
    if (!s.contains(QStringLiteral("database/password")) && !s.contains(QStringLiteral("database/file_password"))) return;
    const QFileInfo info(path);
    if (!info.exists()) return;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // A file at 0644 has read bits for group and others and is narrowed; one at 0600 is not
    // touched.
    if (info.permissions() & others) restrictToOwner(path);
}

InstallSettings InstallSettings::load(const QString& path)
{
    InstallSettings r;
    QSettings s(path, QSettings::IniFormat);
    keepPasswordsPrivate(s, path);
    r.databasePassword = readText(s, "database/password", r.databasePassword);
    const QString backend = readText(s, "database/backend", QStringLiteral("file")).trimmed().toLower();
    // An unknown name leaves backend at File and sets problem, so backend alone does not tell
    // whether the section was usable.
    if (backend == QLatin1String("postgresql") || backend == QLatin1String("postgres") || backend == QLatin1String("server"))
        r.backend = Backend::Server;
    else if (backend != QLatin1String("file") && !backend.isEmpty())
        r.problem = QStringLiteral("设置文件 %1 中 [database] 的 backend=%2 无法识别：应为 file（数据库文件）或 postgresql（数据库服务器）。")
                        .arg(QDir::toNativeSeparators(path), backend);
    r.filePassword = readText(s, "database/file_password", r.filePassword);
    if (r.backend == Backend::Server) {
        r.server.host = readText(s, "database/host", r.server.host).trimmed();
        const QString portText = readText(s, "database/port", QString::number(r.server.port)).trimmed();
        bool ok = false;
        const int port = portText.toInt(&ok);
        // "70000" and "abc" both end in the else branch: the port keeps its default and problem is
        // set. This cannot overwrite a backend problem, which arises only when the backend is not
        // Server.
        if (ok && port > 0 && port < 65536)
            r.server.port = port;
        else
            r.problem = QStringLiteral("设置文件 %1 中 [database] 的 port=%2 不是端口号（1 到 65535）。")
                            .arg(QDir::toNativeSeparators(path), portText);
        r.server.name = readText(s, "database/name", r.server.name).trimmed();
        r.server.user = readText(s, "database/user", r.server.user).trimmed();
        // Falls back to empty, unlike databasePassword above, whose default is the key of the
        // database file and means nothing to a server.
        r.server.password = readText(s, "database/password", QString());
        r.server.sslmode = readText(s, "database/sslmode", r.server.sslmode).trimmed();
    }
    r.initialSuperPassword = readText(s, "database/initial_super_password", r.initialSuperPassword);
    r.exitCopyFolder = readText(s, "backup/exit_copy_folder", r.exitCopyFolder);
    r.hashCost = readText(s, "security/hash_cost", r.hashCost);
    return r;
}

QString InstallSettings::defaultPath() { return dataDir() + exeBaseName() + QStringLiteral(".conf"); }

QString InstallSettings::effectiveExitCopyFolder() const
{
    if (!exitCopyFolder.isEmpty()) return exitCopyFolder;
#ifdef Q_OS_WIN
    return QStringLiteral("D:\\qvbak\\");
#else
    return QDir::homePath() + QStringLiteral("/qvbak/");
#endif
}

QString ServerSettings::describe() const
{
    return QStringLiteral("服务器 %1:%2 数据库 %3").arg(host).arg(port).arg(name);
}

InstallSettings& installSettings()
{
    static InstallSettings s;
    return s;
}

QString databasePath() { return dataDir() + QStringLiteral("data/member.zmd"); }

} // namespace qv
