#include "data/install_settings.h"

#include "data/clock.h"

#include <QDir>
#include <QSettings>

namespace qv {

static QString readText(const QSettings& s, const char* key, const QString& fallback)
{
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid()) return fallback;
    // A value with a comma comes back as a list; join it back.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

InstallSettings InstallSettings::load(const QString& path)
{
    InstallSettings r;
    QSettings s(path, QSettings::IniFormat);
    r.databasePassword = readText(s, "database/password", r.databasePassword);
    const QString backend = readText(s, "database/backend", QStringLiteral("file")).trimmed().toLower();
    r.backend = (backend == QLatin1String("postgresql") || backend == QLatin1String("server")) ? Backend::Server : Backend::File;
    r.filePassword = readText(s, "database/file_password", r.filePassword);
    if (r.backend == Backend::Server) {
        r.server.host = readText(s, "database/host", r.server.host);
        bool ok = false;
        const int port = readText(s, "database/port", QString::number(r.server.port)).toInt(&ok);
        if (ok && port > 0 && port < 65536) r.server.port = port;
        r.server.name = readText(s, "database/name", r.server.name);
        r.server.user = readText(s, "database/user", r.server.user);
        r.server.password = readText(s, "database/password", QString());
        r.server.sslmode = readText(s, "database/sslmode", r.server.sslmode);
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
