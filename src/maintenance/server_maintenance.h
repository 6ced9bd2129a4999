#pragma once
// Backup, restore, compaction and the exit copy when the shop's data is on a PostgreSQL server:
// dumps written by pg_dump in its own archive form, restored by pg_restore into a fresh database
// that takes the live one's name only after it is checked.
#include "data/install_settings.h"
#include "maintenance/backup_restore.h"

#include <QDate>
#include <QHash>

namespace qv {

// Writes a dump of the server's database into target (through a file beside it, so that an
// earlier target survives a failed dump); the dump is owner-only. The password reaches pg_dump
// through a temporary owner-only password file, never a command line. Throws DbError.
void dumpServerDatabase(const ServerSettings& settings, const QString& target);

// True when the file starts as pg_dump's archive does.
bool isServerDump(const QString& file);

// The rows of every table's data in a dump, as its archive holds them. Throws DbError.
QHash<QString, qint64> dumpRowCounts(const QString& dumpFile);

// 备份 on a server: the dump as "member.zmb" in the folder typed, replacing an earlier one; the
// messages are those of the file's backup.
MaintenanceOutcome backupServer(const ServerSettings& settings, const QString& typedFolder,
                                const LongStepRunner& runLongStep = {});

// 恢复 on a server: the dump is restored into a fresh database beside the live one (the database
// user needs the right to create databases), checked (our tables there, every table's rows as in
// the dump), and only then given the live database's name, while no other till is connected. The
// old database is dropped once the program has connected to the new one; on any failure the live
// database stays as it was and the program is connected to it again.
MaintenanceOutcome restoreServer(TOstrelDMForm& dm, const ServerSettings& settings, const QString& chosenFile,
                                 const LongStepRunner& runLongStep = {});

// 开始压缩 on a server: vacuum and analyse every table of the shop, while the tills go on working.
MaintenanceOutcome compactServer(const ServerSettings& settings, const LongStepRunner& runLongStep = {});

// The copy at exit on a server: a dump named as the file's exit copy ("member<yymmdd>.zmb") in the
// folder, replacing the day's earlier one, then the copies older than 15 days pruned. A folder that
// cannot be made, or a failed dump, is passed over silently. Returns whether the dump was written.
bool makeServerExitCopy(const ServerSettings& settings, const QString& folder, const QDate& today);

} // namespace qv
