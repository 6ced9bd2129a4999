/*
 * Finds the server settings, creates and drops the database of a run, and opens or fills the shop
 * on either a file or a server. On a server, a ServerScratch must exist first: its constructor
 * creates the database, settings() gives the way to it, and its destructor drops it unless it is
 * to be kept. makeShop() then fills the target, after which openShop() reaches it through the data
 * module and openPlain() through a bare Database. Failures in reading settings come back as an
 * empty result with a reason, while those on the server are thrown as DbError.
 */
#include "target.h"

#include "shop.h"

#include "data/OstrelDM.h"
#include "data/db.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace qv::conc {

QString Target::describe() const
{
    return isServer() ? server.describe() : QStringLiteral("file %1").arg(file);
}

// The reason is written only on failure, and why must not be null. A path that is a directory is
// refused like one that does not exist.
std::optional<ServerSettings> readServerSettings(const QString& confPath, QString* why)
{
    if (!QFileInfo(confPath).isFile()) {
        *why = QStringLiteral("no settings file %1").arg(confPath);
        return std::nullopt;
    }
    const InstallSettings s = InstallSettings::load(confPath);
    if (s.backend != Backend::Server) {
        *why = QStringLiteral("%1 names no server ([database] backend=postgresql)").arg(confPath);
        return std::nullopt;
    }
    return s.server;
}

QString testServerConf(QString* why)
{
    const QString conf = qEnvironmentVariable("QV_TEST_SERVER");
    if (conf.isEmpty())
        *why = QStringLiteral("QV_TEST_SERVER is not set: it must name a settings file with the [database] lines of a server "
                              "whose user may create databases (bash scripts/server.sh --createdb DIR prints them)");
    return conf;
}

// The process id keeps runs of different processes apart, and the counter keeps apart the runs
// within one: in process 4711 the second call with qv_conc gives qv_conc_4711_2. Lower case is
// needed because quotedName() refuses capitals.
QString scratchName(const QString& prefix)
{
    static int count = 0;
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++count).toLower();
}

namespace {

QString quotedName(const QString& name)
{
    // Only names this tool makes reach here; refuse anything else rather than quote it.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!plain.match(name).hasMatch()) throw DbError(QStringLiteral("not a plain database name: %1").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A plain libpq connection to the server's maintenance database: creating and dropping a database
// is no statement of a transaction, which every write through qv::Database is.
class Maintenance {
public:
    explicit Maintenance(const ServerSettings& s)
    {
        // These arrays own the bytes that the pointers in values refer to, so they must live until
        // the connect call returns.
        const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), user = s.user.toUtf8(), password = s.password.toUtf8(),
                         sslmode = s.sslmode.toUtf8();
        // Both lists are matched by position and end with a null pointer. The database is postgres
        // because the scratch database does not exist yet when it is created, and a session cannot
        // drop the database it is connected to.
        const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", nullptr};
        const char* values[] = {host.constData(), port.constData(), "postgres", user.constData(), password.constData(), sslmode.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw DbError(QStringLiteral("cannot reach %1: %2").arg(s.describe(), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
        // Silences notices, such as the one that "drop database if exists" gives when the database
        // is already gone.
        run(QStringLiteral("set client_min_messages = warning"));
    }
    ~Maintenance() { PQfinish(m_conn); }
    Maintenance(const Maintenance&) = delete;
    Maintenance& operator=(const Maintenance&) = delete;
    void run(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        // The message belongs to the result, so it is copied before PQclear() frees it.
        const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw DbError(sql + QStringLiteral(": ") + error);
    }

private:
    PGconn* m_conn = nullptr;
};

} // namespace

ServerScratch::ServerScratch(const ServerSettings& admin, const QString& name, bool keep) : m_admin(admin), m_name(name), m_keep(keep)
{
    // This connection lasts only for the one statement. template0 is named because PostgreSQL
    // refuses a differing encoding or collation when copying another template. If the creation
    // fails, the constructor throws, the destructor does not run, and no drop is tried.
    Maintenance m(m_admin);
    // The C collation: text orders and compares byte for byte, as in the database file.
    m.run(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'").arg(quotedName(m_name)));
}

ServerScratch::~ServerScratch()
{
    if (m_keep) return;
    // An exception leaving a destructor would end the program, so it is caught here.
    try {
        Maintenance m(m_admin);
        // Force ends sessions still connected, such as one left by a till that was killed, which
        // would otherwise make the drop fail.
        m.run(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(m_name)));
    } catch (const DbError&) {
        // A database left behind costs room on the server, nothing else; the run's result stands.
    }
}

ServerSettings ServerScratch::settings() const
{
    ServerSettings s = m_admin;
    s.name = m_name;
    return s;
}

void openShop(TOstrelDMForm& dm, const Target& t, const QString& key, const QString& superPassword)
{
    if (t.isServer())
        dm.openServerDatabase(t.server, superPassword);
    else
        dm.openDatabase(t.file, key, superPassword);
}

// seedShop() needs the tables in place. For a file, createSchema() makes them here; on a server,
// openShop() is the only step before seeding, so the schema has to come from the data module's
// opening.
void makeShop(const Target& t, const QString& key, const QString& superPassword)
{
    if (!t.isServer()) {
        Database db;
        db.open(t.file, key, true);
        createSchema(db, superPassword);
        seedShop(db);
        return;
    }
    TOstrelDMForm dm;
    openShop(dm, t, key, superPassword);
    seedShop(dm.mainADOC);
    dm.closeDatabase();
}

void openPlain(Database& db, const Target& t, const QString& key)
{
    if (t.isServer())
        db.openServer(t.server);
    else
        db.open(t.file, key);
}

} // namespace qv::conc
