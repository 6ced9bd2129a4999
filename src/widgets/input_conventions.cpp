#include "widgets/input_conventions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>
#include <QValidator>
#include <QWidget>

namespace qv::ui {

namespace {

// The Enter of the number pad comes with the keypad modifier.
bool isEnter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(ev);
            if (isEnter(k)) {
                auto* w = qobject_cast<QWidget*>(obj);
                // A push button with the focus takes Enter as a press, as a cashier expects; check
                // boxes and radio buttons move on like the fields.
                if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
                    auto* b = static_cast<QAbstractButton*>(w);
                    if (ev->type() == QEvent::KeyPress && b->isEnabled()) b->click();
                    ev->accept();
                    return true;
                }
                if (ev->type() == QEvent::KeyPress && w) {
                    QWidget* next = w->nextInFocusChain();
                    while (next && next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisibleTo(w->window())))
                        next = next->nextInFocusChain();
                    if (next) next->setFocus(Qt::TabFocusReason);
                }
                ev->accept();
                return true;
            }
        }
        return false;
    }
};

class EnterPressesButtons : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
        auto* b = qobject_cast<QAbstractButton*>(obj);
        // Push and tool buttons only: check boxes and radio buttons keep their own keys.
        if (!b || !(qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b))) return false;
        if (!isEnter(static_cast<QKeyEvent*>(ev)) || !b->hasFocus()) return false;
        if (b->isEnabled()) b->click();
        return true;
    }
};

class FocusColours : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusIn) {
            auto* w = static_cast<QWidget*>(obj);
            for (QLineEdit* e : w->window()->findChildren<QLineEdit*>()) e->setStyleSheet(QString());
            w->setStyleSheet(QStringLiteral("background-color: rgb(0,255,255); color: rgb(0,0,255);"));
        }
        return false;
    }
};

// The characters a numeric box takes, whether typed or not.
bool allowedInBox(QChar c, KeyFilter kind)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    if (c == QLatin1Char('.')) return kind != KeyFilter::Whole;
    if (c == QLatin1Char('-')) return kind == KeyFilter::SignedDecimal;
    return false;
}

// Pasted, dropped and input-method text passes the same filter as keys: a change that would put
// any other character in the box is refused as a whole and the box keeps its text.
class NumericText : public QValidator {
public:
    NumericText(KeyFilter kind, QObject* parent) : QValidator(parent), m_kind(kind) {}
    State validate(QString& text, int&) const override
    {
        for (const QChar c : text)
            if (!allowedInBox(c, m_kind)) return Invalid;
        return Acceptable;
    }
private:
    KeyFilter m_kind;
};

class NumericKeys : public QObject {
public:
    NumericKeys(KeyFilter kind, QObject* parent) : QObject(parent), m_kind(kind) {}
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(ev);
        const QString t = k->text();
        if (t.isEmpty()) return false;  // navigation and editing keys without text pass
        if (k->key() == Qt::Key_Backspace) return false;
        if (t.size() != 1) return true;
        const QChar c = t.at(0);
        if (c.unicode() < 32) return false;  // control characters (Enter, Tab, Esc) go on
        return !allowedInBox(c, m_kind);
    }
private:
    KeyFilter m_kind;
};

} // namespace

void installEnterMovesOn(QWidget* dialog)
{
    auto* f = new EnterMovesOn(dialog);
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) continue;  // memos keep their line breaks
        w->installEventFilter(f);
    }
}

void installEnterPressesButtons()
{
    static QPointer<QObject> installed;
    if (installed || !qApp) return;
    installed = new EnterPressesButtons(qApp);
    qApp->installEventFilter(installed);
}

void pressOnKey(QAbstractButton* button, const QKeySequence& key)
{
    auto* shortcut = new QShortcut(key, button->window());
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible()) button->click();
    });
}

void installFocusColours(QWidget* dialog)
{
    auto* f = new FocusColours(dialog);
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) e->installEventFilter(f);
}

void installKeyFilter(QLineEdit* edit, KeyFilter kind)
{
    edit->installEventFilter(new NumericKeys(kind, edit));
    edit->setValidator(new NumericText(kind, edit));
}

void setInputMethodName(QWidget* field, const QString& name)
{
    // Linux offers no per-field switch of the input-method engine; the name is kept on the field
    // and Chinese input is allowed there, which the engine of the desktop then serves.
    field->setProperty("inputMethodName", name);
    field->setAttribute(Qt::WA_InputMethodEnabled, true);
}

} // namespace qv::ui
