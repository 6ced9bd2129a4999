#include "checkout/bill_deletion_ui.h"

#include "checkout/bill_deletion.h"
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

namespace qv::ui {

void deleteSelectedBill()
{
    qv::DataSet& bills = OstrelDMForm->ADOQ_xfxx;
    if (!bills.isOpen() || bills.isEmpty()) return;
    if (!confirmDelete()) return;
    const QString billNo = bills.text(QStringLiteral("消费编号"));
    try {
        if (const auto d = qv::bill::deleteBill(mainDb(), billNo)) {
            qv::CurrentMember& m = qv::currentMember();
            m.setPoints(d->points);
            m.setBalance(d->balance);
            m.setRemaining(d->remaining);
        }
    } catch (const qv::DbError& e) {
        showError(e.text());
    }
    // The lists show what is stored now, and the goods of the bill that is current in the bill list.
    if (cashierFront) {
        cashierFront->reloadAfterBill();
        cashierFront->reloadHangBills();
    }
}

} // namespace qv::ui
