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

InstallSettings& installSettings()
{
    static InstallSettings s;
    return s;
}

QString databasePath() { return dataDir() + QStringLiteral("data/member.zmd"); }

} // namespace qv
