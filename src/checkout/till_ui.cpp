/*
 * Carries out the till's commands on the current row of the shared bill and hang-bill lists.
 * Commands that need a row read its number through currentOf and do nothing when the list is
 * closed or empty. Opening goes to the bill window, printing to the receipt, and deleting to the
 * database, followed by a reload of the list.
 */
#include "checkout/till_ui.h"

#include "app/session.h"
#include "checkout/TxfdreportForm.h"
#include "checkout/TzjhyxfForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "checkout/hang_bills.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

namespace qv::ui {

namespace {
// The current row's value of an open, non-empty list; empty otherwise.
QString currentOf(const DataSet& ds, const QString& column)
{
    if (!ds.isOpen() || ds.isEmpty()) return {};
    return ds.text(column);
}
} // namespace

void addBill() { zjhyxfForm->startNewBill(); }

void openSelectedBill()
{
    const QString bill = currentOf(OstrelDMForm->ADOQ_xfxx, QStringLiteral("消费编号"));
    if (!bill.isEmpty()) zjhyxfForm->openStoredBill(bill);
}

void printSelectedBill()
{
    const QString bill = currentOf(OstrelDMForm->ADOQ_xfxx, QStringLiteral("消费编号"));
    if (!bill.isEmpty()) showReceipt(bill, true);
}

void takeSelectedHangBill()
{
    const QString hang = currentOf(OstrelDMForm->ADOQ_gzd, QStringLiteral("挂帐单号"));
    if (!hang.isEmpty()) zjhyxfForm->openHangBill(hang);
}

void deleteSelectedHangBill()
{
    const DataSet& ds = OstrelDMForm->ADOQ_gzd;
    const QString hang = currentOf(ds, QStringLiteral("挂帐单号"));
    if (hang.isEmpty()) return;
    // Asked before the confirmation, so an operator without the right is never led through it.
    if (const Check c = bill::checkHangBillDelete(currentOperator())) {
        showWarning(c->message);
        return;
    }
    if (!askOkCancel(QStringLiteral("删除该单据将无法恢复，确定删除吗？"))) return;
    try {
        bill::deleteHangBill(mainDb(), hang, ds.text(QStringLiteral("会员卡号")));
    } catch (const DbError& e) {
        showError(e.text());
    }
    // Runs after a failed delete as well, so the list shows what the database really holds.
    if (cashierFront) cashierFront->reloadHangBills();
}

} // namespace qv::ui
