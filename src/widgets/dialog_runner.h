#pragma once
// Every modal exec() of our own dialogs goes through runModal, so tests can script nested flows:
// a script receives the dialog, fills it and presses its buttons, and returns the result code.
#include <functional>

class QDialog;

namespace qv::ui {

using DialogScript = std::function<int(QDialog*)>;
int runModal(QDialog* dialog);
void setDialogScript(DialogScript script);  // empty: the real exec()

} // namespace qv::ui
