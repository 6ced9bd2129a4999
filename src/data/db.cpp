#include "data/db.h"
#include "data/db_server.h"
#include "data/install_settings.h"
#include "data/private_files.h"

#include <QHash>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <sqlite3.h>

#include "data/schema.h"

namespace qv {

const char* const kBusyReason = "其他收银台正在使用数据库，请稍后再试（本次操作没有写入任何数据）。";

namespace {
bool isBusyCode(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
} // namespace

QVariant toStorage(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? QVariant(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
    }
    default: return v;
    }
}

ColumnKind columnKindOf(const QString& declType)
{
    const QString t = declType.trimmed().toUpper();
    if (t.isEmpty()) return ColumnKind::Other;
    if (t == QLatin1String("TEXT") || t == QLatin1String("MEMO")) return ColumnKind::Text;
    if (t.startsWith(QLatin1String("INTEGER"))) return ColumnKind::Integer;
    if (t == QLatin1String("DOUBLE")) return ColumnKind::Number;
    if (t == QLatin1String("REAL")) return ColumnKind::Money;
    if (t == QLatin1String("DATE")) return ColumnKind::Date;
    if (t == QLatin1String("DATETIME")) return ColumnKind::DateTime;
    if (t == QLatin1String("BOOLEAN")) return ColumnKind::YesNo;
    return ColumnKind::Other;
}

qint64 Database::lastInsertId() const
{
    if (m_server) return m_server->lastInsertId();
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

Database::Database() = default;

Database::~Database() { close(); }

bool Database::isServer() const { return m_server != nullptr; }

QString Database::describe() const
{
    if (m_server) return m_serverDescription;
    return m_path;
}

bool Database::inTransaction() const { return m_server ? m_server->inTransaction() : m_depth > 0; }

void Database::openServer(const ServerSettings& server)
{
    close();
    m_server = std::make_unique<ServerEngine>(server, m_busyTimeoutMs);
    ++m_generation;
    m_path.clear();
    m_key.clear();
    m_serverDescription = server.describe();
    m_tableColumns.clear();
    m_planSorts.clear();
    // The work tables of this connection, as on the file; a database still without our schema
    // gets them when the schema is made (createSchema).
    m_server->setOnReconnect([this] {
        m_tableColumns.clear();
        m_planSorts.clear();
        if (m_server->hasSupport()) createConnectionTables(*this);
    });
    if (m_server->hasSupport()) createConnectionTables(*this);
}

void Database::createServerSupport()
{
    if (m_server) m_server->createSupport();
}

void Database::fail(const QString& context)
{
    if (!m_db) throw DbError(QStringLiteral("数据库未打开"));
    QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (!context.isEmpty()) text = context + QStringLiteral("：") + text;
    failWith(sqlite3_extended_errcode(m_db), text);
}

void Database::failWith(int rc, const QString& text)
{
    if (isBusyCode(rc)) throw DbError(QString::fromUtf8(kBusyReason) + QLatin1Char('\n') + text, true);
    throw DbError(text);
}

void Database::open(const QString& path, const QString& key, bool createIfMissing, bool readOnly)
{
    close();
    if (!createIfMissing && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("找不到数据库文件：") + path);
    // A new file is made owner-only before SQLite writes into it; its journals take its rights.
    if (createIfMissing) createOwnerOnlyFile(path);
    // Long steps run on a worker while the windows wait (their painting held, slice readers
    // waiting); SQLite's own lock on the connection makes a read that slips through wait for the
    // worker's statement instead of sharing the connection with it. It costs nothing measurable.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (createIfMissing ? SQLITE_OPEN_CREATE : 0)) | SQLITE_OPEN_FULLMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("无法打开数据库");
        sqlite3_close(db);
        throw DbError(text);
    }
    // Another till's short write waits here instead of failing at once (the probe read below too).
    sqlite3_busy_timeout(db, m_busyTimeoutMs);
    const QByteArray k = key.toUtf8();
    if (sqlite3_key(db, k.constData(), k.size()) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw DbError(text);
    }
    // A wrong key only shows on the first read.
    char* err = nullptr;
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        sqlite3_close(db);
        throw DbError(text);
    }
    m_db = db;
    ++m_generation;
    m_path = path;
    m_key = key;
    m_depth = 0;
    m_rollbackOnly = false;
    m_tableColumns.clear();
    // A page cache of up to 8 MB (pages are kept decrypted; four times the default): the pages of
    // the rows on screen and of the lookups stay in it between reads. Measured at 100 000 members,
    // 32 MB made nothing faster and held 9 MB more at login. The page size, and so the file
    // format, is unchanged.
    execScript(QStringLiteral("pragma foreign_keys=off; pragma synchronous=normal; pragma cache_size=-8192; pragma temp_store=memory;"));
    // The work tables of one window's work are this connection's own: two tills never see each
    // other's lines. The file keeps its own (empty) tables of the same names for older builds.
    createConnectionTables(*this);
}

void Database::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_server) m_server->setBusyTimeout(ms);
    if (m_db) sqlite3_busy_timeout(m_db, ms);
}

void Database::close()
{
    if (m_server) {
        m_server.reset();
        m_tableColumns.clear();
        m_planSorts.clear();
        m_depth = 0;
        return;
    }
    if (!m_db) return;
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
    m_tableColumns.clear();
}

void Database::execScript(const QString& sql)
{
    if (m_server) {
        m_planSorts.clear();  // a script may make or drop indexes
        return m_server->execScript(sql);
    }
    if (!m_db) fail();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        failWith(rc, text);
    }
}

void Database::checkTransactionState()
{
    const bool open = !sqlite3_get_autocommit(m_db);
    if (m_depth > 0 && !open) {
        // SQLite rolled the transaction back itself (full disk, I/O error): the caller's earlier
        // statements are gone, and the rest of them must not be written one by one.
        m_rollbackOnly = true;
        throw DbError(QStringLiteral("数据库已撤销本次操作，没有写入任何数据，请重试。"));
    }
}

void Database::endTransaction()
{
    m_depth = 0;
    m_rollbackOnly = false;
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
}

sqlite3_stmt* Database::prepare(const QString& sql, const Params& params)
{
    if (!m_db) fail();
    checkTransactionState();
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), text.size(), &st, nullptr) != SQLITE_OK)
        fail();
    bind(st, params);
    return st;
}

// Binds one value the way every column of its kind is stored; false when SQLite refuses it.
static bool bindValue(sqlite3_stmt* st, int idx, const QVariant& raw)
{
    // The common kinds straight from the value, without a converted copy.
    switch (raw.typeId()) {
    case QMetaType::QString: {
        const QByteArray s = static_cast<const QString*>(raw.constData())->toUtf8();
        return sqlite3_bind_text(st, idx, s.constData(), s.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::Double: return sqlite3_bind_double(st, idx, *static_cast<const double*>(raw.constData())) == SQLITE_OK;
    case QMetaType::Int: return sqlite3_bind_int64(st, idx, *static_cast<const int*>(raw.constData())) == SQLITE_OK;
    default: break;
    }
    const QVariant v = toStorage(raw);
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(st, idx);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::Long:
            rc = sqlite3_bind_int64(st, idx, v.toLongLong()); break;
        case QMetaType::Double: case QMetaType::Float:
            rc = sqlite3_bind_double(st, idx, v.toDouble()); break;
        default: {
            const QByteArray s = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, idx, s.constData(), s.size(), SQLITE_TRANSIENT);
        }
        }
    }
    return rc == SQLITE_OK;
}

void Database::bind(sqlite3_stmt* st, const Params& params)
{
    // SQLite finds a parameter by name with a linear search: statements with many parameters
    // (the pieces of "in (…)" lists) are looked up through one table of their names instead.
    QHash<QByteArray, int> byName;
    const int count = sqlite3_bind_parameter_count(st);
    if (count > 16) {
        byName.reserve(count);
        for (int i = 1; i <= count; ++i)
            if (const char* n = sqlite3_bind_parameter_name(st, i)) byName.insert(QByteArray(n), i);
    }
    for (const auto& [name, raw] : params) {
        const QByteArray n = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
        const int idx = count > 16 ? byName.value(n, 0) : sqlite3_bind_parameter_index(st, n.constData());
        if (idx == 0) continue;  // a parameter the statement does not use
        if (!bindValue(st, idx, raw)) { sqlite3_finalize(st); fail(); }
    }
}

static QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(st, i);
        if (v >= INT_MIN && v <= INT_MAX) return int(v);
        return v;
    }
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default: return QVariant();
    }
}

// A statement that may make, drop or change a table or an index of the database (not one of this
// connection's temporary tables, which the windows make and drop as they go).
static bool changesSchema(const QString& sql)
{
    static const QRegularExpression schema(QStringLiteral("^\\s*(create|drop|alter|do)\\s"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression temp(QStringLiteral("^\\s*(create\\s+temp(orary)?\\s|drop\\s+table\\s+(if\\s+exists\\s+)?temp\\s*\\.)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return schema.match(sql).hasMatch() && !temp.match(sql).hasMatch();
}

int Database::exec(const QString& sql, const Params& params)
{
    if (m_server) {
        if (changesSchema(sql)) m_planSorts.clear();
        m_server->run(sql, params);
        return m_server->changes();
    }
    sqlite3_stmt* st = prepare(sql, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail();
    return sqlite3_changes(m_db);
}

int Database::execRows(const QString& sql, const QVector<QVector<QVariant>>& rows)
{
    if (rows.isEmpty()) return 0;
    if (m_server) {
        int changed = 0;
        for (const auto& row : rows) {
            m_server->runValues(sql, row);
            changed += m_server->changes();
        }
        return changed;
    }
    sqlite3_stmt* st = prepare(sql, {});
    const int count = sqlite3_bind_parameter_count(st);
    int changed = 0;
    for (const auto& row : rows) {
        for (int i = 0; i < count; ++i)
            if (!bindValue(st, i + 1, row.value(i))) { sqlite3_finalize(st); fail(); }
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) { sqlite3_finalize(st); fail(); }
        changed += sqlite3_changes(m_db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return changed;
}

void Database::query(const QString& sql, const Params& params, QStringList* columns, QVector<QVector<QVariant>>* rows,
                     QVector<ColumnKind>* kinds, QVector<QPair<QString, QString>>* origins)
{
    Cursor cur(*this, sql, params);
    const int n = cur.columnCount();
    if (columns) {
        columns->clear();
        for (int i = 0; i < n; ++i) columns->append(cur.columnName(i));
    }
    if (kinds) {
        kinds->clear();
        for (int i = 0; i < n; ++i) kinds->append(cur.columnKind(i));
    }
    if (origins) {
        origins->clear();
        for (int i = 0; i < n; ++i) origins->append(cur.origin(i));
    }
    if (rows) rows->clear();
    while (cur.next()) {
        if (!rows) continue;
        QVector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.append(cur.value(i));
        rows->append(std::move(row));
    }
}

Cursor::Cursor(Database& db, const QString& sql, const Params& params) : m_db(db)
{
    if (db.m_server) m_srv = db.m_server->run(sql, params);
    else m_st = db.prepare(sql, params);
}

Cursor::~Cursor()
{
    if (m_st) sqlite3_finalize(m_st);
}

bool Cursor::next()
{
    if (m_srv) return m_srv->next();
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) m_db.fail();
    return false;
}

int Cursor::columnCount() const { return m_srv ? m_srv->columnCount() : sqlite3_column_count(m_st); }
QString Cursor::columnName(int c) const
{
    if (m_srv) return m_srv->statement().columns.value(c);
    return QString::fromUtf8(sqlite3_column_name(m_st, c));
}
ColumnKind Cursor::columnKind(int c) const
{
    if (m_srv) return m_srv->statement().kinds.value(c, ColumnKind::Other);
    return columnKindOf(QString::fromUtf8(sqlite3_column_decltype(m_st, c)));
}

QPair<QString, QString> Cursor::origin(int c) const
{
    if (m_srv) return m_srv->statement().origins.value(c);
    const char* t = sqlite3_column_table_name(m_st, c);
    const char* o = sqlite3_column_origin_name(m_st, c);
    return {t ? QString::fromUtf8(t) : QString(), o ? QString::fromUtf8(o) : QString()};
}

QVariant Cursor::value(int c) const { return m_srv ? m_srv->value(c) : columnValue(m_st, c); }
qint64 Cursor::int64(int c) const { return m_srv ? m_srv->int64(c) : sqlite3_column_int64(m_st, c); }
bool Cursor::isNull(int c) const { return m_srv ? m_srv->isNull(c) : sqlite3_column_type(m_st, c) == SQLITE_NULL; }

void Cursor::appendText(int c, QString* out) const
{
    if (m_srv) return m_srv->appendText(c, out);
    switch (sqlite3_column_type(m_st, c)) {
    case SQLITE_NULL: return;
    case SQLITE_TEXT: {
        // Decoded straight into the end of out: no string is made per value.
        const char* u = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        const int n = sqlite3_column_bytes(m_st, c);
        const qsizetype at = out->size();
        out->resize(at + n);  // UTF-16 never has more units than UTF-8 has bytes
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar* end = utf8.appendToBuffer(out->data() + at, QByteArrayView(u, n));
        out->resize(end - out->constData());
        return;
    }
    default: out->append(columnValue(m_st, c).toString());
    }
}

QVariant Database::scalar(const QString& sql, const Params& params)
{
    if (m_server) {
        auto r = m_server->run(sql, params);
        return r->columnCount() > 0 && r->next() ? r->value(0) : QVariant();
    }
    sqlite3_stmt* st = prepare(sql, params);
    QVariant v;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) v = columnValue(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail();
    return v;
}

void Database::begin()
{
    if (m_server) return m_server->begin();
    if (!m_db) fail();
    if (m_depth == 0) {
        // A transaction nobody owns (one left by a raw "begin") is ended, not joined.
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        // Immediate: the write lock is taken (or waited for) now, so two tills never both read
        // and then both fail to write.
        execScript(QStringLiteral("begin immediate"));
        m_rollbackOnly = false;
    } else {
        checkTransactionState();
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_server) return m_server->commit();
    if (m_depth <= 0) return;
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    if (m_rollbackOnly) {
        endTransaction();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    try {
        checkTransactionState();
        execScript(QStringLiteral("commit"));
    } catch (...) {
        // A commit that did not go through leaves SQLite's transaction open: end it, so that
        // the wrapper and SQLite agree and nothing of the action is written later.
        endTransaction();
        throw;
    }
    m_depth = 0;
}

void Database::rollback()
{
    if (m_server) return m_server->rollback();
    if (m_depth <= 0) return;
    m_rollbackOnly = true;
    if (--m_depth > 0) return;
    endTransaction();
}

QString Database::changeStamp()
{
    if (m_server) return m_server->changeStamp(m_generation);
    if (!m_db) return {};
    return QStringLiteral("%1/%2/%3").arg(m_generation).arg(sqlite3_total_changes(m_db)).arg(scalar(QStringLiteral("pragma data_version")).toLongLong());
}

QStringList Database::tableColumns(const QString& table)
{
    auto it = m_tableColumns.find(table);
    if (it != m_tableColumns.end()) return *it;
    if (m_server) return *m_tableColumns.insert(table, m_server->tableColumns(table, false));
    QVector<QVector<QVariant>> rows;
    query(QStringLiteral("pragma table_info([%1])").arg(table), {}, nullptr, &rows);
    QStringList cols;
    for (const auto& r : rows) cols << r.value(1).toString();
    m_tableColumns.insert(table, cols);
    return cols;
}

void Database::interrupt()
{
    if (m_server) return m_server->interrupt();
    if (m_db) sqlite3_interrupt(m_db);
}

// ---- catalogue ----

QStringList Database::tableNames()
{
    if (m_server) return m_server->tableNames();
    QVector<QVector<QVariant>> rows;
    query(QStringLiteral("select [name] from [sqlite_master] where [type]='table' order by rowid"), {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << r.value(0).toString();
    return out;
}

QStringList Database::storedColumns(const QString& table)
{
    if (m_server) return m_server->tableColumns(table, true);
    QVector<QVector<QVariant>> rows;
    // The file's own table, not this connection's temporary one of the same name.
    query(QStringLiteral("pragma main.table_info([%1])").arg(table), {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << r.value(1).toString();
    return out;
}

// The names of the file's indexes or triggers.
static QStringList schemaNames(Database& db, const char* type)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select name from sqlite_master where type=:t"), {{QStringLiteral("t"), QString::fromLatin1(type)}}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << r.value(0).toString();
    return out;
}

QHash<QString, QString> Database::declaredTypes(const QString& table)
{
    if (m_server) return m_server->declaredTypes(table);
    QVector<QVector<QVariant>> rows;
    query(QStringLiteral("pragma table_info([%1])").arg(table), {}, nullptr, &rows);
    QHash<QString, QString> out;
    for (const auto& r : rows) out.insert(r.value(1).toString(), r.value(2).toString().toUpper());
    return out;
}

QStringList Database::indexNames()
{
    if (m_server) return m_server->indexNames();
    return schemaNames(*this, "index");
}

QStringList Database::triggerNames()
{
    if (m_server) return m_server->triggerNames();
    return schemaNames(*this, "trigger");
}

bool Database::planSorts(const QString& sql, const Params& params)
{
    if (m_server) {
        // Asking the server costs three round trips, and every big list asks the same few
        // questions each time it opens; the answer follows from the indexes alone.
        QString key = sql;
        for (const auto& [name, v] : params) key += QLatin1Char('\x1f') + name + QLatin1Char('=') + (v.isNull() ? QStringLiteral("\x1e") : v.toString());
        const auto known = m_planSorts.constFind(key);
        if (known != m_planSorts.constEnd()) return known.value();
        const bool sorts = m_server->planSorts(sql, params);
        m_planSorts.insert(key, sorts);
        return sorts;
    }
    QVector<QVector<QVariant>> plan;
    query(QStringLiteral("explain query plan ") + sql, params, nullptr, &plan);
    for (const auto& r : plan)
        for (const QVariant& v : r)
            if (v.toString().contains(QLatin1String("TEMP B-TREE"), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace qv
