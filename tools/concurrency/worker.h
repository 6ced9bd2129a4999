#pragma once
// One till: a child process with its own connection through the data module, running random
// business actions through the rules for a bounded time and logging what each one did.
#include "target.h"

#include <QString>
#include <QStringList>

namespace qv::conc {

struct WorkerOptions {
    Target target;
    QString logPath;
    int worker = 0;
    double seconds = 20;
    quint32 seed = 1;
    int thinkMs = 2;        // a cashier's pause between the steps of a window, outside transactions
    qint64 startAtMs = 0;   // wall-clock moment all workers start together (ms since the epoch)
    QStringList skip;       // actions left out of the mix, by name
};

// Returns the process exit code: 0 when the run completed (whatever the actions' outcomes), 2 when
// the database could not be opened, 3 when the log could not be written, 4 when every action is skipped.
int runWorker(const WorkerOptions& o);

} // namespace qv::conc
