#pragma once
// Settings of the installation, kept apart from the INI file of the input method:
// the database password, the super user's initial password at creation, the exit-copy folder
// and the password-hash cost. They live in "<executable>.conf" in the data folder (see dataDir) and are never logged.
#include <QString>

namespace qv {

struct InstallSettings {
    QString databasePassword = QStringLiteral("qe37nd52vakp");
    QString initialSuperPassword = QStringLiteral("9627");
    QString exitCopyFolder;  // empty: the platform default
    QString hashCost = QStringLiteral("interactive");  // "interactive" or "minimum"

    // Reads the settings file; values missing from it keep their defaults.
    static InstallSettings load(const QString& path);
    static QString defaultPath();
    QString effectiveExitCopyFolder() const;
};

// The settings in force for this run (loaded at start-up; tests may replace them).
InstallSettings& installSettings();

// Database file in the data folder: data/member.zmd.
QString databasePath();

} // namespace qv
