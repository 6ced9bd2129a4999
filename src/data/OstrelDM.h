#pragma once
// The data module: the one connection mainADOC and every shared data-access object.
#include "data/dataset.h"
#include "data/OstrelDM_catalogue.h"

#include <QObject>

class TOstrelDMForm : public QObject {
    Q_OBJECT
public:
    explicit TOstrelDMForm(QObject* parent = nullptr);
    ~TOstrelDMForm() override;

    // Opens the database file with the installation's password. A missing file is created with the
    // schema and its fixed rows; a file that will not open (wrong password, damaged) throws DbError.
    void openDatabase(const QString& path, const QString& key, const QString& initialSuperPassword);
    // The same on a PostgreSQL server: an empty database gets the schema and its fixed rows, one of
    // ours is upgraded, one that is no database of ours is refused (DbError).
    void openServerDatabase(const qv::ServerSettings& server, const QString& initialSuperPassword);
    // Closes every shared object, then the connection (exit copy, restore, compaction).
    void closeDatabase();

    // Every shared object, in catalogue order.
    QList<qv::DataSet*> sharedObjects() const;
    qv::DataSet* object(const QString& name) const;
    // The big lists, read windowed.
    QList<qv::DataSet*> windowedObjects();

    qv::Database mainADOC;

#define QV_DECLARE_OBJECT(name, sql) qv::DataSet name;
    QV_SHARED_OBJECTS(QV_DECLARE_OBJECT)
#undef QV_DECLARE_OBJECT
};

extern TOstrelDMForm* OstrelDMForm;

// Shorthand for the rules: the data module's connection.
qv::Database& mainDb();
