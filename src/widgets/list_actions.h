#pragma once
// The delete button of a maintenance list: nothing when the list is closed or empty, then the
// confirmation, then the current row deleted through the object (a database error is shown).
namespace qv {
class DataSet;
}

namespace qv::ui {
// Returns whether the row was deleted.
bool deleteCurrentRow(qv::DataSet& ds);
}
