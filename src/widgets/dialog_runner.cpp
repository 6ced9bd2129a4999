/*
 * Hands a dialog to the installed script, or runs its own exec() when none is set.
 */
#include "widgets/dialog_runner.h"

#include <QDialog>

namespace qv::ui {

namespace {
DialogScript g_script;
}

int runModal(QDialog* dialog)
{
    if (g_script) return g_script(dialog);
    return dialog->exec();
}

void setDialogScript(DialogScript script) { g_script = std::move(script); }

} // namespace qv::ui
