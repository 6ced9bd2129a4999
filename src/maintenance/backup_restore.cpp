/*
 * Copies the open database into a folder, and swaps a chosen copy in for the live file. Both
 * actions hand over to their server versions when the connection is to a server. A restore checks
 * the chosen file, makes sure of being the sole user, copies the file beside the live one, closes
 * the connection, swaps and reopens. Before the close a failure leaves the live file alone; after
 * it, the old file is put back.
 */
#include "maintenance/backup_restore.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/db_files.h"
#include "data/file_users.h"
#include "data/install_settings.h"
#include "data/private_files.h"
#include "data/values.h"
#include "maintenance/server_maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace qv {

namespace {
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }


// Puts from in the place of to in one step, replacing to.
bool replaceFile(const QString& from, const QString& to)
{
    // QFile::rename refuses an existing target, while this rename replaces it. The error_code form
    // reports failure without throwing.
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    return !ec;
}
} // namespace

QString defaultBackupFolder() { return shown(dataDir() + QStringLiteral("backup")); }

QString backupTarget(const QString& typedFolder) { return typedFolder + QDir::separator() + kBackupFileName; }

MaintenanceOutcome backupDatabase(Database& db, const QString& typedFolder, const LongStepRunner& runLongStep)
{
    auto failed = [&typedFolder](const QString& why) {
        return MaintenanceOutcome{false, QStringLiteral("数据备份失败！\n备份路径：%1\n原因：%2。").arg(typedFolder, why)};
    };
    if (db.isServer()) return backupServer(installSettings().server, typedFolder, runLongStep);
    if (trimmed(typedFolder).isEmpty()) return failed(QStringLiteral("没有选择备份路径"));
    if (!QFileInfo(typedFolder).isDir()) return failed(QStringLiteral("文件夹不存在"));
    try {
        // Cleaning removes the doubled separator: with "/" as separator, a typed "/data/" gives
        // "/data//member.zmb" and then "/data/member.zmb".
        const std::function<void()> step = [&] { copyOpenDatabase(db, QDir::cleanPath(backupTarget(typedFolder))); };
        if (runLongStep) runLongStep(step);
        else step();
    } catch (const DbError& e) {
        return failed(e.text());
    }
    return {true, QStringLiteral("恭喜，您已经备份数据成功！")};
}

Check restoreRefusal(const QString& chosenFile)
{
    // Blankness is the one thing tested here; a missing or foreign file is left to the check in
    // restoreDatabase.
    if (trimmed(chosenFile).isEmpty()) return refuseError(QStringLiteral("还原文件名称不能为空！"), QStringLiteral("file"));
    return std::nullopt;
}

const QStringList& coreTables()
{
    static const QStringList tables{QStringLiteral("会员信息"), QStringLiteral("储值卡等级"), QStringLiteral("优惠方式"),
                                    QStringLiteral("操作人员"), QStringLiteral("工作人员操作权限"),
                                    QStringLiteral("会员消费"), QStringLiteral("消费商品"), QStringLiteral("商品信息")};
    return tables;
}

namespace detail {

bool reopen(TOstrelDMForm& dm, const QString& live, const QString& key, QString* failureText)
{
    try {
        // Tested first so that a missing file is reported with its path.
        if (!QFileInfo::exists(live)) throw DbError(QStringLiteral("找不到数据库文件：") + shown(live));
        dm.openDatabase(live, key, installSettings().initialSuperPassword);
        return true;
    } catch (const DbError& e) {
        if (failureText) *failureText = e.text();
        return false;
    }
}

bool swapInAndReopen(TOstrelDMForm& dm, const QString& live, const QString& key, const QString& replacement,
                     QString* failureText, bool* reconnected)
{
    const QString aside = live + QStringLiteral(".old");
    // A leftover from an earlier run would make both the hard link and the fallback rename below
    // fail.
    QFile::remove(aside);
    // The old file stays reachable beside the live name; the new one then takes the live name in
    // one step, so that there is no moment without a database file of that name.
    std::error_code ec;
    std::filesystem::create_hard_link(fsPath(live), fsPath(aside), ec);
    const bool linked = !ec;
    // Where hard links are not available the live file is renamed instead, and its name is then
    // missing until the replacement takes it.
    if (!linked && !QFile::rename(live, aside)) {
        *failureText = QStringLiteral("无法移开原数据文件“%1”").arg(shown(live));
        // Nothing has been moved yet, so dropping the copy and reopening the live file is enough.
        QFile::remove(replacement);
        *reconnected = reopen(dm, live, key, nullptr);
        return false;
    }
    // Serves both later failures. If the replacement already has the live name but will not open,
    // the old file overwrites it here. The first reason is kept, and a failed reopening is added
    // to it.
    auto putBack = [&](const QString& why) {
        replaceFile(aside, live);
        QFile::remove(replacement);
        QString reopenText;
        *reconnected = reopen(dm, live, key, &reopenText);
        *failureText = why;
        if (!*reconnected) *failureText += QStringLiteral("；原数据文件也无法重新打开：") + reopenText;
        return false;
    };
    if (!replaceFile(replacement, live)) return putBack(QStringLiteral("无法把新数据文件放到“%1”").arg(shown(live)));
    QString openText;
    if (!reopen(dm, live, key, &openText)) return putBack(QStringLiteral("新数据文件无法打开（%1）").arg(openText));
    // The old file is given up after the new one has opened, not earlier.
    QFile::remove(aside);
    *reconnected = true;
    return true;
}

} // namespace detail

MaintenanceOutcome restoreDatabase(TOstrelDMForm& dm, const QString& chosenFile, const LongStepRunner& runLongStep)
{
    if (dm.mainADOC.isServer()) return restoreServer(dm, installSettings().server, chosenFile, runLongStep);
    // An empty path or key on the connection falls back to the configured one.
    const QString live = dm.mainADOC.path().isEmpty() ? databasePath() : dm.mainADOC.path();
    const QString key = dm.mainADOC.key().isEmpty() ? installSettings().databasePassword : dm.mainADOC.key();
    auto failed = [&chosenFile](const QString& why, bool unchanged) {
        return QStringLiteral("数据恢复失败！\n恢复文件：%1\n原因：%2。%3")
            .arg(chosenFile, why, unchanged ? QStringLiteral("\n当前数据没有改变。") : QString());
    };

    // The chosen file is checked and copied beside the live file while the live one stays open.
    const QString incoming = live + QStringLiteral(".restore");
    const auto runLong = [&runLongStep](const std::function<void()>& step) {
        if (runLongStep) runLongStep(step);
        else step();
    };
    try {
        runLong([&] { checkDatabaseFile(chosenFile, key, coreTables()); });
    } catch (const DbError& e) {
        // The connection has not been touched, so listsClosed keeps its default of false.
        return {false, failed(e.text(), true), dm.mainADOC.isOpen()};
    }
    // Another till with the file open would go on writing into the replaced file.
    const SoleFileUser sole(live);
    // The object lives until the function returns, so it spans the copy, the swap and the
    // reopening.
    if (!sole.ok())
        return {false, failed(QStringLiteral("其他收银台（或另一个本程序）正在使用数据库，请先退出它们再恢复"), true), dm.mainADOC.isOpen()};
    QString why;
    bool copied = false;
    runLong([&] { copied = copyFileReplacing(chosenFile, incoming, &why); });
    if (!copied) return {false, failed(why, true), dm.mainADOC.isOpen()};

    // Closed this late so that the slow check and copy are already done.
    dm.closeDatabase();
    bool reconnected = false;
    // The reconnected flag also picks the message: the line saying the data is unchanged appears
    // if the old file opened again.
    if (!detail::swapInAndReopen(dm, live, key, incoming, &why, &reconnected))
        return {false, failed(why, reconnected), reconnected, true};
    return {true, QStringLiteral("恭喜，您已经恢复数据成功！"), true, true};
}

} // namespace qv
