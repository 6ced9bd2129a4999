/*
 * Asks for a file name, copies the server's data into that file on a worker while a progress
 * window shows, and ends with one message. The server and the file's password come from
 * installSettings(), so the user chooses only the name. Leaving the dialog without a file ends
 * silently.
 */
#include "maintenance/copy_to_file_ui.h"

#include "data/install_settings.h"
#include "data/server_copy.h"
#include "maintenance/backup_restore.h"
#include "widgets/dialog_runner.h"
#include "widgets/file_dialogs.h"
#include "widgets/messages.h"
#include "widgets/progress_window.h"

#include <QDir>
#include <QFileDialog>

namespace qv::ui {

void copyServerToNewFile(QWidget* parent)
{
    QFileDialog dlg(parent, QStringLiteral("复制到新数据文件"));
    dlg.setObjectName(QStringLiteral("copyToFileDialog"));
    prepareFileDialog(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The copy never replaces a file: the dialog need not ask.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setNameFilter(QStringLiteral("*.zmd"));
    // A typed name without an extension gets this one: "shop" becomes "shop.zmd".
    dlg.setDefaultSuffix(QStringLiteral("zmd"));
    dlg.setDirectory(QDir::fromNativeSeparators(defaultBackupFolder()));
    dlg.selectFile(QStringLiteral("member.zmd"));
    if (runModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString file = dlg.selectedFiles().first();

    ProgressWindow progress;
    progress.begin(QStringLiteral("复制到新数据文件"), QStringLiteral("正在复制，请稍候......"), false);
    CopyOutcome r;
    // The lambda fills r by reference and r is read below, so runOnWorker() must not return before
    // the lambda has finished.
    progress.runOnWorker(
        [&](Progress& p) {
            r = copyServerToFile(installSettings().server, file, installSettings().filePassword,
                                 [&p](const QString&, qint64 done, qint64 total) { p.set(done, total); });
        },
        false);
    progress.end();
    if (r.done) showSuccess(r.message);
    else showError(r.message);
}

} // namespace qv::ui
