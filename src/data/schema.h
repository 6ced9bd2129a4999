#pragma once
// Creation of a new database file: every table in column order, the fixed rows and the indexes.
#include "data/db.h"

namespace qv {

// The guarded functions, as the rights check names them.
const QStringList& guardedFunctions();

// Creates the tables, indexes and fixed rows in an open, empty, keyed database.
// The super user's password is stored as a hash of initialSuperPassword.
void createSchema(Database& db, const QString& initialSuperPassword);

// Brings a database made by an earlier build up to this build's schema: creates the tables, columns,
// indexes and triggers it lacks and drops the indexes this build retired, in one transaction; never
// changes or removes a table or column. Returns true when something changed.
bool upgradeSchema(Database& db);

// The work tables every connection keeps as its own temporary tables, and their creation (run by
// Database::open on every connection).
QStringList connectionTables();
void createConnectionTables(Database& db);

// Every table the program uses, in creation order.
QStringList schemaTables();

// Throws DbError when an open, keyed database lacks one of the tables every database of this
// program has held from the start (those of the fixed rows): the file is no complete database of
// ours (made by another program, or cut short), and upgrading it would only hide that.
void checkOurDatabase(Database& db);

} // namespace qv
