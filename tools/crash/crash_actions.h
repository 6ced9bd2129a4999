#pragma once
// The business actions the crash driver runs in a child process, each with the fixture it needs.
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace qv {
class Database;
}

namespace qv::crash {

struct Action {
    Action(QString n, std::function<void(Database&)> p, std::function<void(Database&)> r, bool changes = true,
           std::function<QString(const QString&)> v = {}, bool inPlace = true)
        : name(std::move(n)), prepare(std::move(p)), run(std::move(r)), changesState(changes), verify(std::move(v)),
          writesInPlace(inPlace) {}
    QString name;
    // Adds what the action works on to a fresh database (run once, before any kill).
    std::function<void(Database&)> prepare;
    // The action itself, as the window would call it, on the data module's connection to the file;
    // throws when it is refused (a fixture fault).
    std::function<void(Database&)> run;
    // False for an action that leaves the tables as they were (a backup, a compaction).
    bool changesState = true;
    // A further check of the folder after a kill (for example the backup copy), empty when fine.
    std::function<QString(const QString& dbPath)> verify;
    // False for an action that writes other files (a copy, a replacement) instead of changing the
    // database file: it need not be refused on a read-only database file.
    bool writesInPlace = true;
    // True for an action done in several transactions on purpose (the day's reminders): a run left
    // half way (killed, or stopped by a full disk) is finished by the next one, so the check runs it
    // again on what was left and expects the state after.
    bool resumable = false;
};

// An action refused as the program refuses it: a message for the cashier, nothing changed.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The data folder's files of an action: the folder of the database file.
QString folderOf(const QString& dbPath);

const std::vector<Action>& actions();

} // namespace qv::crash
