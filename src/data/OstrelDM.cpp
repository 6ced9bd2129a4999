#include "data/OstrelDM.h"

#include "data/file_users.h"
#include "data/install_settings.h"
#include "data/private_files.h"
#include "data/schema.h"

#include <QDir>
#include <QFileInfo>

TOstrelDMForm* OstrelDMForm = nullptr;

qv::Database& mainDb() { return OstrelDMForm->mainADOC; }

#define QV_INIT_OBJECT(name, sql) , name(mainADOC, QStringLiteral(#name), QStringLiteral(sql), this)

TOstrelDMForm::TOstrelDMForm(QObject* parent)
    : QObject(parent) QV_SHARED_OBJECTS(QV_INIT_OBJECT)
{
    setObjectName(QStringLiteral("OstrelDMForm"));
    // The big lists (members, bills, lines, deposits, reminders) hold only what is on screen.
    for (qv::DataSet* ds : windowedObjects()) ds->setWindowed(true);
}
#undef QV_INIT_OBJECT

TOstrelDMForm::~TOstrelDMForm()
{
    if (OstrelDMForm == this) OstrelDMForm = nullptr;
}

void TOstrelDMForm::openDatabase(const QString& path, const QString& key, const QString& initialSuperPassword)
{
    if (mainADOC.isOpen()) closeDatabase();
    // A 0-byte file holds nothing: it is made into a new database like a missing one.
    if (QFileInfo::exists(path) && QFileInfo(path).size() > 0) {
        // Before the file is read: a compaction or restore of another till finishes first.
        qv::joinFileUsers(path);
        mainADOC.open(path, key);
        try {
            // A file made by an earlier build gets the tables and columns added since; a file
            // that is no database of ours is refused first.
            qv::checkOurDatabase(mainADOC);
            qv::upgradeSchema(mainADOC);
        } catch (...) {
            mainADOC.close();
            throw;
        }
        return;
    }
    qv::makeOwnerOnlyFolder(QFileInfo(path).absolutePath());
    qv::joinFileUsers(path);
    try {
        mainADOC.open(path, key, true);
        qv::createSchema(mainADOC, initialSuperPassword);
    } catch (...) {
        mainADOC.close();
        QFile::remove(path);  // never leave a half-made file that a later start would take as ours
        throw;
    }
}

void TOstrelDMForm::openServerDatabase(const qv::ServerSettings& server, const QString& initialSuperPassword)
{
    if (mainADOC.isOpen()) closeDatabase();
    mainADOC.openServer(server);
    try {
        // Under the writers' lock: two tills starting at once on an empty database never both
        // create it, and neither upgrades while the other creates.
        qv::Transaction tx(mainADOC);
        if (mainADOC.tableNames().isEmpty()) {
            qv::createSchema(mainADOC, initialSuperPassword);
        } else {
            qv::checkOurDatabase(mainADOC);
            qv::upgradeSchema(mainADOC);
        }
        tx.commit();
    } catch (...) {
        mainADOC.close();
        throw;
    }
}

void TOstrelDMForm::closeDatabase()
{
    for (qv::DataSet* ds : sharedObjects()) ds->close();
    mainADOC.close();
}

QList<qv::DataSet*> TOstrelDMForm::sharedObjects() const
{
    QList<qv::DataSet*> all;
#define QV_LIST_OBJECT(name, sql) all << const_cast<qv::DataSet*>(&name);
    QV_SHARED_OBJECTS(QV_LIST_OBJECT)
#undef QV_LIST_OBJECT
    return all;
}

QList<qv::DataSet*> TOstrelDMForm::windowedObjects()
{
    return {&ADODS_hyxx, &ADODS_hydjxx, &ADODS_jsrxx, &ADODS_listdjhy, &ADODS_zrhy, &ADODS_txhy, &ADODS_xfhy, &ADODS_listhyxx,
            &ADODS_hyqktj, &ADODS_sjtx, &ADOQ_hyxfhz, &ADOQ_hyxfmx, &ADOQ_hycz, &ADOQ_spxfmx, &ADODS_mrtx, &ADOQ_xfxx};
}

qv::DataSet* TOstrelDMForm::object(const QString& name) const
{
    for (qv::DataSet* ds : sharedObjects())
        if (ds->name() == name) return ds;
    return nullptr;
}
