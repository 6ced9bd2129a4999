#pragma once
// Moving a shop between its database file and a PostgreSQL server, both ways, and the few things
// the server's maintenance needs that go past the statements of the rules: a connection of its own
// for bulk copies, the catalogue, vacuum and whole databases.
#include "data/install_settings.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace qv {

// One connection of its own to a database of the server (libpq), for the steps that the statement
// interface has no words for. Every call throws DbError with the server's own text.
class ServerLink {
public:
    // database: another database of the same server than settings.name (empty: settings.name).
    explicit ServerLink(const ServerSettings& settings, const QString& database = {});
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // Runs statements without parameters.
    void exec(const QString& sql);
    // Runs one statement with $1, $2 … bound to params (as text); rows as text, a null as a null QString.
    QVector<QStringList> rows(const QString& sql, const QStringList& params = {});
    // First column of the first row (a null QString when there is none).
    QString value(const QString& sql, const QStringList& params = {});
    // Runs "copy … from stdin" and sends what next() gives until it returns false.
    void copyIn(const QString& copySql, const std::function<bool(QByteArray* chunk)>& next);
    // Runs "copy … to stdout" and hands every row (one line of copy's text form, with its newline) to take.
    void copyOut(const QString& copySql, const std::function<void(const char* line, int size)>& take);

private:
    struct Conn;
    std::unique_ptr<Conn> m_c;
};

// The tables a shop's data lives in: every table of the schema but each connection's work tables.
QStringList shopTables();

// Rows of one table in the source and in the target of a copy.
struct TableCount {
    QString table;
    qint64 source = 0;
    qint64 target = 0;
};

// How a copy ended. message: the Chinese summary (or the reason of the failure).
struct CopyOutcome {
    bool done = false;
    QString message;
    QVector<TableCount> counts;
};

// Called as the copy goes: the table being copied, rows of it done, its rows in all.
using CopyProgress = std::function<void(const QString& table, qint64 done, qint64 total)>;

// Copies the database file (opened read-only with key; never written) into the server's database
// of settings, which must hold no rows at all: the schema is made there, then every table and row
// (the file's row order kept as the hidden row key), the counters set past the highest key, and the
// rows counted table by table. The rows go in one transaction: a failure leaves no rows behind, and
// the tables made for the copy are dropped again.
CopyOutcome copyFileToServer(const QString& file, const QString& key, const ServerSettings& settings,
                             const CopyProgress& progress = {});

// Copies the server's database into a new database file keyed with key: refuses an existing
// target, writes a file beside it and gives it the target's name only when every table's rows are
// all there. The file is owner-only.
CopyOutcome copyServerToFile(const ServerSettings& settings, const QString& file, const QString& key,
                             const CopyProgress& progress = {});

// The tables of the server's database (schema public) that hold rows, with their row counts.
QVector<TableCount> tablesWithRows(ServerLink& link);

// The other connections to the database of settings (other tills, other programs), as
// "host application" texts for the message; the caller's own connections are not among them
// when they were closed first.
// A connection just closed may take a moment to leave the server's list: asked again for up to
// waitMs while any is left.
QStringList otherConnections(ServerLink& link, const QString& database, int waitMs = 0);

} // namespace qv
