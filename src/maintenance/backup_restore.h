#pragma once
// Backup of the open database into a chosen folder, and restore of a chosen copy over the live file.
#include "data/refusal.h"

#include <QString>

#include <functional>

class TOstrelDMForm;

namespace qv {

class Database;

inline const QString kBackupFileName = QStringLiteral("member.zmb");

// What a maintenance action ended with: the message to show and whether it succeeded.
// reconnected: the program is connected to its data (again); listsClosed: the connection was
// closed on the way, so every list of the main window must be opened again.
struct MaintenanceOutcome {
    bool done = false;
    QString message;
    bool reconnected = true;
    bool listsClosed = false;
};

// Runs the long step of an action; a window runs it on a worker thread and keeps painting.
using LongStepRunner = std::function<void(const std::function<void()>& step)>;

// Folder preset in the backup and restore windows: the data folder followed by "backup".
QString defaultBackupFolder();
// The folder as typed followed by a separator and "member.zmb" (a folder typed with a trailing
// separator gives a doubled one, which the file system takes as one).
QString backupTarget(const QString& typedFolder);

// 备份: a consistent copy of the open database as "member.zmb" in the folder, replacing an
// earlier one. A missing folder is reported, never created.
MaintenanceOutcome backupDatabase(Database& db, const QString& typedFolder, const LongStepRunner& runLongStep = {});

// The blank-name refusal of 恢复 (field "file").
Check restoreRefusal(const QString& chosenFile);

// 恢复: the chosen file must open with the database password as one of our databases; only then
// is the live file moved aside, the copy put in its place and the connection re-opened. On any
// failure the old file is put back and re-opened, and the message says what happened.
// The check and the copy are the long step.
MaintenanceOutcome restoreDatabase(TOstrelDMForm& dm, const QString& chosenFile, const LongStepRunner& runLongStep = {});

// The tables every database of this program has held from its first version.
const QStringList& coreTables();

namespace detail {
// Puts replacement in the place of the closed live file, keeping the old one beside it until the
// connection re-opens on the new one; otherwise the old file comes back and is re-opened.
// failureText receives the reason when it returns false.
bool swapInAndReopen(TOstrelDMForm& dm, const QString& live, const QString& key, const QString& replacement,
                     QString* failureText, bool* reconnected);
// Re-opens the live file after a failed action; false with the provider's text when it will not open.
bool reopen(TOstrelDMForm& dm, const QString& live, const QString& key, QString* failureText);
} // namespace detail

} // namespace qv
