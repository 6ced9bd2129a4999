#pragma once
// Base of every dialog: centred on the screen, fixed size, close box only.
#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;

class QvDialog : public QDialog {
    Q_OBJECT
public:
    explicit QvDialog(const QString& title, QWidget* parent = nullptr);

    // Call at the end of construction: fixes the size to the layout and, for data-entry
    // dialogs, installs Enter-moves-on (and the focus colours where the window takes them).
    void finishSetup(bool enterMovesOn, bool focusColours = false);
    // Shows the dialog modally through the dialog runner, centred on the screen.
    int showModal();

    // The size the dialog opens with where the screen has room for it (else what its layout asks).
    void setPreferredSize(const QSize& size) { m_preferred = size; }
    // Sizes the dialog for a screen of this client area: the preferred size where it fits, else as
    // large as the area allows, never smaller than its layout needs. A dialog stays fixed in size.
    void fitInto(const QSize& area);

protected:
    // The OK / cancel pair at the foot of a dialog, created on this dialog in that order. ok is
    // the dialog's default: Enter presses it where Enter does not move on (in a data-entry dialog
    // Enter moves on and presses it once the focus is on it). Neither is an auto-default, so the
    // default stays ok wherever the focus is. cancel closes the dialog with reject(), ok is left
    // for the caller to connect.
    void makeOkCancel(QPushButton*& ok, QPushButton*& cancel, const QString& okText = QStringLiteral("确定"),
                      const QString& cancelText = QStringLiteral("取消"));
    // The same pair, right-aligned behind a stretch in a row for the caller's layout.
    QHBoxLayout* okCancelRow(QPushButton*& ok, QPushButton*& cancel, const QString& okText = QStringLiteral("确定"),
                             const QString& cancelText = QStringLiteral("取消"));

    void showEvent(QShowEvent* e) override;

private:
    QSize m_preferred;
};

namespace qv::ui {
// A caption label that is the buddy of its field, so screen readers name the field by it.
QLabel* captionFor(QWidget* field, const QString& caption, QWidget* parent);
// Fields that take the input-method name of the INI file at start-up.
void registerInputMethodField(QWidget* field);
void applyInputMethodName(const QString& name);
} // namespace qv::ui
