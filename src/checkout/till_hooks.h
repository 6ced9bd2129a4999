#pragma once
// What the till calls on that lives elsewhere in the program, set once at start-up.
#include <QString>
#include <functional>

namespace qv::bill {

// Shows the consumption receipt of a bill in the print preview and returns when the preview is
// closed. reprint: 打印单据 for a stored bill (its own time of sale) instead of the receipt of the
// bill just settled. Unset: no receipt is shown.
using ReceiptHook = std::function<void(const QString& billNo, bool reprint)>;
ReceiptHook& receiptHook();

} // namespace qv::bill
