#pragma once
// 顾客消费单: the consumption receipt as a report definition, shown in the print preview.
#include "checkout/receipt.h"

class QWidget;

class TxfdreportForm {
public:
    explicit TxfdreportForm(const qv::Receipt& receipt);

    const qv::report::Report& report() const { return m_report; }
    // Shows the receipt in a new print preview and returns when the operator has closed it.
    void preview(QWidget* parent = nullptr) const;
    // Writes the receipt to a PDF file; false with the reason in *error when it cannot.
    bool writePdf(const QString& path, QString* error = nullptr) const;

private:
    qv::report::Report m_report;
};

namespace qv::ui {
// The receipt of a stored bill in the print preview; the caller waits until it is closed.
// reprint false: at the end of the bill's settlement; true: 打印单据 of the bill list.
// tendered: the cash the customer handed over, printed with the change (known only at the sale).
// An empty bill number does nothing; a bill that is not found, or a database error, is reported.
// The preview stands over parent (the bill window at the end of a sale), so that a window manager
// keeps it above that modal window.
void showReceipt(const QString& billNumber, bool reprint, std::optional<double> tendered = std::nullopt, QWidget* parent = nullptr);
// The same receipt written to a PDF file, without a window.
bool writeReceiptPdf(const QString& billNumber, bool reprint, const QString& path, QString* error = nullptr,
                     std::optional<double> tendered = std::nullopt);
} // namespace qv::ui
