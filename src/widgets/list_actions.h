#pragma once
// Actions shared by the lists: the delete button of a maintenance list, and opening a pick list
// afresh.
namespace qv {
class DataSet;
}

namespace qv::ui {
// The delete button: nothing when the list is closed or empty, then the confirmation, then the
// current row deleted through the object (a database error is shown). Returns whether the row
// was deleted.
bool deleteCurrentRow(qv::DataSet& ds);
// Reads the object again from the database with no filter, before a pick list shows it; a database
// error is shown and gives false.
bool reopenUnfiltered(qv::DataSet& ds);
}
