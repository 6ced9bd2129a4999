/*
 * Runs a backup from a small path dialog. The folder goes from the picker, or from typing, into
 * the path box, and the backup button hands the box's text to the backup routine behind a progress
 * window. A failure keeps the dialog open for another try, while success closes it.
 */
#include "maintenance/TbackupForm.h"

#include "data/OstrelDM.h"
#include "maintenance/TselctdirectoryForm.h"
#include "maintenance/backup_restore.h"
#include "widgets/messages.h"
#include "widgets/progress_window.h"

#include <QLineEdit>
#include <QPushButton>

TbackupForm* backupForm = nullptr;

TbackupForm::TbackupForm(QWidget* parent) : PathDialog(QStringLiteral("数据备份"), parent)
{
    setObjectName(QStringLiteral("backupForm"));
    buildPathRow(folderEdit, chooseFolderButton, backupButton, cancelButton, QStringLiteral("备份路径："), QStringLiteral("选择路径"),
                 QStringLiteral("备份"));
    connect(chooseFolderButton, &QPushButton::clicked, this, &TbackupForm::chooseFolderClicked);
    connect(backupButton, &QPushButton::clicked, this, &TbackupForm::backupClicked);
}

void TbackupForm::chooseFolderClicked() { selctdirectoryForm->openFor(folderEdit); }

void TbackupForm::backupClicked()
{
    ProgressWindow progress;
    progress.begin(QStringLiteral("数据备份"), QStringLiteral("正在备份，请稍候......"), false);
    // For a file database the folder checks run on this thread and the copy goes through the
    // runner. The step is captured by reference, so the runner has to finish it before returning.
    const qv::MaintenanceOutcome r = qv::backupDatabase(mainDb(), folderEdit->text(), [&progress](const std::function<void()>& step) {
        progress.runOnWorker([&step](qv::ui::Progress&) { step(); });
    });
    progress.end();
    if (!r.done) {
        qv::ui::showError(r.message);
        folderEdit->setFocus();
        return;
    }
    qv::ui::showSuccess(r.message);
    accept();
}
