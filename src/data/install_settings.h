#pragma once
// Settings of the installation, kept apart from the INI file of the input method:
// the database password, the super user's initial password at creation, the exit-copy folder
// and the password-hash cost. They live in "<executable>.conf" in the data folder (see dataDir) and are never logged.
#include <QString>

namespace qv {

// Where the shop's data lives when several computers share it: a PostgreSQL server.
struct ServerSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString name = QStringLiteral("quorvia");  // the database on the server
    QString user = QStringLiteral("quorvia");
    QString password;                           // never logged or shown
    QString sslmode = QStringLiteral("prefer"); // libpq's sslmode: disable, prefer, require, verify-ca, verify-full
    // "服务器 host:port 数据库 name", for the login window and the about window (no password).
    QString describe() const;
};

enum class Backend { File, Server };

struct InstallSettings {
    // [database] backend: "file" (the default) or "postgresql".
    Backend backend = Backend::File;
    ServerSettings server;
    // [database] password: the file's key with the file, the server user's password with a server.
    QString databasePassword = QStringLiteral("qe37nd52vakp");
    // [database] file_password: the key of member.zmd when the server is in use (copying a shop's
    // file onto the server, or the server into a new file); the file's default key when not set.
    QString filePassword = QStringLiteral("qe37nd52vakp");
    QString initialSuperPassword = QStringLiteral("9627");
    QString exitCopyFolder;  // empty: the platform default
    QString hashCost = QStringLiteral("interactive");  // "interactive" or "minimum"
    // What in [database] could not be used (an unknown backend, a port that is no port), for the
    // start-up message; empty when the section is sound. Such settings never fall back to the file:
    // a till that meant the server must not sell into a file of its own.
    QString problem;

    // Reads the settings file; values missing from it keep their defaults. A file that holds a
    // database password and that others may read is made owner-only on the way.

    static InstallSettings load(const QString& path);
    static QString defaultPath();
    QString effectiveExitCopyFolder() const;
};

// The settings in force for this run (loaded at start-up; tests may replace them).
InstallSettings& installSettings();

// Database file in the data folder: data/member.zmd.
QString databasePath();

} // namespace qv
