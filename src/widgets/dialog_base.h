#pragma once
// Base of every dialog: centred on the screen, fixed size, close box only.
#include <QDialog>

class QLabel;

class QvDialog : public QDialog {
    Q_OBJECT
public:
    explicit QvDialog(const QString& title, QWidget* parent = nullptr);

    // Call at the end of construction: fixes the size to the layout and, for data-entry
    // dialogs, installs Enter-moves-on (and the focus colours where the window takes them).
    void finishSetup(bool enterMovesOn, bool focusColours = false);
    // Shows the dialog modally through the dialog runner, centred on the screen.
    int showModal();

protected:
    void showEvent(QShowEvent* e) override;
};

namespace qv::ui {
// A caption label that is the buddy of its field, so screen readers name the field by it.
QLabel* captionFor(QWidget* field, const QString& caption, QWidget* parent);
// Fields that take the input-method name of the INI file at start-up.
void registerInputMethodField(QWidget* field);
void applyInputMethodName(const QString& name);
} // namespace qv::ui
