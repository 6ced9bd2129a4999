#pragma once
// A label that shows a value (the buddy of its caption label, as the member panel and the dialogs
// lay them out) is read on the accessibility bus by its caption and its value together:
// name "卡内余额：133.45元", value "133.45元". Installed once for the whole program.
namespace qv::ui {
void installValueLabelAccessibility();
}
