/*
 * Keeps the program's single receipt hook, created empty on first use.
 */
#include "checkout/till_hooks.h"

namespace qv::bill {

ReceiptHook& receiptHook()
{
    static ReceiptHook hook;
    return hook;
}

} // namespace qv::bill
