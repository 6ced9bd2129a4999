#pragma once
// The business actions the crash driver runs in a child process, each with the fixture it needs.
#include <QString>
#include <functional>
#include <vector>

namespace qv {
class Database;
}

namespace qv::crash {

struct Action {
    QString name;
    // Adds what the action works on to a fresh database (run once, before any kill).
    std::function<void(Database&)> prepare;
    // The action itself, as the window would call it; throws when it is refused (a fixture fault).
    std::function<void(Database&)> run;
};

const std::vector<Action>& actions();

} // namespace qv::crash
