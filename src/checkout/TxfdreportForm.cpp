/*
 * Turns a stored bill into a receipt report and shows it in the preview or writes it to a PDF
 * file. Both free functions get their data from receiptOf, which turns a missing bill or a DbError
 * into an error text, so their callers need no handler for that exception.
 */
#include "checkout/TxfdreportForm.h"

#include "data/OstrelDM.h"
#include "reports/TVarnPreview.h"
#include "reports/report_engine_ui.h"
#include "widgets/messages.h"

TxfdreportForm::TxfdreportForm(const qv::Receipt& receipt) : m_report(qv::receiptReport(receipt)) {}

void TxfdreportForm::preview(QWidget* parent) const { qv::ui::showReportPreview(m_report, parent); }

bool TxfdreportForm::writePdf(const QString& path, QString* error) const
{
    return qv::report::writePdf(m_report, path, error);
}

namespace qv::ui {

namespace {
const QString kBillNotFound = QStringLiteral("没有找到这张消费单！");

// An empty result means the bill was not found or the database failed; the text tells which, and
// error may be null.
std::optional<Receipt> receiptOf(const QString& billNumber, bool reprint, std::optional<double> tendered, QString* error)
{
    try {
        auto r = readReceipt(mainDb(), billNumber, reprint);
        if (!r && error) *error = kBillNotFound;
        // Replaces the field even when tendered is empty, so the printed cash comes from the
        // caller alone.
        if (r) r->tendered = tendered;
        return r;
    } catch (const DbError& e) {
        if (error) *error = e.text();
        return std::nullopt;
    }
}
} // namespace

void showReceipt(const QString& billNumber, bool reprint, std::optional<double> tendered, QWidget* parent)
{
    if (billNumber.isEmpty()) return;
    QString error;
    const auto receipt = receiptOf(billNumber, reprint, tendered, &error);
    if (!receipt) {
        showError(error);
        return;
    }
    // The temporary lives until preview returns, which is when the operator closes it.
    TxfdreportForm(*receipt).preview(parent);
}

bool writeReceiptPdf(const QString& billNumber, bool reprint, const QString& path, QString* error, std::optional<double> tendered)
{
    const auto receipt = receiptOf(billNumber, reprint, tendered, error);
    // Without a receipt writePdf is not called, so the text set by receiptOf stays in *error.
    return receipt && TxfdreportForm(*receipt).writePdf(path, error);
}

} // namespace qv::ui
