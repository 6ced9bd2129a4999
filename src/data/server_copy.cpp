/*
 * Copies a whole shop database between a SQLite file and a PostgreSQL server, in either direction,
 * using the text form of PostgreSQL's COPY. ServerLink owns one libpq connection; both copy
 * functions pair it with a Database, walk the tables of shopTables(), stream the rows, carry the
 * number counters over and compare row counts. The rows are written in a transaction that commits
 * only when the counts agree, and a DbError becomes a failed CopyOutcome. copyFileToServer writes
 * only into a server database without rows, copyServerToFile only to a file name not yet taken.
 */
#include "data/server_copy.h"

#include "data/db.h"
#include "data/private_files.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace qv {

// ---------------------------------------------------------------------------------------------
// The connection of its own

struct ServerLink::Conn {
    PGconn* pg = nullptr;
    // libpq hands out an object for a failed connection too, and it must be finished as well. When
    // ServerLink's constructor throws, m_c is already built, so this destructor still runs.
    ~Conn() { if (pg) PQfinish(pg); }
};

namespace {
QString pgText(const PGconn* pg) { return QString::fromUtf8(PQerrorMessage(pg)).trimmed(); }

// Takes the result's own message first. A null result (out of memory, lost connection) has none,
// so the connection's message is used, and a fixed text if that is empty too: a DbError made from
// this has words in it.
QString resultText(const PGresult* r, const PGconn* pg)
{
    const char* t = r ? PQresultErrorMessage(r) : nullptr;
    const QString s = t && *t ? QString::fromUtf8(t).trimmed() : pgText(pg);
    return s.isEmpty() ? QStringLiteral("服务器没有给出原因") : s;
}

// Sole owner of a PGresult, which may be null. Copying is forbidden because two owners would clear
// the same result twice.
struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* p) : r(p) {}
    ~Result() { if (r) PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

// Notices (a vacuum that skips a table of another user, "does not exist, skipping") are no news.
void quietNotice(void*, const char*) {}

// Makes a PostgreSQL identifier of any name: a"b becomes "a""b". The quotes also keep capital
// letters, which the server would otherwise fold to lower case.
QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
} // namespace

// An empty database name means the one in the settings; another name lets a caller reach a
// different database with the same login. Throws DbError when no connection comes about, so an
// existing ServerLink started out connected.
ServerLink::ServerLink(const ServerSettings& s, const QString& database) : m_c(std::make_unique<Conn>())
{
    // libpq receives bare pointers, so these byte arrays have names and live until the connection
    // attempt is over.
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port),
                     db = (database.isEmpty() ? s.name : database).toUtf8(), user = s.user.toUtf8(),
                     pw = s.password.toUtf8(), ssl = s.sslmode.toUtf8();
    // keys and values are parallel and both end with nullptr: a new option needs its entry at the
    // same place in each. The connection attempt is limited to 10 seconds per host address.
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "connect_timeout",
                          "application_name", "client_encoding", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(), user.constData(), pw.constData(),
                            ssl.isEmpty() ? "prefer" : ssl.constData(), "10", "quorvia", "UTF8", nullptr};
    // The 0 makes libpq take dbname as a plain name, even if it looks like a connection string
    // with its own host or options.
    m_c->pg = PQconnectdbParams(keys, values, 0);
    // Null comes back only when libpq could not allocate the object; a refused login gives an
    // object whose status is not CONNECTION_OK.
    if (!m_c->pg || PQstatus(m_c->pg) != CONNECTION_OK) {
        const QString why = m_c->pg ? pgText(m_c->pg) : QStringLiteral("内存不足");
        throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2（数据库 %3）：%4")
                          .arg(s.host).arg(s.port).arg(QString::fromUtf8(db), why));
    }
    PQsetNoticeProcessor(m_c->pg, quietNotice, nullptr);
    // Doubles are sent and read in their shortest exact form; text compares byte for byte.
    exec(QStringLiteral("set extra_float_digits = 3; set client_min_messages = warning"));
}

ServerLink::~ServerLink() = default;

// Runs SQL without parameters. PQexec takes several statements separated by semicolons, which the
// constructor relies on, and reports the last one run. Rows of a query are accepted and dropped; a
// null result counts as a fatal error and throws.
void ServerLink::exec(const QString& sql)
{
    Result r(PQexec(m_c->pg, sql.toUtf8().constData()));
    const auto st = PQresultStatus(r.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw DbError(resultText(r.r, m_c->pg));
}

// Runs one statement with its parameters $1, $2 and so on sent as text, whose types the server
// infers from the SQL. A null QString goes out as NULL and NULL comes back as a null QString. A
// statement that returns no rows gives an empty vector.
QVector<QStringList> ServerLink::rows(const QString& sql, const QStringList& params)
{
    QVector<QByteArray> bytes;
    QVector<const char*> values;
    // bytes keeps the UTF-8 texts alive while values points into them; both must last until
    // PQexecParams returns.
    for (const QString& p : params) bytes << p.toUtf8();
    for (int i = 0; i < params.size(); ++i) values << (params.at(i).isNull() ? nullptr : bytes.at(i).constData());
    Result r(PQexecParams(m_c->pg, sql.toUtf8().constData(), int(values.size()), nullptr, values.constData(), nullptr,
                          nullptr, 0));
    const auto st = PQresultStatus(r.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw DbError(resultText(r.r, m_c->pg));
    QVector<QStringList> out;
    const int n = PQntuples(r.r), cols = PQnfields(r.r);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << (PQgetisnull(r.r, i, c) ? QString() : QString::fromUtf8(PQgetvalue(r.r, i, c), PQgetlength(r.r, i, c)));
        out << row;
    }
    return out;
}

// First field of the first row. No row and NULL both give a null QString, so a toLongLong() on the
// result yields 0 in either case.
QString ServerLink::value(const QString& sql, const QStringList& params)
{
    const QVector<QStringList> r = rows(sql, params);
    return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
}

// Streams data into a "copy ... from stdin". next fills the chunk and returns false when nothing
// follows; what it put into that last chunk is still sent. Chunks need not end at a row's end. An
// exception from next aborts the copy and is passed on.
void ServerLink::copyIn(const QString& copySql, const std::function<bool(QByteArray* chunk)>& next)
{
    {
        Result r(PQexec(m_c->pg, copySql.toUtf8().constData()));
        if (PQresultStatus(r.r) != PGRES_COPY_IN) throw DbError(resultText(r.r, m_c->pg));
    }
    // Ends the copy: null completes it, a text makes the server reject it. The results must be
    // read until null before the connection accepts another command. Errors in the rows, such as a
    // duplicate key, show up here, and the first one is kept.
    auto finish = [this](const char* abortText) {
        if (PQputCopyEnd(m_c->pg, abortText) != 1) throw DbError(pgText(m_c->pg));
        QString failure;
        while (PGresult* p = PQgetResult(m_c->pg)) {
            Result r(p);
            if (PQresultStatus(p) != PGRES_COMMAND_OK && failure.isEmpty()) failure = resultText(p, m_c->pg);
        }
        return failure;
    };
    QByteArray chunk;
    try {
        while (true) {
            chunk.clear();
            const bool more = next(&chunk);
            // Sent before more is looked at, otherwise the rows of the last chunk would be lost.
            if (!chunk.isEmpty() && PQputCopyData(m_c->pg, chunk.constData(), int(chunk.size())) != 1)
                throw DbError(pgText(m_c->pg));
            if (!more) break;
        }
    } catch (...) {
        // Without this the connection would stay in copy mode and the caller's rollback could not
        // run. The server's complaint about the abort is dropped, since the exception in flight is
        // the real reason.
        finish("aborted by the client");
        throw;
    }
    const QString failure = finish(nullptr);
    if (!failure.isEmpty()) throw DbError(failure);
}

// Hands each row of a "copy ... to stdout" to take, with its closing newline. The buffer belongs
// to libpq and is freed after the call, so take must not keep the pointer.
void ServerLink::copyOut(const QString& copySql, const std::function<void(const char* line, int size)>& take)
{
    {
        Result r(PQexec(m_c->pg, copySql.toUtf8().constData()));
        if (PQresultStatus(r.r) != PGRES_COPY_OUT) throw DbError(resultText(r.r, m_c->pg));
    }
    std::exception_ptr failed;
    while (true) {
        char* buf = nullptr;
        const int n = PQgetCopyData(m_c->pg, &buf, 0);
        // -1 is the end of the data and -2 an error. Whether the copy as a whole succeeded is
        // known only from the results read below.
        if (n < 0) break;
        if (!failed) {
            try {
                take(buf, n);
            } catch (...) {
                failed = std::current_exception();  // the rest is read and dropped: the connection stays usable
            }
        }
        PQfreemem(buf);
    }
    QString failure;
    while (PGresult* p = PQgetResult(m_c->pg)) {
        Result r(p);
        if (PQresultStatus(p) != PGRES_COMMAND_OK && failure.isEmpty()) failure = resultText(p, m_c->pg);
    }
    // The exception from take goes first, so the caller gets the original error with its own type
    // and text.
    if (failed) std::rethrow_exception(failed);
    if (!failure.isEmpty()) throw DbError(failure);
}

// ---------------------------------------------------------------------------------------------
// Shared pieces

QStringList shopTables()
{
    // Drops the work tables, which each connection holds as temporary tables of its own and which
    // therefore carry nothing to copy. The rest stays in creation order.
    QStringList tables = schemaTables();
    for (const QString& t : connectionTables()) tables.removeAll(t);
    return tables;
}

// Looks in every schema except the system's, not just the current one, so a row anywhere makes the
// database count as filled. The number goes into source; target stays 0. Each count reads the
// whole table.
QVector<TableCount> tablesWithRows(ServerLink& link)
{
    QVector<TableCount> found;
    // The names come back quoted and with their schema, ready to be put into the count below. The
    // backslash makes the underscore literal: pg_temp_1 is left out, while a schema called pgdata
    // is still searched.
    const auto tables = link.rows(QStringLiteral(
        "select quote_ident(table_schema) || '.' || quote_ident(table_name), table_name from information_schema.tables"
        " where table_type = 'BASE TABLE' and table_schema not in ('pg_catalog', 'information_schema')"
        " and table_schema not like 'pg\\_%' order by table_schema, table_name"));
    for (const QStringList& t : tables) {
        const qint64 n = link.value(QStringLiteral("select count(*) from ") + t.at(0)).toLongLong();
        if (n > 0) found << TableCount{t.at(1), n, 0};
    }
    return found;
}

static QStringList otherConnectionsNow(ServerLink& link, const QString& database);

// Asks every 100 ms until nobody else is connected or waitMs is used up, and returns the last
// answer. With 3000 it asks at most 31 times, with 0 once. The time the queries take is not
// counted.
QStringList otherConnections(ServerLink& link, const QString& database, int waitMs)
{
    QStringList out;
    for (int waited = 0;; waited += 100) {
        out = otherConnectionsNow(link, database);
        if (out.isEmpty() || waited >= waitMs) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

static QStringList otherConnectionsNow(ServerLink& link, const QString& database)
{
    QStringList out;
    // Leaves out this link's own session and the server's background processes. client_addr is
    // NULL for a connection over a local socket, which is then shown as this computer.
    const auto rows = link.rows(QStringLiteral("select coalesce(host(client_addr), '本机'), coalesce(application_name, '')"
                                               " from pg_stat_activity where datname = $1 and pid <> pg_backend_pid() and backend_type = 'client backend'"),
                                {database});
    for (const QStringList& r : rows) out << (r.at(1).isEmpty() ? r.at(0) : r.at(0) + QLatin1Char(' ') + r.at(1));
    return out;
}

namespace {

// A column as the server describes it. type decides how appendValue writes a value, and identity
// marks the columns whose counter must be moved on after the copy.
struct ServerColumn {
    QString name;
    QString type;     // information_schema's data_type
    bool identity = false;
    bool generated = false;  // computed by the server from other columns: never written
};

QVector<ServerColumn> serverColumns(ServerLink& link, const QString& table)
{
    QVector<ServerColumn> cols;
    const auto rows = link.rows(QStringLiteral("select column_name, data_type, is_identity, is_generated from information_schema.columns"
                                               " where table_schema = current_schema() and table_name = $1 order by ordinal_position"),
                                {table});
    for (const QStringList& r : rows) cols << ServerColumn{r.at(0), r.at(1), r.at(2) == QLatin1String("YES"), r.at(3) == QLatin1String("ALWAYS")};
    return cols;
}

// Plain names from the current schema, without quotes; they must pass through quoted() before they
// go into SQL.
QStringList serverTables(ServerLink& link)
{
    QStringList names;
    for (const QStringList& r : link.rows(QStringLiteral("select table_name from information_schema.tables"
                                                         " where table_schema = current_schema() and table_type = 'BASE TABLE'")))
        names << r.at(0);
    return names;
}

struct FileColumn {
    QString name;
    ColumnKind kind = ColumnKind::Other;
    bool rowKey = false;  // the INTEGER PRIMARY KEY: the row's own rowid
};

QVector<FileColumn> fileColumns(Database& db, const QString& table)
{
    QVector<FileColumn> cols;
    QVector<QVector<QVariant>> rows;
    // Of each row, field 1 is the name, 2 the declared type and 5 the place in the primary key.
    // The type must read exactly INTEGER, because SQLite makes only such a key an alias of the
    // rowid; INT PRIMARY KEY is an ordinary column. An unknown table gives an empty list.
    db.query(QStringLiteral("pragma main.table_info([%1])").arg(table), {}, nullptr, &rows);
    for (const auto& r : rows)
        cols << FileColumn{r.value(1).toString(), columnKindOf(r.value(2).toString()),
                           r.value(5).toInt() == 1 && r.value(2).toString().trimmed().toUpper() == QLatin1String("INTEGER")};
    return cols;
}

qint64 fileCount(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("select count(*) from main.[%1]").arg(table)).toLongLong();
}

// The file's AUTOINCREMENT high-water mark of a table (0 when it has none).
qint64 fileSequence(Database& db, const QString& table)
{
    // SQLite adds a table's row here only with its first counted insert, so a missing row is
    // normal and means 0.
    const QVariant v = db.scalar(QStringLiteral("select seq from main.sqlite_sequence where name=:t"), {{QStringLiteral("t"), table}});
    return v.isValid() ? v.toLongLong() : 0;
}

// One line per table with the target's count; the source's count is added only where the two
// differ.
QString countsText(const QVector<TableCount>& counts)
{
    QStringList lines;
    for (const TableCount& c : counts)
        lines << QStringLiteral("  %1：%2行").arg(c.table).arg(c.target) +
                     (c.source != c.target ? QStringLiteral("（来源%1行）").arg(c.source) : QString());
    return lines.join(QLatin1Char('\n'));
}


// ---- copy's text form

void appendEscaped(QByteArray* out, const char* s, int n)
{
    // Tab separates fields, newline ends a row and backslash starts an escape, so these must not
    // go out raw. A stored text \N becomes \\N and is not taken for NULL. Bytes of multi-byte
    // UTF-8 characters are never equal to any of these and pass unchanged.
    for (int i = 0; i < n; ++i) {
        const char ch = s[i];
        switch (ch) {
        case '\\': out->append("\\\\", 2); break;
        case '\n': out->append("\\n", 2); break;
        case '\r': out->append("\\r", 2); break;
        case '\t': out->append("\\t", 2); break;
        default: out->append(ch);
        }
    }
}

void appendDouble(QByteArray* out, double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back exactly
    out->append(buf, int(r.ptr - buf));
}

void appendInt(QByteArray* out, qint64 v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out->append(buf, int(r.ptr - buf));
}

// Compares with the long names information_schema gives, so a short form such as int8 would not
// match here.
bool isIntegerType(const QString& t)
{
    return t == QLatin1String("bigint") || t == QLatin1String("integer") || t == QLatin1String("smallint");
}

// One value of a file row in copy's text form, for a server column of type serverType.
void appendValue(QByteArray* out, sqlite3_stmt* st, int c, const QString& serverType)
{
    // SQLite keeps a type with each value, not with the column, so the form is chosen from the
    // value at hand and then fitted to the server's column.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL: out->append("\\N", 2); return;
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(st, c);
        // Any number but 0 counts as true, so 2 and -1 are both sent as t.
        if (serverType == QLatin1String("boolean")) out->append(v ? 't' : 'f');
        else appendInt(out, v);
        return;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, c);
        // A whole number kept as REAL in a column of whole numbers.
        if ((isIntegerType(serverType) || serverType == QLatin1String("boolean")) && std::isfinite(v) && v == std::trunc(v) &&
            std::fabs(v) < 9.0e18) {
            if (serverType == QLatin1String("boolean")) out->append(v != 0 ? 't' : 'f');
            else appendInt(out, qint64(v));
        } else {
            appendDouble(out, v);
        }
        return;
    }
    default: {
        // The text must be fetched before its length: sqlite3_column_text may convert the value,
        // and sqlite3_column_bytes then gives the size of the converted form.
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        appendEscaped(out, s, sqlite3_column_bytes(st, c));
        return;
    }
    }
}

// Reads one field of copy's text form, from p up to the tab or the end of line; returns its end.
const char* readField(const char* p, const char* end, QByteArray* out, bool* isNull)
{
    out->clear();
    *isNull = false;
    // \N is NULL only when it is the whole field. A text that consists of \N arrives as \\N, fails
    // this test and is unescaped below.
    if (end - p >= 2 && p[0] == '\\' && p[1] == 'N' && (end - p == 2 || p[2] == '\t' || p[2] == '\n')) {
        *isNull = true;
        return p + 2;
    }
    // A raw tab or newline can only be a separator, because the server escapes those inside a
    // value. The returned pointer stands on that separator, and stepping over it is left to the
    // caller.
    while (p < end && *p != '\t' && *p != '\n') {
        if (*p != '\\' || p + 1 >= end) {
            out->append(*p++);
            continue;
        }
        const char e = p[1];
        p += 2;
        switch (e) {
        case 'n': out->append('\n'); break;
        case 'r': out->append('\r'); break;
        case 't': out->append('\t'); break;
        case 'b': out->append('\b'); break;
        case 'f': out->append('\f'); break;
        case 'v': out->append('\v'); break;
        // Up to two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A.
        case 'x': {
            int v = 0, k = 0;
            while (k < 2 && p < end && std::isxdigit(static_cast<unsigned char>(*p))) {
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (std::tolower(*p) - 'a' + 10));
                ++p, ++k;
            }
            out->append(char(v));
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int v = e - '0', k = 1;
                while (k < 3 && p < end && *p >= '0' && *p <= '7') v = v * 8 + (*p++ - '0'), ++k;
                out->append(char(v));
            } else {
                out->append(e);
            }
        }
    }
    return p;
}

// Binds one field read from the server to the file's column, in the column's storage form.
void bindField(sqlite3_stmt* st, int i, const QByteArray& v, bool isNull, ColumnKind kind)
{
    // i counts from 1, as SQLite numbers its parameters.
    if (isNull) {
        sqlite3_bind_null(st, i);
        return;
    }
    const char* b = v.constData();
    const char* e = b + v.size();
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::YesNo: {
        // The server writes booleans as t and f; the file keeps them as 1 and 0.
        if (v == "t" || v == "true") { sqlite3_bind_int64(st, i, 1); return; }
        if (v == "f" || v == "false") { sqlite3_bind_int64(st, i, 0); return; }
        qint64 n = 0;
        const auto r = std::from_chars(b, e, n);
        // The number must use up the whole field. A value such as 12a stops early, leaves the
        // switch and is kept as text instead of being cut to 12.
        if (r.ec == std::errc() && r.ptr == e) { sqlite3_bind_int64(st, i, n); return; }
        break;
    }
    case ColumnKind::Number:
    case ColumnKind::Money: {
        double d = 0;
        const auto r = std::from_chars(b, e, d);
        if (r.ec == std::errc() && r.ptr == e) { sqlite3_bind_double(st, i, d); return; }
        // SQLite stores a bound NaN as NULL, whereas the infinities stay REAL values.
        if (v == "NaN") { sqlite3_bind_double(st, i, std::nan("")); return; }
        if (v == "Infinity" || v == "-Infinity") { sqlite3_bind_double(st, i, v.startsWith('-') ? -HUGE_VAL : HUGE_VAL); return; }
        break;
    }
    default: break;
    }
    // Text, and whatever does not read as the column's kind, is kept as text (as SQLite would).
    sqlite3_bind_text(st, i, b, int(v.size()), SQLITE_TRANSIENT);
}

// Removes every file of a half-made database file.
void removeDatabaseFile(const QString& path)
{
    // The side files must go too: SQLite would take a leftover journal or write-ahead log for that
    // of a new file with the same name. Files that do not exist are passed over.
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// Reads the message of the latest call on this handle, so it must be called before anything else
// uses the handle.
[[noreturn]] void sqliteFail(sqlite3* db, const QString& what)
{
    throw DbError(what + QStringLiteral("：") + QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// File → server

CopyOutcome copyFileToServer(const QString& file, const QString& key, const ServerSettings& settings, const CopyProgress& progress)
{
    const QString target = settings.describe();
    auto failure = [&](const QString& why, bool serverUnchanged = true) {
        return CopyOutcome{false,
                           QStringLiteral("复制到服务器失败！\n数据文件：%1\n服务器：%2\n原因：%3%4")
                               .arg(QDir::toNativeSeparators(file), target, why,
                                    serverUnchanged ? QStringLiteral("\n服务器上的数据库没有改变。") : QString()),
                           {}};
    };

    Database src;
    try {
        src.open(file, key, false, true);
        checkOurDatabase(src);
    } catch (const DbError& e) {
        return failure(QStringLiteral("数据文件无法打开：") + e.text());
    }

    // Held by pointer so that the connection can be closed early, before a failed copy drops its
    // tables again.
    std::unique_ptr<ServerLink> link;
    try {
        link = std::make_unique<ServerLink>(settings);
    } catch (const DbError& e) {
        return failure(e.text());
    }

    // Only a database with no rows at all is written into: nothing of another shop, or of a copy
    // made before, is ever mixed with the file's rows.
    QSet<QString> before;
    try {
        const QVector<TableCount> filled = tablesWithRows(*link);
        if (!filled.isEmpty()) {
            QStringList shown;
            // Names at most three tables; with five filled ones the message shows three and then
            // "等".
            for (int i = 0; i < filled.size() && i < 3; ++i)
                shown << QStringLiteral("“%1”有%2行").arg(filled.at(i).table).arg(filled.at(i).source);
            return failure(QStringLiteral("服务器上的数据库不是空的（数据表%1%2）。只能复制到没有任何数据的数据库："
                                          "请新建一个空的数据库，或先清空这个数据库")
                               .arg(shown.join(QStringLiteral("、")), filled.size() > 3 ? QStringLiteral("等") : QString()));
        }
        // Remembers what was there before the copy. This set decides between creating and
        // upgrading the schema, and it keeps dropMade away from tables the copy did not make.
        for (const QString& t : serverTables(*link)) before.insert(t);
        // A till connected meanwhile would start on the tables the copy makes and write beside the
        // file's rows: the copy waits until nobody else uses the database.
        const QStringList others = otherConnections(*link, settings.name, 3000);
        if (!others.isEmpty())
            return failure(QStringLiteral("其他收银台（或另一个本程序）正在使用服务器上的这个数据库（%1），请先退出它们再复制")
                               .arg(others.join(QStringLiteral("、"))));
    } catch (const DbError& e) {
        return failure(e.text());
    }

    // The schema is made through the program's own connection, the fixed rows it brings removed again.
    const QStringList tables = shopTables();
    bool schemaMade = false;
    try {
        Database server;
        server.openServer(settings);
        Transaction tx(server);
        // This one table stands for the whole schema: without it everything is created, with it
        // the existing tables are only brought up to date.
        if (!before.contains(QStringLiteral("会员信息"))) {
            createSchema(server, installSettings().initialSuperPassword);
            schemaMade = true;
        } else {
            upgradeSchema(server);
        }
        // The rows createSchema has just put in would collide with, or add to, the same rows
        // coming from the file.
        for (const QString& t : tables) server.exec(QStringLiteral("delete from [%1]").arg(t));
        tx.commit();
    } catch (const DbError& e) {
        return failure(QStringLiteral("无法在服务器上建立数据表：") + e.text());
    }

    // Tables the copy made are dropped again when the copy fails: the server is as it was.
    auto dropMade = [&] {
        // Runs over a fresh connection, since the copy's own is closed by then. Tables of an
        // already existing schema are left alone, and an error here is swallowed so that the
        // reason for the failed copy is the one reported.
        if (!schemaMade) return;
        try {
            ServerLink cleanup(settings);
            for (const QString& t : serverTables(cleanup))
                if (!before.contains(t)) cleanup.exec(QStringLiteral("drop table if exists ") + quoted(t) + QStringLiteral(" cascade"));
        } catch (const DbError&) {
        }
    };

    QVector<TableCount> counts;
    try {
        // One committed state of the file for every table (a read transaction: the file is read-only here).
        sqlite3* fdb = src.handle();
        if (sqlite3_exec(fdb, "begin", nullptr, nullptr, nullptr) != SQLITE_OK) sqliteFail(fdb, QStringLiteral("读取数据文件"));
        // One server transaction spans all tables, including the dropping of indexes, so a
        // rollback brings back the indexes and removes the rows. Sequence values set below are not
        // undone by a rollback.
        link->exec(QStringLiteral("begin"));
        for (const QString& table : tables) {
            const QVector<FileColumn> fcols = fileColumns(src, table);
            const QVector<ServerColumn> scols = serverColumns(*link, table);
            if (scols.isEmpty()) throw DbError(QStringLiteral("服务器上没有数据表“%1”").arg(table));
            // A table the file's build did not have yet counts as empty: nothing is copied, but
            // its counters are still set.
            const qint64 total = fcols.isEmpty() ? 0 : fileCount(src, table);
            if (progress) progress(table, 0, total);

            // The server's columns in its order, each read from the file's column of that name; the
            // hidden row key from the file's rowid, so that the lists keep their order.
            QStringList select, into;
            // select, into and types grow together: field c of the SQLite row goes to column c of
            // the copy and is written for types[c]. Skipping a column must skip it in all three.
            QVector<QString> types;
            QSet<QString> have;
            for (const FileColumn& f : fcols) have.insert(f.name);
            for (const ServerColumn& s : scols) {
                if (s.generated) continue;
                if (s.name == QLatin1String("rowid")) select << QStringLiteral("rowid");
                else if (have.contains(s.name)) select << QStringLiteral("[%1]").arg(s.name);
                else continue;  // a column the file's older build did not have: its default
                into << quoted(s.name);
                types << s.type;
            }
            // The lookup indexes are made again once the rows are in: one sort each instead of an
            // index update per row (the keys' own constraints stay and check every row).
            const QVector<QStringList> indexes =
                total > 0 ? link->rows(QStringLiteral("select quote_ident(indexname), indexdef from pg_indexes"
                                                      " where schemaname = current_schema() and tablename = $1 and indexname not in"
                                                      " (select conname from pg_constraint where conrelid = to_regclass($2))"),
                                       {table, quoted(table)})
                          : QVector<QStringList>{};
            // The full CREATE INDEX statement was read along with the name and is run unchanged
            // after the rows are in.
            for (const QStringList& ix : indexes) link->exec(QStringLiteral("drop index ") + ix.at(0));
            if (total > 0) {
                sqlite3_stmt* st = nullptr;
                const QByteArray sql =
                    QStringLiteral("select %1 from main.[%2] order by rowid").arg(select.join(QLatin1Char(',')), table).toUtf8();
                if (sqlite3_prepare_v2(fdb, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
                    sqliteFail(fdb, QStringLiteral("读取数据表“%1”").arg(table));
                // Finalizes the statement also when the copy throws; an unfinished one would keep
                // the file's read open.
                std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
                const int ncols = int(types.size());
                qint64 done = 0;
                // The callback packs rows into chunks of about 1 MiB, the last row going past the
                // limit if need be. When the rows run out it returns false and the partly filled
                // chunk is still sent. A read error throws, upon which copyIn aborts the copy.
                link->copyIn(QStringLiteral("copy %1 (%2) from stdin").arg(quoted(table), into.join(QLatin1Char(','))),
                             [&](QByteArray* chunk) {
                                 chunk->reserve(1 << 20);
                                 while (chunk->size() < (1 << 20)) {
                                     const int rc = sqlite3_step(st);
                                     if (rc == SQLITE_DONE) return false;
                                     if (rc != SQLITE_ROW) sqliteFail(fdb, QStringLiteral("读取数据表“%1”").arg(table));
                                     for (int c = 0; c < ncols; ++c) {
                                         if (c) chunk->append('\t');
                                         appendValue(chunk, st, c, types.at(c));
                                     }
                                     chunk->append('\n');
                                     if (++done % 20000 == 0 && progress) progress(table, done, total);
                                 }
                                 return true;
                             });
            }
            for (const QStringList& ix : indexes) link->exec(ix.at(1));
            // Counted by the server itself inside the transaction, not taken from the rows sent,
            // so the comparison at the end checks what really arrived.
            const qint64 written = link->value(QStringLiteral("select count(*) from ") + quoted(table)).toLongLong();
            counts << TableCount{table, total, written};
            if (progress) progress(table, written, total);

            // Counters and the hidden row key go on past the highest key (and past the file's own
            // high-water mark, so that a deleted number is never given again).
            for (const ServerColumn& s : scols) {
                if (!s.identity) continue;
                // With a highest key of 120 and a file mark of 135 the floor is 135 and the next
                // number 136. The file's mark belongs to its own counter column, so the hidden
                // rowid uses the highest key alone.
                qint64 floor = link->value(QStringLiteral("select coalesce(max(%1), 0) from %2").arg(quoted(s.name), quoted(table))).toLongLong();
                if (s.name != QLatin1String("rowid")) floor = std::max(floor, fileSequence(src, table));
                // A sequence with the usual minimum of 1 cannot be set to 0, so an empty table
                // without a mark gets 1 with "not yet used", and its first number is 1. With true
                // the given value counts as used.
                link->rows(floor > 0 ? QStringLiteral("select setval(pg_get_serial_sequence($1, $2), $3::bigint, true)")
                                     : QStringLiteral("select setval(pg_get_serial_sequence($1, $2), 1, false)"),
                           floor > 0 ? QStringList{quoted(table), s.name, QString::number(floor)} : QStringList{quoted(table), s.name});
            }
        }
        QStringList differing;
        for (const TableCount& c : counts)
            if (c.source != c.target) differing << QStringLiteral("“%1”（文件%2行，服务器%3行）").arg(c.table).arg(c.source).arg(c.target);
        if (!differing.isEmpty()) throw DbError(QStringLiteral("复制后行数不一致：") + differing.join(QStringLiteral("、")));
        // Reached only with equal counts for every table. The file's transaction merely read, so
        // it is ended with a rollback.
        link->exec(QStringLiteral("commit"));
        sqlite3_exec(fdb, "rollback", nullptr, nullptr, nullptr);
    } catch (const DbError& e) {
        // The rollback may fail on a lost connection, which changes nothing about the outcome. The
        // link is closed before dropMade, because a transaction still open there would hold locks
        // that the other connection's DROP TABLE waits for.
        try { link->exec(QStringLiteral("rollback")); } catch (const DbError&) {}
        link.reset();
        src.close();
        dropMade();
        return failure(e.text());
    }
    // Fresh statistics for the planner: the tables were empty a moment ago.
    try { link->exec(QStringLiteral("analyze")); } catch (const DbError&) {}

    qint64 rows = 0;
    for (const TableCount& c : counts) rows += c.target;
    return {true,
            QStringLiteral("已把数据文件复制到服务器。\n数据文件：%1\n服务器：%2\n共%3张数据表、%4行，逐表核对行数一致：\n%5")
                .arg(QDir::toNativeSeparators(file), target)
                .arg(counts.size())
                .arg(rows)
                .arg(countsText(counts)),
            counts};
}

// ---------------------------------------------------------------------------------------------
// Server → file

CopyOutcome copyServerToFile(const ServerSettings& settings, const QString& file, const QString& key, const CopyProgress& progress)
{
    const QString source = settings.describe();
    auto failure = [&](const QString& why) {
        return CopyOutcome{false,
                           QStringLiteral("复制到数据文件失败！\n服务器：%1\n数据文件：%2\n原因：%3")
                               .arg(source, QDir::toNativeSeparators(file), why),
                           {}};
    };
    const QFileInfo info(file);
    if (file.trimmed().isEmpty()) return failure(QStringLiteral("没有给出数据文件的名称"));
    // exists() follows links and is false for one whose target is gone, so a link is asked for
    // separately.
    if (info.exists() || info.isSymLink()) return failure(QStringLiteral("这个文件已经存在，复制只写入新文件：请换一个文件名"));
    if (!info.absoluteDir().exists()) return failure(QStringLiteral("文件夹不存在"));

    std::unique_ptr<ServerLink> link;
    try {
        link = std::make_unique<ServerLink>(settings);
        const QStringList present = serverTables(*link);
        // Without these two tables the database is refused before any file is made.
        if (!present.contains(QStringLiteral("会员信息")) || !present.contains(QStringLiteral("操作人员")))
            return failure(QStringLiteral("服务器上的数据库不是本系统的数据库（缺少数据表“会员信息”或“操作人员”）"));
    } catch (const DbError& e) {
        return failure(e.text());
    }

    // Built under another name in the same folder: the real name never shows a half-filled file,
    // and giving the name at the end stays within one file system.
    const QString part = info.absoluteFilePath() + QStringLiteral(".part");
    // Clears what an interrupted earlier copy may have left under this name.
    removeDatabaseFile(part);
    QVector<TableCount> counts;
    try {
        // Declared inside the try block, so it is destroyed before the handler deletes the
        // unfinished file.
        Database dst;
        dst.open(part, key, true);
        createSchema(dst, installSettings().initialSuperPassword);
        Transaction tx(dst);
        // Removes the fixed rows createSchema put in, since the server's own take their place. The
        // main. prefix matters: SQLite looks at a connection's temporary tables first when a name
        // is given without it.
        for (const QString& t : schemaTables()) dst.exec(QStringLiteral("delete from main.[%1]").arg(t));
        // Every table is read from one state of the server's database.
        link->exec(QStringLiteral("begin isolation level repeatable read read only"));
        // Read again inside the transaction, so the list of tables belongs to the same state as
        // the rows.
        const QStringList present = serverTables(*link);
        sqlite3* fdb = dst.handle();
        for (const QString& table : shopTables()) {
            // A table the server does not have stays empty in the file and enters the comparison
            // as 0 against 0.
            if (!present.contains(table)) {
                counts << TableCount{table, 0, 0};
                continue;
            }
            const QVector<FileColumn> fcols = fileColumns(dst, table);
            QSet<QString> onServer;
            for (const ServerColumn& s : serverColumns(*link, table)) onServer.insert(s.name);
            const qint64 total = link->value(QStringLiteral("select count(*) from ") + quoted(table)).toLongLong();
            if (progress) progress(table, 0, total);

            QStringList select, into, marks;
            QVector<ColumnKind> kinds;
            bool hasRowKey = false;
            // With an INTEGER PRIMARY KEY that column already is the rowid, so the server's hidden
            // rowid is taken over only for tables without one.
            for (const FileColumn& f : fcols) hasRowKey = hasRowKey || f.rowKey;
            // A table without a counter keeps the server's row order as its rowid.
            if (!hasRowKey && onServer.contains(QStringLiteral("rowid"))) {
                select << quoted(QStringLiteral("rowid"));
                into << QStringLiteral("rowid");
                kinds << ColumnKind::Integer;
            }
            for (const FileColumn& f : fcols) {
                // A column the server lacks is left out of the insert and gets the default of the
                // new file's schema.
                if (!onServer.contains(f.name)) continue;
                select << quoted(f.name);
                into << QStringLiteral("[%1]").arg(f.name);
                kinds << f.kind;
            }
            for (int i = 0; i < into.size(); ++i) marks << QStringLiteral("?");
            if (total > 0) {
                sqlite3_stmt* st = nullptr;
                const QByteArray sql = QStringLiteral("insert into main.[%1] (%2) values (%3)")
                                           .arg(table, into.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                           .toUtf8();
                if (sqlite3_prepare_v2(fdb, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
                    sqliteFail(fdb, QStringLiteral("写入数据表“%1”").arg(table));
                std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
                // Without a hidden rowid the rows are ordered by the first selected column.
                const QString order = onServer.contains(QStringLiteral("rowid")) ? quoted(QStringLiteral("rowid")) : QStringLiteral("1");
                qint64 done = 0;
                QByteArray field;
                // The callback gets one row per call, binds its fields in the order of select and
                // inserts it. An error thrown here does not stop the reading: copyOut reads the
                // remaining rows, drops them and then rethrows.
                link->copyOut(QStringLiteral("copy (select %1 from %2 order by %3) to stdout")
                                  .arg(select.join(QLatin1Char(',')), quoted(table), order),
                              [&](const char* line, int size) {
                                  const char* p = line;
                                  const char* end = line + size;
                                  for (int c = 0; c < kinds.size(); ++c) {
                                      bool isNull = false;
                                      p = readField(p, end, &field, &isNull);
                                      bindField(st, c + 1, field, isNull, kinds.at(c));
                                      // readField stops on the tab, which is stepped over here;
                                      // after the last field p stands on the newline and stays
                                      // there.
                                      if (p < end && *p == '\t') ++p;
                                  }
                                  if (sqlite3_step(st) != SQLITE_DONE) sqliteFail(fdb, QStringLiteral("写入数据表“%1”").arg(table));
                                  // A reset keeps the old bindings, but the next row binds every
                                  // parameter anew, NULLs included, so no value carries over.
                                  sqlite3_reset(st);
                                  if (++done % 20000 == 0 && progress) progress(table, done, total);
                              });
            }
            const qint64 written = fileCount(dst, table);
            counts << TableCount{table, total, written};
            if (progress) progress(table, written, total);

            // The file's counter goes on where the server's would: past every number it gave.
            for (const ServerColumn& s : serverColumns(*link, table)) {
                // The hidden rowid has no counter in the file; only the visible counter column has
                // a mark to carry over.
                if (!s.identity || s.name == QLatin1String("rowid")) continue;
                // The sequence's name comes back with schema and quotes, ready to be put into the
                // next query; it is empty when the column has no sequence.
                const QString seq = link->value(QStringLiteral("select pg_get_serial_sequence($1, $2)"), {quoted(table), s.name});
                if (seq.isEmpty()) continue;
                const auto r = link->rows(QStringLiteral("select last_value, is_called from ") + seq);
                // is_called is f while last_value has not been given out yet. A fresh sequence
                // shows 1 and f: writing 1 as the mark would make the file start at 2.
                if (r.isEmpty() || r.first().at(1) != QLatin1String("t")) continue;
                const qint64 last = r.first().at(0).toLongLong();
                // The mark's row may already exist from the inserts, so it is added with 0 only
                // when missing and then only ever raised. If the highest key copied was 120 and
                // the server had given 135, the mark becomes 135 and the next number 136.
                dst.exec(QStringLiteral("insert into main.sqlite_sequence (name, seq) select :t, 0 where not exists "
                                        "(select 1 from main.sqlite_sequence where name=:t)"),
                         {{QStringLiteral("t"), table}});
                dst.exec(QStringLiteral("update main.sqlite_sequence set seq=:s where name=:t and seq<:s"),
                         {{QStringLiteral("s"), last}, {QStringLiteral("t"), table}});
            }
        }
        // The transaction only read, so there is nothing to commit.
        link->exec(QStringLiteral("rollback"));
        QStringList differing;
        for (const TableCount& c : counts)
            if (c.source != c.target) differing << QStringLiteral("“%1”（服务器%2行，文件%3行）").arg(c.table).arg(c.source).arg(c.target);
        if (!differing.isEmpty()) throw DbError(QStringLiteral("复制后行数不一致：") + differing.join(QStringLiteral("、")));
        // Commit and close come before the check below and before the file gets its name, so that
        // both deal with a finished file.
        tx.commit();
        dst.close();
        // The finished file must open as one of our databases before it takes the name.
        Database check;
        check.open(part, key, false, true);
        checkOurDatabase(check);
        check.close();
    } catch (const DbError& e) {
        removeDatabaseFile(part);
        return failure(e.text());
    }
    // The name is taken only if nothing took it meanwhile: an existing file is never replaced.
    std::error_code ec;
    // Making a hard link fails when the name exists, so testing for the name and taking it are a
    // single step.
    std::filesystem::create_hard_link(fsPath(part), fsPath(info.absoluteFilePath()), ec);
    if (ec) {
        // Some file systems have no hard links; there the file is renamed instead. QFile::rename
        // also refuses a name that exists, and then the finished copy is deleted and the failure
        // reported.
        const bool taken = QFileInfo::exists(file);
        if (taken || !QFile::rename(part, file)) {
            removeDatabaseFile(part);
            return failure(taken ? QStringLiteral("这个文件已经存在，复制只写入新文件：请换一个文件名")
                                 : QStringLiteral("无法把数据文件命名为“%1”").arg(QDir::toNativeSeparators(file)));
        }
    } else {
        // Removes only the second name; the data stays under the final one.
        QFile::remove(part);
    }
    restrictToOwner(file);

    qint64 rows = 0;
    for (const TableCount& c : counts) rows += c.target;
    return {true,
            QStringLiteral("已把服务器上的数据复制到新的数据文件。\n服务器：%1\n数据文件：%2\n共%3张数据表、%4行，逐表核对行数一致：\n%5")
                .arg(source, QDir::toNativeSeparators(file))
                .arg(counts.size())
                .arg(rows)
                .arg(countsText(counts)),
            counts};
}

} // namespace qv
