#include "support/test_db.h"

#include "data/clock.h"
#include "data/install_settings.h"
#include "data/password.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>

namespace qv::test {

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
    QFile::copy(templatePath(), m_path);
    m_db = std::make_unique<Database>();
    m_db->open(m_path, kKey);
}

TestDb::~TestDb() { m_db.reset(); }

TestDataModule::TestDataModule()
{
    setHashCost(HashCost::Minimum);
    QDir().mkpath(m_dir.path() + QStringLiteral("/data"));
    QFile::copy(templatePath(), dbPath());
    setExeDir(m_dir.path());
    installSettings() = InstallSettings();
    installSettings().exitCopyFolder = m_dir.path() + QStringLiteral("/qvbak/");
    installSettings().hashCost = QStringLiteral("minimum");
    if (!OstrelDMForm) OstrelDMForm = new TOstrelDMForm;
    OstrelDMForm->openDatabase(dbPath(), kKey, QStringLiteral("9627"));
}

TestDataModule::~TestDataModule()
{
    if (OstrelDMForm) OstrelDMForm->closeDatabase();
    setExeDir(QString());
    setFixedNow(QDateTime());
}

} // namespace qv::test
