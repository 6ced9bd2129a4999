#pragma once
// The PostgreSQL engine behind Database (private to src/data/): one libpq connection, statements
// translated from the file's dialect once per text and prepared once per connection.
#include "data/db.h"

#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef struct pg_cancel PGcancel;
typedef unsigned int Oid;

namespace qv {

struct ServerSettings;

// One statement as prepared on this connection.
struct ServerPrepared {
    QString name;               // the server's name of the prepared statement
    QString text;               // the translated text
    QStringList params;         // $n → parameter name
    QVector<Oid> paramTypes;    // as the server took them
    QVector<int> shown;         // result columns the caller sees (a rowid it did not ask for is hidden)
    QStringList columns;
    QVector<Oid> fieldTypes;    // of the shown columns
    QVector<ColumnKind> kinds;
    QVector<QPair<QString, QString>> origins;
    bool write = false;         // changes stored data (insert, update, delete, DDL)
    bool insert = false;        // returns the new rows' rowid
    QString target;             // the table written
    bool temp = false;          // writes only this connection's temporary tables
    bool namesRowid = false;
};

// The rows of one statement, read whole.
class ServerResult {
public:
    ServerResult(PGresult* res, const ServerPrepared* st) : m_res(res), m_st(st) {}
    ~ServerResult();
    ServerResult(const ServerResult&) = delete;
    ServerResult& operator=(const ServerResult&) = delete;
    bool next();
    int columnCount() const { return int(m_st->shown.size()); }
    const ServerPrepared& statement() const { return *m_st; }
    bool isNull(int c) const;
    QVariant value(int c) const;
    qint64 int64(int c) const;
    void appendText(int c, QString* out) const;
    int rows() const;

private:
    PGresult* m_res;
    const ServerPrepared* m_st;
    int m_row = -1;
};

class ServerEngine {
public:
    // Connects; throws DbError with the server's text.
    ServerEngine(const ServerSettings& settings, int busyTimeoutMs);
    ~ServerEngine();

    // Runs after a lost connection was made again (the connection's own tables are gone with it).
    void setOnReconnect(std::function<void()> fn) { m_onReconnect = std::move(fn); }

    std::unique_ptr<ServerResult> run(const QString& sql, const Params& params);
    std::unique_ptr<ServerResult> runValues(const QString& sql, const QVector<QVariant>& values);
    // Rows changed by the last write statement, and the rowid of the last row it inserted.
    int changes() const { return m_changes; }
    qint64 lastInsertId() const { return m_lastInsertId; }
    void execScript(const QString& sql);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    void setBusyTimeout(int ms);
    QString changeStamp(quint64 generation);
    void interrupt();

    // Catalogue questions.
    QStringList tableNames();
    QStringList tableColumns(const QString& table, bool storedOnly);
    QHash<QString, QString> declaredTypes(const QString& table);
    QStringList indexNames();
    QStringList triggerNames();
    bool planSorts(const QString& sql, const Params& params);
    // The domains, the change stamp and the like that the schema needs on the server.
    void createSupport();
    bool hasSupport();

    // The advisory lock every writing transaction takes (one till writes at a time).
    static constexpr long long kWriteLock = 0x51765752;  // "QvWR"

private:
    const ServerPrepared& prepare(const QString& sql, const QVector<QVariant>& values);
    std::unique_ptr<ServerResult> execute(const ServerPrepared& st, const QVector<QVariant>& values);
    // Runs a statement of our own (no translation, text parameters). Throws DbError.
    PGresult* raw(const QString& sql, const QStringList& values = {}, bool track = true);
    // The first column of every row of a catalogue question, as texts.
    QStringList firstColumn(const QString& sql, const QStringList& values = {});
    [[noreturn]] void fail(PGresult* res, const QString& context = {});
    void checkConnection();
    void checkTransactionState();
    void endTransaction();
    void applySettings();
    void describeColumns(ServerPrepared* st, PGresult* desc);
    struct TableInfo {
        QString name;
        QHash<int, QPair<QString, QString>> columns;  // attnum → name, declared type
    };
    const TableInfo& tableInfo(Oid table);

    PGconn* m_conn = nullptr;
    PGcancel* m_cancel = nullptr;
    QString m_where;  // host:port for messages
    int m_busyTimeoutMs;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_wrote = false;     // this transaction changed stored data
    bool m_lost = false;      // the connection broke: made again before the next statement
    int m_changes = 0;
    qint64 m_lastInsertId = 0;
    quint64 m_localWrites = 0;
    int m_nextName = 0;
    bool m_support = false;
    QHash<QString, ServerPrepared> m_prepared;
    QHash<Oid, TableInfo> m_tables;
    std::function<void()> m_onReconnect;
};

} // namespace qv
