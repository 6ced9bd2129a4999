#pragma once
// The compaction and data-clearing windows: a read-only note and the button that starts the work.
#include "widgets/dialog_base.h"

class QPlainTextEdit;
class QPushButton;

class NoteDialog : public QvDialog {
    Q_OBJECT
public:
    NoteDialog(const QString& title, const QString& note, const QString& startText, QWidget* parent = nullptr);
    QPlainTextEdit* noteEdit;
    QPushButton* startButton;
};
