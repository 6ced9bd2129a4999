#include "maintenance/maintenance_ui.h"

#include "app/TmainForm.h"
#include "app/integrity_check_ui.h"
#include "app/main_page.h"
#include "data/OstrelDM.h"

namespace qv::ui {

void reopenMainWindowLists()
{
    // A check of the file that was there before is of no use now.
    cancelIntegrityCheck();
    if (mainForm && OstrelDMForm && OstrelDMForm->mainADOC.isOpen()) mainForm->openMainLists();
}

void refreshAfterClearing()
{
    if (!mainForm) return;
    for (int page : {0, 3})
        if (MainPage* p = mainForm->page(page)) p->openLists();
}

} // namespace qv::ui
