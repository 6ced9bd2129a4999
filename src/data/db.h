#pragma once
// The one connection to the database: the encrypted file over the SQLCipher C API, or a
// PostgreSQL server over libpq (db_server.cpp). Callers never see which.
#include <QString>
#include <QVariant>
#include <QVector>
#include <QHash>
#include <QStringList>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

struct ServerSettings;
class ServerEngine;
class ServerResult;

// A database error carrying the provider's own text, shown as is in the error box. busy() is set
// when another connection held the data longer than the busy timeout: the text then starts with a
// reason line for the cashier, and nothing of the action was written.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text, bool busy = false)
        : std::runtime_error(text.toStdString()), m_text(text), m_busy(busy) {}
    const QString& text() const { return m_text; }
    bool busy() const { return m_busy; }
private:
    QString m_text;
    bool m_busy = false;
};

// The line put before the provider's text when another till holds the data too long.
extern const char* const kBusyReason;

// How long a statement waits for another connection's lock before it gives up.
constexpr int kBusyTimeoutMs = 5000;

// How a column is stored and shown, from its declared type in the schema.
enum class ColumnKind { Text, Integer, Number, Money, Date, DateTime, YesNo, Other };
ColumnKind columnKindOf(const QString& declType);

// Binds a value the way every column of its kind is stored: text as UTF-8, yes/no as 0/1,
// dates and date-times as "yyyy-MM-dd HH:mm:ss".
QVariant toStorage(const QVariant& v);

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens and keys the file, then reads from it so that a wrong key fails here and not later.
    // Throws DbError with the provider's text. createIfMissing=false refuses a missing file.
    // readOnly: the connection never writes the file (a check that runs beside the program's own).
    void open(const QString& path, const QString& key, bool createIfMissing = false, bool readOnly = false);
    // Connects to the PostgreSQL server's database with these settings (libpq). Throws DbError with
    // the server's own text when it cannot be reached or refuses the login.
    void openServer(const ServerSettings& server);
    // True while connected to a server rather than a file.
    bool isServer() const;
    // Which database is in use, for the cashier: the file's path, or ServerSettings::describe().
    QString describe() const;
    void close();
    bool isOpen() const { return m_db != nullptr || m_server != nullptr; }
    const QString& path() const { return m_path; }
    const QString& key() const { return m_key; }

    // Runs one or more statements without parameters (schema, pragmas).
    void execScript(const QString& sql);
    // Runs one statement with named parameters (":name" → value); returns the rows changed.
    int exec(const QString& sql, const QVector<QPair<QString, QVariant>>& params = {});
    // Runs one statement once per row, prepared once: a row's values bind to the statement's
    // parameters in the order they first appear in its text. Returns the rows changed in all.
    int execRows(const QString& sql, const QVector<QVector<QVariant>>& rows);
    // Runs a select and returns its column names and rows. origins gives, per column, the table and
    // column it is read from (both empty for a computed column).
    void query(const QString& sql, const QVector<QPair<QString, QVariant>>& params,
               QStringList* columns, QVector<QVector<QVariant>>* rows, QVector<ColumnKind>* kinds = nullptr,
               QVector<QPair<QString, QString>>* origins = nullptr);
    qint64 lastInsertId() const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVector<QPair<QString, QVariant>>& params = {});

    // Nested calls join the outer transaction; only the outermost commits. A commit that fails
    // (another till still reading when the busy timeout runs out, a full disk) rolls the whole
    // transaction back before it throws, so the connection is free for the next action. A
    // transaction that SQLite ended on its own (it rolls back on some I/O errors) is never
    // continued in autocommit: the next statement of it throws.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Waiting time for other connections' locks (kBusyTimeoutMs after open; tests shorten it).
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Changes whenever the file's contents may have changed: any write through this connection, a
    // commit by another connection, or the file opened again. Equal stamps: nothing changed.
    QString changeStamp();

    // Column names of a table in table order (cached; used by write-through row sets).
    QStringList tableColumns(const QString& table);

    // Catalogue questions, answered by either engine. Tables of the database itself (not this
    // connection's temporary ones) in creation order; a table's stored columns in order; the
    // declared type (TEXT, REAL, …) of each column of the table a statement would read (the
    // connection's own table first); the names of the indexes.
    QStringList tableNames();
    QStringList storedColumns(const QString& table);
    QHash<QString, QString> declaredTypes(const QString& table);
    QStringList indexNames();
    QStringList triggerNames();
    // Whether the engine would sort the statement's rows itself rather than read them in the
    // order of an index. A server's answers are kept until a statement may change the schema.
    bool planSorts(const QString& sql, const QVector<QPair<QString, QVariant>>& params);
    // On a server: makes the domains and the change stamp the schema relies on (nothing on a file).
    void createServerSupport();

    // The file's connection (null on a server).
    sqlite3* handle() const { return m_db; }
    // Asks the statement running on this connection (on another thread) to stop with an error,
    // after which its transaction rolls back as after any failure. Nothing when none is running.
    void interrupt();

private:
    friend class Cursor;
    sqlite3_stmt* prepare(const QString& sql, const QVector<QPair<QString, QVariant>>& params);
    void bind(sqlite3_stmt* st, const QVector<QPair<QString, QVariant>>& params);
    [[noreturn]] void fail(const QString& context = {});
    [[noreturn]] void failWith(int rc, const QString& text);
    // Before a statement runs: refuses to go on with a transaction SQLite has already ended, and
    // ends a transaction that nobody owns any more so that nothing is written into it.
    void checkTransactionState();
    void endTransaction();

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_key;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    quint64 m_generation = 0;  // one more at each open
    QHash<QString, QStringList> m_tableColumns;
    QHash<QString, bool> m_planSorts;  // a server's answers, by statement and values
    std::unique_ptr<ServerEngine> m_server;
    QString m_serverDescription;
};

// Scope guard for one business action: commits on commit(), rolls back when left otherwise.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commit(); m_done = true; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    Database& m_db;
    bool m_done = false;
};

using Params = QVector<QPair<QString, QVariant>>;

// One select stepped row by row, for readers that keep their own compact form of the rows.
class Cursor {
public:
    Cursor(Database& db, const QString& sql, const Params& params = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Steps to the next row; false at the end. Throws DbError with the provider's text.
    bool next();
    int columnCount() const;
    QString columnName(int c) const;
    ColumnKind columnKind(int c) const;
    // The table and column a result column is read from (empty for a computed column).
    QPair<QString, QString> origin(int c) const;

    QVariant value(int c) const;
    qint64 int64(int c) const;
    bool isNull(int c) const;
    // Appends the column's text as the grid would show it (the value's text) to out.
    void appendText(int c, QString* out) const;

private:
    Database& m_db;
    sqlite3_stmt* m_st = nullptr;
    std::unique_ptr<ServerResult> m_srv;
};

} // namespace qv
