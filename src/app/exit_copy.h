#pragma once
// The dated copy of the database made at every exit, and the pruning of old copies.
#include <QDate>
#include <QString>

namespace qv {

// "member" + yymmdd + ".zmb"
QString exitCopyName(const QDate& day);

// Copies the (closed, still encrypted) database file into the folder, replacing the day's copy,
// then deletes the "*.zmb" files created more than 15 days before today. A folder that cannot be
// made, or a failed copy, is passed over silently. Returns whether the copy was written.
bool makeExitCopy(const QString& databaseFile, const QString& folder, const QDate& today);

// Deletes "*.zmb" files (not folders) whose creation date (UTC) is before today - 15 days.
void pruneExitCopies(const QString& folder, const QDate& today);

} // namespace qv
