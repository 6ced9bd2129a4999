#pragma once
// After login the database file is checked in the background. Damage found stops the program's
// writing: the choice between 数据恢复 and 退出系统 is on top of every window until answered, and
// either way the program then leaves (after a restore, the next start works on the restored file).
#include <QString>
#include <QStringList>

namespace qv {
struct IntegrityReport;
}

namespace qv::ui {

// Checks the open database once the day's reminders are written (they write to it): the check's
// copy is taken under a short read lock, then checked in a thread of its own. An earlier check
// under way is dropped.
void startIntegrityCheck();
// Drops a check under way and its result (the database was opened again, or the program ends).
void cancelIntegrityCheck();
// Whether a check is waiting to start or running.
bool integrityCheckRunning();

// What the operator reads when the file is damaged.
QString damageMessage(const QString& file, const QStringList& problems);
// The outcome of a check of file: nothing when intact, a line in the log when it could not
// check; on damage the reading in the background stops, and the choice.
void handleIntegrityReport(const qv::IntegrityReport& r, const QString& file);

} // namespace qv::ui
