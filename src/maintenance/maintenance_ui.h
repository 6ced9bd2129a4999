#pragma once
// What the maintenance windows do to the main window after they changed the data under it.
namespace qv::ui {
// After restore and compaction: every list of the main window opened again on the new
// connection, the cashier front in its cleared state. Nothing when the connection is not open.
void reopenMainWindowLists();
// After data clearing: the cashier front cleared and the event-reminder page rebuilt, since the
// rows they showed are gone.
void refreshAfterClearing();
} // namespace qv::ui
