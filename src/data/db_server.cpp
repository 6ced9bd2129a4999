/*
 * Runs statements written for the file database on a PostgreSQL server through libpq. A statement
 * passes from run() or runValues() to prepare(), which translates and caches it under its original
 * text, then to execute(), whose ServerResult owns the returned rows and converts them to the
 * values the file would give. m_depth counts nested transactions, and a write outside one gets a
 * transaction of its own, so shared tables are written under a single advisory lock. Errors go
 * through fail(), which rolls back, marks the action as lost and throws; checkConnection()
 * reconnects only when no transaction is open.
 */
#include "data/db_server.h"

#include "data/install_settings.h"
#include "data/sql_dialect.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <libpq-fe.h>

namespace qv {

namespace {

// Type oids of the server's built-in types.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

bool isIntegerType(Oid t) { return t == kInt8 || t == kInt2 || t == kInt4; }

// Empty when there is no result or the server gave no code. Callers compare this code and not the
// message, whose wording follows the server's language.
QString sqlState(const PGresult* res)
{
    const char* s = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QString::fromLatin1(s) : QString();
}

bool isBusyState(const QString& state)
{
    // lock_timeout ran out, serialization failure, deadlock
    return state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01");
}

// Doubles a quote inside the name, so a"b becomes "a""b". Without the outer quotes the server
// would fold the name to lower case and miss a table created with capitals.
QString quotedName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Integers as the file returns them: int when it fits, else a 64-bit number.
QVariant integerValue(qint64 v)
{
    // 2147483647 still comes back as int; 2147483648 as a 64-bit number.
    if (v >= INT_MIN && v <= INT_MAX) return int(v);
    return v;
}

// A bound value in the text form the server parses into the parameter's type. False for null.
bool textOf(const QVariant& raw, Oid type, QByteArray* out)
{
    // Converted before the type is looked at, so that the cases below see the stored form of the
    // value and not the caller's.
    const QVariant v = toStorage(raw);
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::Long:
        *out = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        // The shortest form of a double may carry an exponent, which the server's integer input
        // refuses, so 3.0 for an integer parameter goes out as plain digits. The bound of 9e18
        // keeps the cast inside the 64-bit range. A value such as 2.5 does not qualify and is sent
        // as it is.
        if (isIntegerType(type) && std::nearbyint(d) == d && std::fabs(d) < 9e18) *out = QByteArray::number(qint64(d));
        else if (std::isnan(d)) *out = "NaN";
        else if (std::isinf(d)) *out = d > 0 ? "Infinity" : "-Infinity";
        else *out = QString::number(d, 'g', QLocale::FloatingPointShortest).toUtf8();
        return true;
    }
    case QMetaType::QByteArray: *out = v.toByteArray(); return true;
    default: *out = v.toString().toUtf8(); return true;
    }
}

} // namespace

// ---- results ----

ServerResult::~ServerResult() { PQclear(m_res); }

int ServerResult::rows() const { return PQntuples(m_res); }

// At the end m_row is parked on the row count, so further calls keep returning false: with two
// rows it goes from 1 to 2 and stays there.
bool ServerResult::next()
{
    if (m_row + 1 >= PQntuples(m_res)) {
        m_row = PQntuples(m_res);
        return false;
    }
    ++m_row;
    return true;
}

// c counts the columns the caller sees, and shown maps it to the server's field. With fields a,
// rowid, b and the rowid hidden, shown is {0, 2} and column 1 reads field 2. fieldTypes already
// counts visible columns, so it is indexed with c itself.
bool ServerResult::isNull(int c) const { return PQgetisnull(m_res, m_row, m_st->shown.value(c)) != 0; }

QVariant ServerResult::value(int c) const
{
    const int f = m_st->shown.value(c);
    // Tested first because libpq hands out an empty string for a null, which would otherwise read
    // as 0 or as empty text.
    if (PQgetisnull(m_res, m_row, f)) return QVariant();
    const char* s = PQgetvalue(m_res, m_row, f);
    const int n = PQgetlength(m_res, m_row, f);
    const Oid t = m_st->fieldTypes.value(c);
    switch (t) {
    // Results arrive in text format, so numbers are parsed from their digits; fromRawData reads
    // them in the result's own buffer without a copy.
    case kInt2: case kInt4: case kInt8: return integerValue(QByteArray::fromRawData(s, n).toLongLong());
    case kFloat4: case kFloat8: return QByteArray::fromRawData(s, n).toDouble();
    case kBool: return s[0] == 't' ? 1 : 0;
    case kNumeric: {
        // sum() of whole numbers is numeric on the server: whole again here, as in the file.
        const QByteArray text = QByteArray::fromRawData(s, n);
        bool ok = false;
        // "12" parses here and becomes a whole number; "12.50" does not and becomes the double
        // 12.5 below.
        const qint64 i = text.toLongLong(&ok);
        if (ok) return integerValue(i);
        return text.toDouble();
    }
    default: return QString::fromUtf8(s, n);
    }
}

// A null reads as 0; a caller that must tell the two apart asks isNull().
qint64 ServerResult::int64(int c) const
{
    const int f = m_st->shown.value(c);
    if (PQgetisnull(m_res, m_row, f)) return 0;
    // A comparison's result: 1 or 0, as the file gives it.
    if (m_st->fieldTypes.value(c) == kBool) return PQgetvalue(m_res, m_row, f)[0] == 't' ? 1 : 0;
    const QByteArray text = QByteArray::fromRawData(PQgetvalue(m_res, m_row, f), PQgetlength(m_res, m_row, f));
    bool ok = false;
    const qint64 i = text.toLongLong(&ok);
    // A value with decimals is cut toward zero: "2.75" gives 2.
    return ok ? i : qint64(text.toDouble());
}

// A null appends nothing. Text is decoded straight into out, which spares a temporary string per
// cell; numbers and booleans go through value() so that they read the same as there.
void ServerResult::appendText(int c, QString* out) const
{
    const int f = m_st->shown.value(c);
    if (PQgetisnull(m_res, m_row, f)) return;
    const Oid t = m_st->fieldTypes.value(c);
    if (t == kText || !(isIntegerType(t) || t == kFloat4 || t == kFloat8 || t == kBool || t == kNumeric)) {
        const char* u = PQgetvalue(m_res, m_row, f);
        const int n = PQgetlength(m_res, m_row, f);
        const qsizetype at = out->size();
        // Makes room for one character per byte, which is enough because valid UTF-8 never needs
        // more UTF-16 units than it has bytes: three bytes for a Chinese character give one unit,
        // four for an emoji give two. The second resize cuts off the unused rest.
        out->resize(at + n);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar* end = utf8.appendToBuffer(out->data() + at, QByteArrayView(u, n));
        out->resize(end - out->constData());
        return;
    }
    out->append(value(c).toString());
}

// ---- connection ----

ServerEngine::ServerEngine(const ServerSettings& s, int busyTimeoutMs) : m_busyTimeoutMs(busyTimeoutMs)
{
    // Goes into the messages about a lost or refused connection, so it holds host and port only.
    m_where = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    // Passed as separate values (never one connection string): a password with spaces or quotes
    // needs no escaping, and nothing of it is logged.
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), name = s.name.toUtf8(), user = s.user.toUtf8(),
                     password = s.password.toUtf8(), sslmode = s.sslmode.toUtf8();
    // Keys and values pair up by position and both lists end with a null pointer: a new setting
    // must go into the same place in both.
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "application_name", "connect_timeout", "client_encoding", nullptr};
    const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(), password.constData(),
                            sslmode.isEmpty() ? "prefer" : sslmode.constData(), "quorvia", "10", "UTF8", nullptr};
    // The last argument 0 keeps libpq from expanding the database name as a connection string.
    m_conn = PQconnectdbParams(keys, values, 0);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied out before PQfinish frees it. The
        // connection is closed here because the destructor does not run for an object whose
        // constructor throws.
        const QString text = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("无法连接数据库服务器");
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(text);
    }
    // Made ahead of time, so that interrupt() can use it from another thread while m_conn is busy
    // with a statement.
    m_cancel = PQgetCancel(m_conn);
    applySettings();
}

ServerEngine::~ServerEngine()
{
    // Anything still open is undone before the session ends.
    if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "rollback"));
    if (m_cancel) PQfreeCancel(m_cancel);
    PQfinish(m_conn);
}

// These settings live in the server session and are gone with it, so they are sent after the first
// connect and again after each reconnect.
void ServerEngine::applySettings()
{
    // Texts and comparisons byte for byte, dates as text, and how long a lock may be waited for.
    PQclear(raw(QStringLiteral("set lock_timeout = %1").arg(m_busyTimeoutMs), {}, false));
    // With this on, a backslash inside a quoted text is an ordinary character.
    PQclear(raw(QStringLiteral("set standard_conforming_strings = on"), {}, false));
    PQclear(raw(QStringLiteral("set client_min_messages = warning"), {}, false));
    // Compiling a plan costs more than any of a till's statements takes to run.
    PQclear(raw(QStringLiteral("set jit = off"), {}, false));
}

// The new value is kept even while the connection is lost: applySettings() sends it once the
// connection is back.
void ServerEngine::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_conn && !m_lost) PQclear(raw(QStringLiteral("set lock_timeout = %1").arg(ms), {}, false));
}

// Does nothing while the connection holds. Once it is lost, an open transaction is refused and not
// continued on a new session: its earlier statements went with the old one, and the rest would be
// written alone. Outside a transaction it reconnects.
void ServerEngine::checkConnection()
{
    if (!m_lost) return;
    if (m_depth > 0) {
        m_rollbackOnly = true;
        throw DbError(QStringLiteral("数据库已撤销本次操作，没有写入任何数据，请重试。"));
    }
    // Connects again with the parameters of the first connect. If that fails, m_lost stays set and
    // the next call tries again.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：%2").arg(m_where, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    m_lost = false;
    // Prepared statements exist only in the session that made them, the tables may have changed
    // meanwhile, and the cancel object still names the old server process, so all three are
    // renewed.
    m_prepared.clear();
    m_tables.clear();
    if (m_cancel) PQfreeCancel(m_cancel);
    m_cancel = PQgetCancel(m_conn);
    applySettings();
    // Called last, when the session has its settings and m_lost is cleared, so that the callback
    // can already run statements.
    if (m_onReconnect) m_onReconnect();
}

// Takes over res and always throws, so a caller neither clears the result nor goes on after it.
// Inside a transaction it also sets m_rollbackOnly, which makes the later statements and the
// commit of that action throw.
void ServerEngine::fail(PGresult* res, const QString& context)
{
    // The code and the message are copied before PQclear, because libpq's pointers lead into the
    // result.
    const QString state = sqlState(res);
    QString text;
    if (const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr) text = QString::fromUtf8(primary);
    else text = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    PQclear(res);
    if (!context.isEmpty()) text = context + QStringLiteral("：") + text;
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The server is gone (or the connection to it): the transaction with it.
        m_lost = true;
        if (m_depth > 0) m_rollbackOnly = true;
        throw DbError(QStringLiteral("与数据库服务器 %1 的连接已断开：%2").arg(m_where, text));
    }
    // A failed statement ends the server's transaction: roll it back now, so that the lock is
    // given back at once; the rest of the action refuses to run (see checkTransactionState).
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "rollback"));
    if (m_depth > 0) m_rollbackOnly = true;
    if (isBusyState(state)) throw DbError(QString::fromUtf8(kBusyReason) + QLatin1Char('\n') + text, true);
    throw DbError(text);
}

// Sends a statement as it stands, with no translation, preparing or transaction check, for the
// engine's own SQL. The caller must clear the result returned; on an error fail() has cleared it.
PGresult* ServerEngine::raw(const QString& sql, const QStringList& values, bool track)
{
    Q_UNUSED(track);
    QVector<QByteArray> bytes;
    QVector<const char*> ptrs;
    // ptrs only points into bytes, so bytes has to live until the server has been called.
    for (const QString& v : values) bytes << v.toUtf8();
    for (const QByteArray& b : bytes) ptrs << b.constData();
    PGresult* res = values.isEmpty() ? PQexec(m_conn, sql.toUtf8().constData())
                                     : PQexecParams(m_conn, sql.toUtf8().constData(), int(ptrs.size()), nullptr, ptrs.constData(), nullptr, nullptr, 0);
    // libpq reports a null result as a fatal error, so running out of memory or a dead connection
    // ends in fail() too.
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(res);
    return res;
}

void ServerEngine::checkTransactionState()
{
    checkConnection();
    // An idle server while m_depth is above 0 means that the transaction has ended without us. The
    // next statement would then commit on its own, as half of an action, so it is refused.
    if (m_depth > 0 && (m_rollbackOnly || PQtransactionStatus(m_conn) == PQTRANS_IDLE)) {
        m_rollbackOnly = true;
        throw DbError(QStringLiteral("数据库已撤销本次操作，没有写入任何数据，请重试。"));
    }
}

// Drops all levels at once, whatever m_depth was.
void ServerEngine::endTransaction()
{
    m_depth = 0;
    m_rollbackOnly = false;
    m_wrote = false;
    // PQexec and not raw(): this also runs while an error is being handled, and a failing rollback
    // must not throw in its place.
    if (m_conn && !m_lost && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "rollback"));
}

// ---- statements ----

void ServerEngine::describeColumns(ServerPrepared* st, PGresult* desc)
{
    // shown, columns, fieldTypes, kinds and origins run in parallel, one entry per visible column:
    // a pass through the loop adds to all of them or to none.
    const int n = PQnfields(desc);
    bool rowidShown = false;
    for (int f = 0; f < n; ++f) {
        const QString name = QString::fromUtf8(PQfname(desc, f));
        if (name == QLatin1String("rowid")) {
            // The hidden key column: only where the statement asks for it, and once.
            if (rowidShown || !st->namesRowid) continue;
            rowidShown = true;
        }
        st->shown << f;
        st->columns << name;
        st->fieldTypes << PQftype(desc, f);
        const Oid table = PQftable(desc, f);
        const int col = PQftablecol(desc, f);
        // A computed column has no table, and system columns have negative numbers; neither has a
        // declared type to look up.
        if (table != 0 && col > 0) {
            // May send a query of its own, which is possible here because desc is already held
            // complete in memory.
            const TableInfo& info = tableInfo(table);
            const auto c = info.columns.value(col);
            st->kinds << columnKindOf(c.second);
            st->origins << qMakePair(info.name, c.first);
        } else {
            st->kinds << ColumnKind::Other;
            st->origins << qMakePair(QString(), QString());
        }
    }
}

// Asked from the server once per table and then kept, until a create, drop or alter statement, a
// reconnect or createSupport() empties the cache.
const ServerEngine::TableInfo& ServerEngine::tableInfo(Oid table)
{
    auto it = m_tables.find(table);
    if (it != m_tables.end()) return *it;
    TableInfo info;
    PGresult* res = raw(QStringLiteral("select c.relname, a.attnum, a.attname, t.typname from pg_class c "
                                       "join pg_attribute a on a.attrelid = c.oid join pg_type t on t.oid = a.atttypid "
                                       "where c.oid = $1 and a.attnum > 0 and not a.attisdropped"),
                        {QString::number(table)});
    for (int r = 0; r < PQntuples(res); ++r) {
        info.name = QString::fromUtf8(PQgetvalue(res, r, 0));
        // Keyed by the server's column number and not by position, as PQftablecol reports it.
        // Dropped columns leave gaps: without column 2 of three, the keys are 1 and 3.
        info.columns.insert(QByteArray(PQgetvalue(res, r, 1)).toInt(),
                            {QString::fromUtf8(PQgetvalue(res, r, 2)), declTypeOfServerType(QString::fromUtf8(PQgetvalue(res, r, 3)))});
    }
    PQclear(res);
    return *m_tables.insert(table, info);
}

// Looks up and stores by the caller's text, not the translated one, so a repeated statement skips
// translation and preparing. The values matter only on the first run, and only when the server
// cannot work out the parameter types itself.
const ServerPrepared& ServerEngine::prepare(const QString& sql, const QVector<QVariant>& values)
{
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end()) return *it;
    const ServerStatement tr = translateForServer(sql);
    ServerPrepared st;
    st.text = tr.text;
    st.params = tr.params;
    st.namesRowid = tr.namesRowid;
    const QString kw = firstKeyword(tr.text);
    // Decides whether runValues() takes the writers' lock and whether execute() counts the change.
    st.write = kw == QLatin1String("insert") || kw == QLatin1String("update") || kw == QLatin1String("delete") ||
               kw == QLatin1String("create") || kw == QLatin1String("drop") || kw == QLatin1String("alter");
    static const QRegularExpression target(QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from)\\s+(\"(?:[^\"]|\"\")*\"|\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = target.match(tr.text);
    // The quotes stay on the name, since to_regclass reads it as an SQL name: for insert into
    // "a""b" the target is "a""b".
    if (m.hasMatch()) st.target = m.captured(2);
    // An insert of rows read by a select returns no key: the key of its last row is asked for by
    // no caller, and returning every new key of a large copy costs its time.
    static const QRegularExpression insertSelect(QStringLiteral("^\\s*insert\\s+into\\s+(\"(?:[^\"]|\"\")*\"|[\\w.]+)\\s*(\\([^)]*\\))?\\s*(select|with)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (kw == QLatin1String("insert") && !tr.text.contains(QLatin1String("returning"), Qt::CaseInsensitive) &&
        !insertSelect.match(tr.text).hasMatch()) {
        // The new key comes back with the insert (the file asks for it afterwards).
        st.insert = true;
        st.text += QStringLiteral(" returning rowid");
    }
    // The counter is not reset on a reconnect, so no two statements share a name.
    st.name = QStringLiteral("qv%1").arg(++m_nextName);
    const QByteArray name = st.name.toUtf8(), text = st.text.toUtf8();
    // The server takes each parameter's type from where it stands; where it cannot (a parameter
    // alone, or between two parameters), from the value bound the first time.
    PGresult* res = PQprepare(m_conn, name.constData(), text.constData(), 0, nullptr);
    if (PQresultStatus(res) != PGRES_COMMAND_OK) {
        const QString state = sqlState(res);
        // Only these codes, which stand for parameter types or functions the server could not
        // settle, lead to a second try with explicit types. Any other error, such as an unknown
        // table, is final.
        if (state != QLatin1String("42P18") && state != QLatin1String("42725") && state != QLatin1String("42P08")) fail(res);
        PQclear(res);
        QVector<Oid> types;
        for (int i = 0; i < st.params.size(); ++i) {
            // A null or missing value tells nothing about its type and falls to text.
            const QVariant v = toStorage(values.value(i));
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::Long: types << kInt8; break;
            case QMetaType::Double: case QMetaType::Float: types << kFloat8; break;
            default: types << kText;
            }
        }
        res = PQprepare(m_conn, name.constData(), text.constData(), int(types.size()), types.constData());
        if (PQresultStatus(res) != PGRES_COMMAND_OK) fail(res);
    }
    PQclear(res);
    // Asks for the parameter types finally settled on: execute() passes them to textOf(), which
    // writes a double differently for an integer parameter.
    PGresult* desc = PQdescribePrepared(m_conn, name.constData());
    if (PQresultStatus(desc) != PGRES_COMMAND_OK) fail(desc);
    for (int i = 0; i < PQnparams(desc); ++i) st.paramTypes << PQparamtype(desc, i);
    // The rowid added to an insert is for execute() alone, so such a statement shows no columns.
    // An insert with its own returning clause is described like a select.
    if (!st.insert) describeColumns(&st, desc);
    PQclear(desc);
    // Temporary tables are this connection's own: writing them takes no lock and is no change
    // another till could see.
    if (st.write) {
        // The table does not exist yet, so the catalogue cannot tell; the wording decides.
        if (kw == QLatin1String("create")) {
            st.temp = st.text.startsWith(QLatin1String("create temporary"), Qt::CaseInsensitive) ||
                      st.text.startsWith(QLatin1String("create temp "), Qt::CaseInsensitive);
        } else if (!st.target.isEmpty()) {
            // An unknown name makes to_regclass null, which gives no row and so counts as not
            // temporary.
            PGresult* r = raw(QStringLiteral("select relpersistence from pg_class where oid = to_regclass($1)"), {st.target});
            st.temp = PQntuples(r) > 0 && PQgetvalue(r, 0, 0)[0] == 't';
            PQclear(r);
        }
    }
    // Reached only when every step succeeded, so a statement that failed is prepared afresh next
    // time.
    return *m_prepared.insert(sql, st);
}

std::unique_ptr<ServerResult> ServerEngine::execute(const ServerPrepared& st, const QVector<QVariant>& values)
{
    const int n = int(st.params.size());
    // Sized once for all parameters. A pointer left null is an SQL null, which also covers values
    // the caller did not give.
    QVector<QByteArray> bytes(n);
    QVector<const char*> ptrs(n, nullptr);
    for (int i = 0; i < n; ++i)
        if (textOf(values.value(i), st.paramTypes.value(i), &bytes[i])) ptrs[i] = bytes[i].constData();
    const QByteArray name = st.name.toUtf8();
    PGresult* res = PQexecPrepared(m_conn, name.constData(), n, ptrs.constData(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(res);
    if (st.write) {
        // Statements without a row count, such as create table, give an empty text here and so 0
        // changes.
        m_changes = QByteArray(PQcmdTuples(res)).toInt();
        // An insert of three rows that returns 7, 8 and 9 leaves 9. When no row came in, the
        // earlier id stays.
        if (st.insert && PQntuples(res) > 0) m_lastInsertId = QByteArray(PQgetvalue(res, PQntuples(res) - 1, 0)).toLongLong();
        // Counts writes to temporary tables and writes rolled back later as well: changeStamp()
        // may then report a change too many, but does not miss one.
        ++m_localWrites;
    }
    // The result takes over res and clears it in its destructor.
    return std::make_unique<ServerResult>(res, &st);
}

std::unique_ptr<ServerResult> ServerEngine::run(const QString& sql, const Params& params)
{
    checkTransactionState();
    // The statement's parameters in $n order, by name (with or without the colon).
    const ServerStatement* cachedNames = nullptr;
    Q_UNUSED(cachedNames);
    // Puts the values where the statement expects them: with names {id, day}, a value given as
    // ":day" or "day" lands at index 1, that is $2. Names the statement does not use are ignored,
    // and a parameter without a value stays null.
    auto byName = [&](const QStringList& names) {
        QVector<QVariant> values(names.size());
        for (const auto& [name, v] : params) {
            const QString n = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
            const int i = int(names.indexOf(n));
            if (i >= 0) values[i] = v;
        }
        return values;
    };
    auto it = m_prepared.constFind(sql);
    // A statement already prepared knows its parameter names; only a new one is translated for
    // them.
    const QStringList names = it != m_prepared.constEnd() ? it->params : translateForServer(sql).params;
    return runValues(sql, byName(names));
}

std::unique_ptr<ServerResult> ServerEngine::runValues(const QString& sql, const QVector<QVariant>& values)
{
    checkTransactionState();
    const ServerPrepared& st = prepare(sql, values);
    if (st.write) {
        const QString kw = firstKeyword(st.text);
        // Create, drop and alter may change columns, so the table descriptions kept so far are
        // dropped.
        if (kw != QLatin1String("insert") && kw != QLatin1String("update") && kw != QLatin1String("delete")) m_tables.clear();
    }
    if (!st.write || st.temp || m_depth > 0) {
        // Temporary tables are left out, so that a transaction which wrote only those does not
        // raise the stamp at commit.
        if (st.write && !st.temp) m_wrote = true;
        return execute(st, values);
    }
    // A write outside any transaction takes the writers' lock like one.
    begin();
    try {
        m_wrote = true;
        // libpq holds all rows in memory, so the result can still be read after the commit.
        auto res = execute(st, values);
        commit();
        return res;
    } catch (...) {
        // When commit() was what failed, it has already ended the transaction; m_depth is then 0
        // and this does nothing.
        rollback();
        throw;
    }
}

// Unless the script opens a transaction itself, each write commits alone, and a failure leaves the
// statements before it in place.
void ServerEngine::execScript(const QString& sql)
{
    for (const QString& st : splitStatements(sql)) {
        const QString kw = firstKeyword(st);
        // Transaction words go through the methods here and are not sent as they stand; otherwise
        // the server would be in a transaction that m_depth knows nothing of.
        if (kw == QLatin1String("begin")) { begin(); continue; }
        if (kw == QLatin1String("commit") || kw == QLatin1String("end")) { commit(); continue; }
        if (kw == QLatin1String("rollback")) { rollback(); continue; }
        if (kw == QLatin1String("pragma")) continue;  // the file's own settings
        runValues(st, {});
        m_prepared.remove(st);  // scripts run once: nothing kept prepared
    }
}

// ---- transactions ----

void ServerEngine::begin()
{
    checkConnection();
    if (m_depth == 0) {
        // With m_depth at 0 nobody owns a transaction the server still has open, so it is undone
        // and not joined.
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "rollback"));
        m_rollbackOnly = false;
        m_wrote = false;
        PQclear(raw(QStringLiteral("begin")));
        // As the file's "begin immediate": the writers' lock now (or waited for up to the busy
        // timeout), so that every read-check-write of the action sees what it writes over.
        try {
            // The lock belongs to the transaction: the server gives it back at commit or rollback,
            // and no unlock is needed.
            PQclear(raw(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kWriteLock)));
        } catch (...) {
            endTransaction();
            throw;
        }
    } else {
        checkTransactionState();
    }
    // Raised only when the begin succeeded. After a failed outermost begin the depth is 0, where
    // commit() and rollback() do nothing.
    ++m_depth;
}

// Only the outermost call reaches the server: after two begins the first commit lowers the depth
// from 2 to 1, and the second one commits.
void ServerEngine::commit()
{
    if (m_depth <= 0) return;
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    // An inner level rolled back or a statement failed: the outer commit throws, and nothing of
    // the action is written.
    if (m_rollbackOnly || m_lost) {
        endTransaction();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    try {
        // Checked because the server answers a commit of a failed transaction with a rollback and
        // no error, which would pass for success.
        if (PQtransactionStatus(m_conn) != PQTRANS_INTRANS) throw DbError(QStringLiteral("数据库已撤销本次操作，没有写入任何数据，请重试。"));
        // Other tills see that something changed (changeStamp) exactly when it is committed.
        if (m_wrote && hasSupport()) PQclear(raw(QStringLiteral("update qv_change_stamp set n = n + 1")));
        PQclear(raw(QStringLiteral("commit")));
    } catch (...) {
        endTransaction();
        throw;
    }
    m_depth = 0;
    m_wrote = false;
}

// An inner rollback cannot undo its part alone. It marks the whole transaction, which stays open
// on the server until the outermost level leaves; a commit there throws.
void ServerEngine::rollback()
{
    if (m_depth <= 0) return;
    m_rollbackOnly = true;
    if (--m_depth > 0) return;
    endTransaction();
}

// Joins the caller's generation, this connection's write count and the shared counter, for example
// 2/15/40. It is meant to be compared for equality only. The last part is 0 while the connection
// is lost or the support table is missing.
QString ServerEngine::changeStamp(quint64 generation)
{
    qint64 n = 0;
    if (!m_lost && hasSupport()) {
        PGresult* r = raw(QStringLiteral("select n from qv_change_stamp"));
        if (PQntuples(r) > 0) n = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
        PQclear(r);
    }
    return QStringLiteral("%1/%2/%3").arg(generation).arg(m_localWrites).arg(n);
}

// PQcancel sends its request over a connection of its own and leaves m_conn alone. The statement
// then fails in the thread that runs it and takes the usual way through fail().
void ServerEngine::interrupt()
{
    if (!m_cancel) return;
    char err[256];
    PQcancel(m_cancel, err, sizeof err);
}

// ---- catalogue ----

QStringList ServerEngine::firstColumn(const QString& sql, const QStringList& values)
{
    PGresult* r = raw(sql, values);
    QStringList out;
    for (int i = 0; i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
}

// Temporary tables live in a schema of their own and so drop out. The oid stands in for the order
// of creation, and the engine's own stamp table is hidden.
QStringList ServerEngine::tableNames()
{
    checkConnection();
    return firstColumn(QStringLiteral("select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                      "where n.nspname = current_schema() and c.relkind in ('r','p') and c.relname <> 'qv_change_stamp' "
                                      "order by c.oid"));
}

// With storedOnly the name is tied to the public schema; otherwise the server's search path
// applies, where a temporary table of the same name comes first. An unknown table gives an empty
// list.
QStringList ServerEngine::tableColumns(const QString& table, bool storedOnly)
{
    checkConnection();
    const QString rel = storedOnly ? QStringLiteral("public.") + quotedName(table) : quotedName(table);
    return firstColumn(QStringLiteral("select attname from pg_attribute where attrelid = to_regclass($1) and attnum > 0 "
                                      "and not attisdropped and attname <> 'rowid' order by attnum"),
                       {rel});
}

// Finds the table by its bare name, so this connection's temporary table wins over a stored one;
// an unknown table gives an empty hash.
QHash<QString, QString> ServerEngine::declaredTypes(const QString& table)
{
    checkConnection();
    PGresult* r = raw(QStringLiteral("select a.attname, t.typname from pg_attribute a join pg_type t on t.oid = a.atttypid "
                                     "where a.attrelid = to_regclass($1) and a.attnum > 0 and not a.attisdropped and a.attname <> 'rowid'"),
                      {quotedName(table)});
    QHash<QString, QString> out;
    for (int i = 0; i < PQntuples(r); ++i)
        out.insert(QString::fromUtf8(PQgetvalue(r, i, 0)), declTypeOfServerType(QString::fromUtf8(PQgetvalue(r, i, 1))));
    PQclear(r);
    return out;
}

// Indexes the server made for primary keys and unique constraints are listed too.
QStringList ServerEngine::indexNames()
{
    checkConnection();
    return firstColumn(QStringLiteral("select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                      "where n.nspname = current_schema() and c.relkind = 'i'"));
}

// tgisinternal leaves out the triggers the server creates itself, for example for foreign keys.
QStringList ServerEngine::triggerNames()
{
    checkConnection();
    return firstColumn(QStringLiteral("select t.tgname from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                                      "join pg_namespace n on n.oid = c.relnamespace where n.nspname = current_schema() "
                                      "and not t.tgisinternal"));
}

// Reads the plan from explain, which does not run the statement, and looks for a sort step in it.
bool ServerEngine::planSorts(const QString& sql, const Params& params)
{
    checkTransactionState();
    const ServerStatement tr = translateForServer(sql);
    QStringList values;
    // The plan for these very values, as the statement will run with them.
    QVector<QByteArray> bytes(tr.params.size());
    QVector<const char*> ptrs(tr.params.size(), nullptr);
    for (int i = 0; i < tr.params.size(); ++i) {
        for (const auto& [name, v] : params) {
            const QString n = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
            if (n == tr.params[i] && textOf(v, 0, &bytes[i])) ptrs[i] = bytes[i].constData();
        }
        // A value the caller binds only later (where a chunk starts): any value of its type. A
        // null would let the planner fold the condition to false and plan a sort of no rows.
        bool bound = false;
        for (const auto& p : params) bound = bound || (p.first.startsWith(QLatin1Char(':')) ? p.first.mid(1) : p.first) == tr.params[i];
        if (!bound) {
            bytes[i] = QByteArrayLiteral("0");
            ptrs[i] = bytes[i].constData();
        }
    }
    const QByteArray text = (QStringLiteral("explain ") + tr.text).toUtf8();
    // As the file does: an index that gives the order is walked whatever the table's size (a
    // small table would be sorted otherwise); a sort is left only where no index gives the order.
    PQclear(raw(QStringLiteral("set enable_sort = off"), {}, false));
    PGresult* r = PQexecParams(m_conn, text.constData(), int(ptrs.size()), nullptr, ptrs.constData(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        // Restored before fail() throws, or the setting would last for the session. Inside a
        // transaction the server refuses this command, but the rollback in fail() undoes the
        // earlier set with it.
        PQclear(PQexec(m_conn, "set enable_sort = on"));
        fail(r);
    }
    PQclear(raw(QStringLiteral("set enable_sort = on"), {}, false));
    bool sorts = false;
    // Matches a step named at the start of the trimmed line or after its arrow, such as "->
    // Incremental Sort", and not the word inside a condition.
    static const QRegularExpression sortNode(QStringLiteral("(^|->\\s*)(Incremental )?Sort\\b"));
    for (int i = 0; i < PQntuples(r) && !sorts; ++i)
        sorts = sortNode.match(QString::fromUtf8(PQgetvalue(r, i, 0)).trimmed()).hasMatch();
    PQclear(r);
    return sorts;
}

// Only a yes is remembered; after a no the server is asked again at the next call.
bool ServerEngine::hasSupport()
{
    if (m_support) return true;
    PGresult* r = raw(QStringLiteral("select to_regclass('public.qv_change_stamp') is not null and to_regtype('qv_text') is not null"));
    m_support = PQntuples(r) > 0 && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    return m_support;
}

void ServerEngine::createSupport()
{
    if (hasSupport()) return;
    for (const QString& d : serverDomainStatements()) {
        // The third word is the domain's name: "create domain qv_text ..." gives qv_text. It is
        // looked up first because PostgreSQL has no "if not exists" for domains.
        const QString name = d.section(QLatin1Char(' '), 2, 2);
        PGresult* r = raw(QStringLiteral("select to_regtype($1) is null"), {name});
        const bool missing = PQgetvalue(r, 0, 0)[0] == 't';
        PQclear(r);
        if (missing) PQclear(raw(d));
    }
    PQclear(raw(QStringLiteral("create table if not exists qv_change_stamp (n bigint not null)")));
    // Functions of the file's SQL that the server lacks.
    PQclear(raw(QStringLiteral(
        "create or replace function qv_concat_step(acc text, v text, sep text) returns text language sql immutable as "
        "$$ select case when v is null then acc when acc is null then v else acc || sep || v end $$")));
    // The form without a separator uses a comma. Nulls are skipped: 'a', null, 'b' goes from null
    // to 'a', stays 'a' and ends as 'a,b'.
    PQclear(raw(QStringLiteral("create or replace function qv_concat_step(acc text, v text) returns text language sql immutable as "
                               "$$ select qv_concat_step(acc, v, ',') $$")));
    // Comes after both step functions, which the aggregates refer to.
    PQclear(raw(QStringLiteral("do $$ begin "
                               "if to_regprocedure('group_concat(text)') is null then "
                               "create aggregate group_concat(text) (sfunc = qv_concat_step, stype = text); end if; "
                               "if to_regprocedure('group_concat(text,text)') is null then "
                               "create aggregate group_concat(text, text) (sfunc = qv_concat_step, stype = text); end if; end $$")));
    // Counts from 1 and gives 0 when b does not occur: instr('abc', 'b') is 2.
    PQclear(raw(QStringLiteral("create or replace function instr(a text, b text) returns integer language sql immutable as "
                               "$$ select strpos(a, b) $$")));
    // A domain is traced to its base type first, so a column of a domain over text answers 'text'
    // like a plain one. Booleans count as integers, as the file stores them.
    PQclear(raw(QStringLiteral(
        "create or replace function typeof(v anyelement) returns text language sql stable as "
        "$$ select case when v is null then 'null' else (select case when b in ('bigint'::regtype, 'integer'::regtype, "
        "'smallint'::regtype, 'boolean'::regtype) then 'integer' when b in ('double precision'::regtype, 'real'::regtype, "
        "'numeric'::regtype) then 'real' when b = 'bytea'::regtype then 'blob' else 'text' end "
        "from (select coalesce(nullif(t.typbasetype, 0), t.oid)::regtype as b from pg_type t where t.oid = pg_typeof(v)) s) end $$")));
    // The table needs its one row, because commit() only updates it: without a row the counter
    // would never move. A second run adds nothing.
    PQclear(raw(QStringLiteral("insert into qv_change_stamp (n) select 0 where not exists (select 1 from qv_change_stamp)")));
    m_support = false;
    m_tables.clear();
}

} // namespace qv
