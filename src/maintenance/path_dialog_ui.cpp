/*
 * Gives derived windows a path box with a chooser button above an action and a cancel button.
 * buildPathRow() has to run before openWindow(), because it creates the box that openWindow()
 * fills.
 */
#include "maintenance/path_dialog_ui.h"

#include "maintenance/backup_restore.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

PathDialog::PathDialog(const QString& title, QWidget* parent) : QvDialog(title, parent) {}

void PathDialog::buildPathRow(QLineEdit*& edit, QPushButton*& choose, QPushButton*& action, QPushButton*& cancel,
                              const QString& caption, const QString& chooseText, const QString& actionText)
{
    edit = m_pathBox = new QLineEdit(this);
    edit->setMinimumWidth(360);
    choose = new QPushButton(chooseText, this);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(edit, caption, this), 0, 0);
    g->addWidget(edit, 0, 1);
    g->addWidget(choose, 0, 2);
    g->addLayout(okCancelRow(action, cancel, actionText), 1, 0, 1, 3);
    finishSetup(false);
}

int PathDialog::openWindow()
{
    // Set at every opening, so a path typed the last time does not stay.
    m_pathBox->setText(qv::defaultBackupFolder());
    return showModal();
}
