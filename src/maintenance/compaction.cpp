/*
 * Compacts the database in one of two ways: a server is handed to compactServer(), a file gets a
 * compacted copy that is swapped in for it. The file way depends on its order: check for sole use,
 * close the connection, write the copy, swap and reopen. Once the connection has been closed,
 * every return tells whether it is open again.
 */
#include "maintenance/compaction.h"

#include "data/OstrelDM.h"
#include "data/db_files.h"
#include "data/file_users.h"
#include "data/install_settings.h"
#include "maintenance/server_maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

namespace {
const QString kOtherProgramsOpen = QStringLiteral("压缩失败,可能是其它程序也打开了此数据库，请退出其它程序后再试。");
}

MaintenanceOutcome compactDatabase(TOstrelDMForm& dm, const LongStepRunner& runLongStep)
{
    // On a server the tills go on working: its vacuum needs neither a closed connection nor a new file.
    if (dm.mainADOC.isServer()) return compactServer(installSettings().server, runLongStep);
    // The path and key of the present connection go first; the configured ones fill in when these
    // are empty. The same pair serves the copy and the reopening.
    const QString live = dm.mainADOC.path().isEmpty() ? databasePath() : dm.mainADOC.path();
    const QString key = dm.mainADOC.key().isEmpty() ? installSettings().databasePassword : dm.mainADOC.key();
    const QString compacted = QFileInfo(live).absoluteDir().filePath(kCompactedFileName);

    // Another till with the file open would go on writing into the replaced file.
    const SoleFileUser sole(live);
    if (!sole.ok()) return {false, kOtherProgramsOpen, dm.mainADOC.isOpen(), false};

    dm.closeDatabase();
    QString why;
    bool failed = false;
    // The catch stands outside the runner, so a DbError of the step has to come through
    // runLongStep to be reported.
    try {
        const std::function<void()> step = [&] { writeCompactedCopy(live, key, compacted); };
        if (runLongStep) runLongStep(step);
        else step();
    } catch (const DbError& e) {
        failed = true;
        why = e.text();
    }
    if (failed) {
        QString reopenText;
        const bool reconnected = detail::reopen(dm, live, key, &reopenText);
        QString text = kOtherProgramsOpen;
        if (!reconnected) text += QStringLiteral("\n数据文件无法重新打开：") + reopenText;
        return {false, text, reconnected, true};
    }
    bool reconnected = false;
    if (!detail::swapInAndReopen(dm, live, key, compacted, &why, &reconnected)) {
        return {false, QStringLiteral("压缩后的数据文件没有替换原数据文件（%1）。%2")
                           .arg(why, reconnected ? QStringLiteral("原数据文件保持不变。") : QString()),
                reconnected, true};
    }
    return {true, QStringLiteral("恭喜，您已经压缩数据成功！"), true, true};
}

} // namespace qv
