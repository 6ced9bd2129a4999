/*
 * Builds a window with a fixed-size read-only note above one button; nothing is connected here, so
 * whoever creates it must connect startButton to the work.
 */
#include "maintenance/note_dialog_ui.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NoteDialog::NoteDialog(const QString& title, const QString& note, const QString& startText, QWidget* parent)
    : QvDialog(title, parent)
{
    noteEdit = new QPlainTextEdit(this);
    noteEdit->setReadOnly(true);
    noteEdit->setFixedSize(400, 170);
    noteEdit->setPlainText(note);
    startButton = new QPushButton(startText, this);
    // Keeps Enter from starting the work by way of auto-default.
    startButton->setAutoDefault(false);
    auto* l = new QVBoxLayout(this);
    l->addWidget(noteEdit);
    l->addWidget(startButton, 0, Qt::AlignRight);
    finishSetup(false);
}
