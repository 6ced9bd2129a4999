#pragma once
// The input conventions every data-entry dialog installs in one line each.
#include <QObject>
#include <QString>

class QAbstractButton;
class QKeySequence;
class QWidget;
class QLineEdit;

namespace qv::ui {

// Enter and Return are swallowed and move the focus to the next control in tab order.
void installEnterMovesOn(QWidget* dialog);
// Enter on a focused push or tool button presses it, in every window of the program (a button
// otherwise takes only Space). Installed once for the application; installing again does nothing.
void installEnterPressesButtons();
// A key that presses the button at once wherever the focus is in its window (a button's own
// shortcut shows a pressed button first and clicks a moment later). Only while it is enabled.
void pressOnKey(QAbstractButton* button, const QKeySequence& key);
// The focused text box turns aqua with blue text; the others go back to the window colour.
void installFocusColours(QWidget* dialog);

enum class KeyFilter { Whole, Decimal, SignedDecimal };
// Drops keys other than digits (and "." / "-" where the filter allows them) and backspace, and
// refuses pasted, dropped or input-method text holding any other character. The rules still read
// and check what the box holds (text set by the program is not filtered).
void installKeyFilter(QLineEdit* edit, KeyFilter kind);

// Applies the input-method name read from the INI file to a field.
void setInputMethodName(QWidget* field, const QString& name);

} // namespace qv::ui
