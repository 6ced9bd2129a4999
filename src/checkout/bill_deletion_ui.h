#pragma once
// 删除消费 on the cashier front: the bill selected in the bill list, after the question.
namespace qv::ui {
void deleteSelectedBill();
}
