#include "maintenance/TbackupForm.h"

#include "data/OstrelDM.h"
#include "maintenance/TselctdirectoryForm.h"
#include "maintenance/backup_restore.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TbackupForm* backupForm = nullptr;

TbackupForm::TbackupForm(QWidget* parent) : QvDialog(QStringLiteral("数据备份"), parent)
{
    setObjectName(QStringLiteral("backupForm"));
    folderEdit = new QLineEdit(this);
    folderEdit->setMinimumWidth(360);
    chooseFolderButton = new QPushButton(QStringLiteral("选择路径"), this);
    makeOkCancel(backupButton, cancelButton, QStringLiteral("备份"));
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(folderEdit, QStringLiteral("备份路径："), this), 0, 0);
    g->addWidget(folderEdit, 0, 1);
    g->addWidget(chooseFolderButton, 0, 2);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(backupButton);
    row->addWidget(cancelButton);
    g->addLayout(row, 1, 0, 1, 3);
    connect(chooseFolderButton, &QPushButton::clicked, this, &TbackupForm::chooseFolderClicked);
    connect(backupButton, &QPushButton::clicked, this, &TbackupForm::backupClicked);
    finishSetup(false);
}

int TbackupForm::openWindow()
{
    folderEdit->setText(qv::defaultBackupFolder());
    return showModal();
}

void TbackupForm::chooseFolderClicked() { selctdirectoryForm->openFor(folderEdit); }

void TbackupForm::backupClicked()
{
    const qv::MaintenanceOutcome r = qv::backupDatabase(mainDb(), folderEdit->text());
    if (!r.done) {
        qv::ui::showError(r.message);
        folderEdit->setFocus();
        return;
    }
    qv::ui::showNotice(r.message);
    accept();
}
