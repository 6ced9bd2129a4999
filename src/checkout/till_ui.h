#pragma once
// The till as the cashier front offers it: its buttons, the bill list's double-click and context
// menu, and the hang-bill tab, each acting on the current member and the list's current row.
namespace qv::ui {

// 增加消费 (button and context menu).
void addBill();
// A double-click on the bill list: the selected bill in the bill window, where only its note changes.
void openSelectedBill();
// 打印单据: the receipt of the selected bill, with its own time of sale.
void printSelectedBill();
// 取单 (button and double-click on the hang-bill list).
void takeSelectedHangBill();
// 删除 on the hang-bill list: only "超级用户", after a confirmation; the bill itself stays.
void deleteSelectedHangBill();

} // namespace qv::ui
