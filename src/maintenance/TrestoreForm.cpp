/*
 * Replaces the live database with a backup picked in a file dialog or typed into the path box. A
 * click first tests for a blank name, then runs the restore behind a progress window and shows the
 * message it returns. A failure leaves the dialog open with the file name still in the box;
 * success closes it.
 */
#include "maintenance/TrestoreForm.h"

#include "data/OstrelDM.h"
#include "maintenance/backup_restore.h"
#include "maintenance/maintenance_ui.h"
#include "widgets/dialog_runner.h"
#include "widgets/messages.h"
#include "widgets/progress_window.h"
#include "widgets/refusal_ui.h"
#include "widgets/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

TrestoreForm* restoreForm = nullptr;

TrestoreForm::TrestoreForm(QWidget* parent) : PathDialog(QStringLiteral("数据恢复"), parent)
{
    setObjectName(QStringLiteral("restoreForm"));
    buildPathRow(fileEdit, chooseFileButton, restoreButton, cancelButton, QStringLiteral("恢复文件："), QStringLiteral("选择文件"),
                 QStringLiteral("恢复"));
    connect(chooseFileButton, &QPushButton::clicked, this, &TrestoreForm::chooseFileClicked);
    connect(restoreButton, &QPushButton::clicked, this, &TrestoreForm::restoreClicked);
}

void TrestoreForm::chooseFileClicked()
{
    QFileDialog dlg(this, QStringLiteral("选择恢复文件"));
    dlg.setObjectName(QStringLiteral("restoreFileDialog"));
    qv::ui::prepareFileDialog(dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("*.zmb"));
    // The dialog starts in the preset backup folder, whatever the path box holds at the moment.
    dlg.setDirectory(QDir::fromNativeSeparators(qv::defaultBackupFolder()));
    if (qv::ui::runModal(&dlg) != QDialog::Accepted) return;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return;
    // The box shows native separators; restoreClicked turns them back before the path is used.
    fileEdit->setText(QDir::toNativeSeparators(files.first()));
}

void TrestoreForm::restoreClicked()
{
    if (const qv::Check refused = qv::restoreRefusal(fileEdit->text())) {
        // The refusal names its field by a key, and this map turns "file" into the edit that takes
        // the focus.
        qv::ui::showRefusal(*refused, {{QStringLiteral("file"), fileEdit}});
        return;
    }
    // Checking and copying a large file takes seconds, and so does reading the lists again.
    ProgressWindow progress;
    progress.begin(QStringLiteral("数据恢复"), QStringLiteral("正在恢复，请稍候......"), false);
    const qv::MaintenanceOutcome r =
        qv::restoreDatabase(*OstrelDMForm, QDir::fromNativeSeparators(fileEdit->text()),
                            [&progress](const std::function<void()>& step) { progress.runOnWorker([&step](qv::ui::Progress&) { step(); }); });
    // This depends on listsClosed and not on done, because a swap that failed has closed the
    // connection too. It runs before progress.end() so that the progress window still covers the
    // reloading.
    if (r.listsClosed) qv::ui::reopenMainWindowLists();
    progress.end();
    if (!r.done) {
        qv::ui::showError(r.message);
        return;
    }
    qv::ui::showSuccess(r.message);
    accept();
}
