/*
 * Runs the shared list actions on a data set and turns a DbError into an error box and a false
 * result.
 */
#include "widgets/list_actions.h"

#include "data/dataset.h"
#include "widgets/messages.h"

namespace qv::ui {

bool deleteCurrentRow(qv::DataSet& ds)
{
    // Checked before asking, so no confirmation appears without a row.
    if (!ds.isOpen() || ds.isEmpty()) return false;
    if (!confirmDelete()) return false;
    try {
        ds.deleteRow();
    } catch (const qv::DbError& e) {
        showError(e.text());
        return false;
    }
    return true;
}

bool reopenUnfiltered(qv::DataSet& ds)
{
    try {
        ds.close();
        ds.clearFilter();
        ds.open();
    } catch (const qv::DbError& e) {
        showError(e.text());
        return false;
    }
    return true;
}

} // namespace qv::ui
