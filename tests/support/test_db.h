#pragma once
// Real databases for tests: one template made by the schema code per run, copied per test. On the
// file (the default) the template is a file; with QV_TEST_BACKEND=server the tests run against the
// PostgreSQL server named by the settings file in QV_TEST_SERVER (a [database] section with host,
// port, user, password, sslmode; the user may create databases), each on its own database copied
// from the template database qv_template and dropped at its end.
#include "data/OstrelDM.h"
#include "data/install_settings.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Failure output shows texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral("|")).toStdString(); }
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (v.isNull()) *os << "null";
    else *os << v.typeName() << ':' << v.toString().toStdString();
}
inline void PrintTo(const QVector<QVariant>& row, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(row[i], os);
    }
    *os << '}';
}

namespace qv::test {

inline const QString kKey = QStringLiteral("qe37nd52vakp");

// True when this test run is against a server (QV_TEST_BACKEND=server).
bool onServer();
// The server of this run, with the database name left to the caller. Throws std::runtime_error
// with the reason when the run is against a server but none is configured.
ServerSettings testServer();
// Makes (again) the template database on the server from the schema code; run once per test run
// (the CTest fixture Server.Template) and by the first test that finds none.
void makeServerTemplate();
// A new database on the test server copied from the template, and its removal.
QString createServerDatabase();
void dropServerDatabase(const QString& name);
// A new database copied from another of this run's (which nothing may be connected to), and the
// settings that open one by name.
QString copyServerDatabase(const QString& from);
ServerSettings serverFor(const QString& name);

// Tests about the file itself (its key, compaction, damage check, locks, copies) say so on a server.
#define QV_FILE_ONLY() \
    do { \
        if (::qv::test::onServer()) GTEST_SKIP() << "about the file itself"; \
    } while (0)

// Tests of what only a server has (its copies, dumps and restores) say so on the file.
#define QV_NEEDS_SERVER() \
    do { \
        if (!::qv::test::onServer()) GTEST_SKIP() << "needs the server: runs as Server.…"; \
    } while (0)

// A fresh copy of the template database in its own temporary folder.
class TestDb {
public:
    TestDb();
    ~TestDb();
    Database& db() { return *m_db; }
    const QString& path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

    // The server database of this test (empty on the file).
    const QString& serverName() const { return m_serverName; }
    // Opens db as another connection to the same database (a second till).
    void openAnother(Database& db) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_serverName;
    std::unique_ptr<Database> m_db;
};

// The template file (created on first use).
QString templatePath();

// Sets up the data module on a fresh copy: OstrelDMForm with mainADOC open, exe folder = the copy's.
class TestDataModule {
public:
    TestDataModule();
    ~TestDataModule();
    Database& db() { return OstrelDMForm->mainADOC; }
    QString dir() const { return m_dir.path(); }
    QString dbPath() const { return m_dir.path() + QStringLiteral("/data/member.zmd"); }
    const QString& serverName() const { return m_serverName; }

private:
    QTemporaryDir m_dir;
    QString m_serverName;
};

} // namespace qv::test
