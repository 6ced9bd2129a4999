#pragma once
// Work on whole database files: copies that never leave a half-written target, a consistent copy
// of the open database, the compacted copy, and the check that a file is one of our databases.
#include <QString>
#include <QStringList>

namespace qv {

class Database;

// Copies source to target through a file beside the target, so that a failed copy never destroys
// an existing target; the copy is readable and writable by its owner only. False with the reason
// (for the cashier) when the copy could not be made.
bool copyFileReplacing(const QString& source, const QString& target, QString* reason = nullptr);

// Copies the open database file byte for byte while holding its read lock: no connection can commit
// during the copy, so the copy holds one committed state and stays encrypted. Throws DbError.
void copyOpenDatabase(Database& db, const QString& target);

// Writes a compacted copy of the database file source (open nowhere else) into target, keyed with
// the same password: every table, index and counter, without the free pages; the target is
// owner-only. A target left from an earlier run is replaced. Throws DbError; nothing is left at target on failure.
void writeCompactedCopy(const QString& source, const QString& key, const QString& target);

// Opens the file with the key and checks that it is intact and holds the tables given.
// Throws DbError with the reason.
void checkDatabaseFile(const QString& path, const QString& key, const QStringList& tables);

// What the provider's text of a failed open means for the shop, in the cashier's words; empty for a
// text that needs no explanation.
QString openFailureReason(const QString& providerText);

} // namespace qv
