#pragma once
// Real database files for tests: one template made by the schema code per run, copied per test.
#include "data/OstrelDM.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Failure output shows texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral("|")).toStdString(); }

namespace qv::test {

inline const QString kKey = QStringLiteral("qe37nd52vakp");

// A fresh copy of the template database in its own temporary folder.
class TestDb {
public:
    TestDb();
    ~TestDb();
    Database& db() { return *m_db; }
    const QString& path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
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

private:
    QTemporaryDir m_dir;
};

} // namespace qv::test
