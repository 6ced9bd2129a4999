/*
 * Gives modal dialogs their common frame, OK and Cancel buttons, and a size that fits the screen,
 * and adds helpers for captions and input methods. A dialog sets its layout before finishSetup,
 * which skips the size constraint if there is none. Each show then sizes and centres the dialog
 * again.
 */
#include "widgets/dialog_base.h"

#include "widgets/dialog_runner.h"
#include "widgets/input_conventions.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

QvDialog::QvDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
}

void QvDialog::finishSetup(bool enterMovesOn, bool focusColours)
{
    if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (enterMovesOn) qv::ui::installEnterMovesOn(this);
    if (focusColours) qv::ui::installFocusColours(this);
}

int QvDialog::showModal() { return qv::ui::runModal(this); }

void QvDialog::makeOkCancel(QPushButton*& ok, QPushButton*& cancel, const QString& okText, const QString& cancelText)
{
    ok = new QPushButton(okText, this);
    cancel = new QPushButton(cancelText, this);
    // Inside a QDialog buttons are auto-default, and a focused one would take Enter from the
    // default button. Only cancel is connected here; ok is left to the caller.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QHBoxLayout* QvDialog::okCancelRow(QPushButton*& ok, QPushButton*& cancel, const QString& okText, const QString& cancelText)
{
    makeOkCancel(ok, cancel, okText, cancelText);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void QvDialog::fitInto(const QSize& area)
{
    QLayout* l = layout();
    if (!l) return;
    const QSize want = m_preferred.isValid() ? m_preferred : l->totalSizeHint();
    // The minimum is applied last and wins: 900 × 700 wanted in 800 × 600 with a minimum of 500 ×
    // 650 gives 800 × 650.
    const QSize size = want.boundedTo(area).expandedTo(l->totalMinimumSize());
    // At its natural size the dialog stays under the layout's control and follows later changes of
    // its contents.
    if (size == l->totalSizeHint() && !m_preferred.isValid()) {
        l->setSizeConstraint(QLayout::SetFixedSize);
        return;
    }
    // SetFixedSize must go first, or the layout would put its own size hint back over the size set
    // here.
    l->setSizeConstraint(QLayout::SetNoConstraint);
    setFixedSize(size);
}

void QvDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        // The title bar and borders of the window manager; assumed before the first show.
        const QSize frame = frameGeometry().size() - size();
        fitInto(g.size() - (frame.height() > 0 ? frame : QSize(8, 30)));
        move(g.center() - QPoint(width() / 2, height() / 2));
    }
}

namespace qv::ui {

QLabel* captionFor(QWidget* field, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setBuddy(field);
    field->setAccessibleName(caption);
    return l;
}

static QList<QPointer<QWidget>>& imeFields()
{
    static QList<QPointer<QWidget>> fields;
    return fields;
}

// Entries are not removed: the QPointer of a deleted field turns null and is skipped below. A
// field registered after a name was applied gets none until the next call.
void registerInputMethodField(QWidget* field) { imeFields().append(field); }

void applyInputMethodName(const QString& name)
{
    for (const auto& f : imeFields())
        if (f) setInputMethodName(f, name);
}

} // namespace qv::ui
