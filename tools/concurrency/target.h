#pragma once
// Where a run of several tills works: a database file in a folder of the run, or a database of the
// run's own on a PostgreSQL server, made fresh for the run (the C collation, as scripts/server.sh
// makes the shop's) and dropped afterwards. Shared by the concurrency run and the throughput tool.
#include "data/install_settings.h"

#include <QString>
#include <optional>

class TOstrelDMForm;

namespace qv {
class Database;
}

namespace qv::conc {

struct Target {
    QString file;          // the database file; empty on a server
    QString confPath;      // the settings file with the [database] lines; empty for a file
    ServerSettings server; // its settings, with the run's own database as name
    bool isServer() const { return !confPath.isEmpty(); }
    // "file …" or the server and database, never the password.
    QString describe() const;
};

// The server a settings file names ([database] backend=postgresql, host, port, name, user,
// password, sslmode); nothing, with the reason in *why, when it names none.
std::optional<ServerSettings> readServerSettings(const QString& confPath, QString* why);

// The settings file named by the environment variable QV_TEST_SERVER, as the tests read it;
// empty, with the reason in *why, when it is not set.
QString testServerConf(QString* why);

// A database of its own on the server for one run: created empty at construction through the
// configured database, dropped at destruction (other connections to it ended) unless kept.
// Throws DbError with the server's text when it cannot be created.
class ServerScratch {
public:
    ServerScratch(const ServerSettings& admin, const QString& name, bool keep);
    ~ServerScratch();
    ServerScratch(const ServerScratch&) = delete;
    ServerScratch& operator=(const ServerScratch&) = delete;
    // The settings that reach the run's database.
    ServerSettings settings() const;

private:
    ServerSettings m_admin;
    QString m_name;
    bool m_keep;
};

// A name for a run's database: prefix, this process and a count, in lower case ASCII.
QString scratchName(const QString& prefix);

// Opens the target as the program does at start-up: the data module's own connection (schema and
// fixed rows made when the database is new). Throws DbError.
void openShop(TOstrelDMForm& dm, const Target& t, const QString& key, const QString& superPassword);

// A fresh shop in the target: the schema and its fixed rows, then the members, goods, count cards,
// gifts and employees of seedShop. A server database is opened as a till opens it, which gives an
// empty one the schema. Throws DbError.
void makeShop(const Target& t, const QString& key, const QString& superPassword);

// A plain connection to the target (the checks, the seeding). Throws DbError.
void openPlain(Database& db, const Target& t, const QString& key);

} // namespace qv::conc
