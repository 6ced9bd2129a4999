/*
 * Gives each test a fresh database by copying a template whose schema is built once, either as a
 * file or on a PostgreSQL server. onServer() makes the choice from an environment variable. On the
 * server a maintenance connection creates, copies and drops databases, and an advisory lock keeps
 * parallel test processes from building the template at the same time. TestDb and TestDataModule
 * take a copy in their constructors and give it up in their destructors, where the connection must
 * be closed before the database is dropped.
 */
#include "support/test_db.h"

#include "data/clock.h"
#include "data/install_settings.h"
#include "data/password.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <libpq-fe.h>
#include <test_server_config.h>
#include <stdexcept>

namespace qv::test {

namespace {

constexpr const char* kTemplate = "qv_template";
constexpr long long kTemplateLock = 0x51765454;  // test runs making the template wait for each other

// A connection to the server's maintenance database, for creating and dropping test databases.
class Maintenance {
public:
    Maintenance()
    {
        const ServerSettings s = testServer();
        // The byte arrays are named so that they outlive the connect call, which receives plain
        // pointers into them.
        const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), user = s.user.toUtf8(),
                         password = s.password.toUtf8(), sslmode = s.sslmode.toUtf8();
        const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", nullptr};
        const char* values[] = {host.constData(), port.constData(), "postgres", user.constData(), password.constData(), sslmode.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error("cannot reach the test server " + s.describe().toStdString() + ": " + PQerrorMessage(m_conn));
        run("set client_min_messages = warning");
    }
    ~Maintenance() { PQfinish(m_conn); }
    // Turns a failed statement into an exception that carries the SQL. The message is copied out
    // before PQclear, since it belongs to the result.
    void run(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        const std::string err = PQresultErrorMessage(r);
        PQclear(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(sql.toStdString() + ": " + err);
    }
    QStringList column(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        QStringList out;
        for (int i = 0; i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        return out;
    }

private:
    PGconn* m_conn = nullptr;
};

// Connects on first use, so runs on database files never need a server, and keeps that one
// connection until the process ends.
Maintenance& maintenance()
{
    static Maintenance m;
    return m;
}

QString createFromTemplate(const QString& from = QLatin1String(kTemplate))
{
    static int counter = 0;
    // Process id and counter keep names apart between and within running processes, for example
    // qvt_4711_2_83021; the random part helps when an id comes round again. makeServerTemplate
    // finds leftovers by the prefix qvt_.
    const QString name = QStringLiteral("qvt_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(++counter).arg(QRandomGenerator::global()->bounded(1000000));
    maintenance().run(QStringLiteral("create database %1 template %2").arg(name, from));
    return name;
}

// Builds under another name and renames at the end, so qv_template exists only with a complete
// schema; a failed build is dropped by the next one. The caller must hold kTemplateLock, as the
// building name is the same for every process. PostgreSQL accepts a different collation only for
// copies of template0.
void buildTemplate(Maintenance& m)
{
    setHashCost(HashCost::Minimum);
    const QString building = QStringLiteral("qv_template_build");
    m.run(QStringLiteral("drop database if exists %1 with (force)").arg(building));
    // The C collation: text orders and compares byte for byte, as in the file.
    m.run(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'").arg(building));
    {
        // The inner block ends the connection before the rename, which PostgreSQL refuses while a
        // session is using the database.
        ServerSettings s = testServer();
        s.name = building;
        Database db;
        db.openServer(s);
        Transaction tx(db);
        createSchema(db, QStringLiteral("9627"));
        tx.commit();
    }
    m.run(QStringLiteral("drop database if exists %1 with (force)").arg(QLatin1String(kTemplate)));
    m.run(QStringLiteral("alter database %1 rename to %2").arg(building, QLatin1String(kTemplate)));
}

} // namespace

bool onServer() { return qEnvironmentVariable("QV_TEST_BACKEND") == QLatin1String("server"); }

// The environment variable wins over the path set at configure time. Keys absent from the file
// keep the defaults of ServerSettings. The database name is left empty for the caller to fill in,
// as serverFor does.
ServerSettings testServer()
{
    const QString configured = QString::fromUtf8(QV_TEST_SERVER_CONFIGURED);  // -DQV_TEST_SERVER=… at configure time
    const QString path = qEnvironmentVariable("QV_TEST_SERVER", configured);
    if (path.isEmpty())
        throw std::runtime_error("server tests need QV_TEST_SERVER: the path of a settings file with a [database] section "
                                 "(host, port, user, password, sslmode) of a server whose user may create databases, "
                                 "e.g. from bash scripts/server.sh --createdb");
    if (!QFileInfo(path).isFile()) throw std::runtime_error("QV_TEST_SERVER names no file: " + path.toStdString());
    QSettings ini(path, QSettings::IniFormat);
    if (!ini.childGroups().contains(QStringLiteral("database")))
        throw std::runtime_error("QV_TEST_SERVER has no [database] section: " + path.toStdString());
    ServerSettings s;
    s.host = ini.value(QStringLiteral("database/host"), s.host).toString();
    s.port = ini.value(QStringLiteral("database/port"), s.port).toInt();
    s.user = ini.value(QStringLiteral("database/user"), s.user).toString();
    const QVariant pw = ini.value(QStringLiteral("database/password"));
    // QSettings reads an unquoted value with commas as a list, so a password such as a,b arrives
    // in two parts and is joined again.
    s.password = pw.typeId() == QMetaType::QStringList ? pw.toStringList().join(QLatin1Char(',')) : pw.toString();
    s.sslmode = ini.value(QStringLiteral("database/sslmode"), s.sslmode).toString();
    s.name.clear();
    return s;
}

void makeServerTemplate()
{
    Maintenance m;
    // Waits here while another process holds the lock. It belongs to the session and not to a
    // transaction, so it has to be released on the failure path too.
    m.run(QStringLiteral("select pg_advisory_lock(%1)").arg(kTemplateLock));
    try {
        // Test databases left by an earlier run that was stopped.
        for (const QString& old : m.column(QStringLiteral("select datname from pg_database where datname like 'qvt\\_%'")))
            m.run(QStringLiteral("drop database if exists %1 with (force)").arg(old));
        buildTemplate(m);
    } catch (...) {
        m.run(QStringLiteral("select pg_advisory_unlock(%1)").arg(kTemplateLock));
        throw;
    }
    m.run(QStringLiteral("select pg_advisory_unlock(%1)").arg(kTemplateLock));
}

QString createServerDatabase()
{
    Maintenance& m = maintenance();
    static bool checked = false;
    // Asked once per process. The lock is taken before looking, or two processes could both find
    // no template and both build it.
    if (!checked) {
        // Run outside CTest (no fixture): the first test makes the template when there is none.
        m.run(QStringLiteral("select pg_advisory_lock(%1)").arg(kTemplateLock));
        const bool have = !m.column(QStringLiteral("select 1 from pg_database where datname = '%1'").arg(QLatin1String(kTemplate))).isEmpty();
        try {
            if (!have) buildTemplate(m);
        } catch (...) {
            m.run(QStringLiteral("select pg_advisory_unlock(%1)").arg(kTemplateLock));
            throw;
        }
        m.run(QStringLiteral("select pg_advisory_unlock(%1)").arg(kTemplateLock));
        checked = true;
    }
    return createFromTemplate();
}

QString copyServerDatabase(const QString& from)
{
    return createFromTemplate(from);
}

// Called from destructors, where an escaping exception would end the program, so a failure is
// swallowed; the next makeServerTemplate removes what is left. An empty name means a file-based
// test and returns before any server is contacted.
void dropServerDatabase(const QString& name)
{
    if (name.isEmpty()) return;
    try {
        maintenance().run(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    } catch (const std::exception&) {
    }
}

ServerSettings serverFor(const QString& name)
{
    ServerSettings s = testServer();
    s.name = name;
    return s;
}

// Built on the first call and reused by later ones; the folder lasts until the process ends.
QString templatePath()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        setHashCost(HashCost::Minimum);
        path = dir.path() + QStringLiteral("/template.zmd");
        Database db;
        db.open(path, kKey, true);
        createSchema(db, QStringLiteral("9627"));
        db.close();
    }
    return path;
}

TestDb::TestDb()
{
    m_path = m_dir.path() + QStringLiteral("/member.zmd");
    m_db = std::make_unique<Database>();
    if (onServer()) {
        m_serverName = createServerDatabase();
        m_db->openServer(serverFor(m_serverName));
        // In file mode m_serverName stays empty, which makes the drop in the destructor do
        // nothing.
        return;
    }
    QFile::copy(templatePath(), m_path);
    m_db->open(m_path, kKey);
}

TestDb::~TestDb()
{
    m_db.reset();
    dropServerDatabase(m_serverName);
}

// Opens a second connection to the same database, for tests in which two of them meet.
void TestDb::openAnother(Database& db) const
{
    if (onServer()) db.openServer(serverFor(m_serverName));
    else db.open(m_path, kKey);
}

TestDataModule::TestDataModule()
{
    setHashCost(HashCost::Minimum);
    QDir().mkpath(m_dir.path() + QStringLiteral("/data"));
    setExeDir(m_dir.path());
    // These settings are global, so they start from defaults and nothing chosen by an earlier test
    // stays in force.
    installSettings() = InstallSettings();
    installSettings().exitCopyFolder = m_dir.path() + QStringLiteral("/qvbak/");
    installSettings().hashCost = QStringLiteral("minimum");
    // The data module is created once and then kept; the destructor below closes its database but
    // does not delete it, so the next test opens a new copy in the same object.
    if (!OstrelDMForm) OstrelDMForm = new TOstrelDMForm;
    if (onServer()) {
        m_serverName = createServerDatabase();
        installSettings().backend = Backend::Server;
        installSettings().server = serverFor(m_serverName);
        installSettings().databasePassword = installSettings().server.password;
        OstrelDMForm->openServerDatabase(installSettings().server, QStringLiteral("9627"));
        return;
    }
    QFile::copy(templatePath(), dbPath());
    OstrelDMForm->openDatabase(dbPath(), kKey, QStringLiteral("9627"));
}

TestDataModule::~TestDataModule()
{
    if (OstrelDMForm) OstrelDMForm->closeDatabase();
    setExeDir(QString());
    setFixedNow(QDateTime());
    dropServerDatabase(m_serverName);
}

} // namespace qv::test
