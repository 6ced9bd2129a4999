#pragma once
// The consumption receipt: what it shows for a bill, and its narrow page (58 mm wide,
// 64 mm + 6 mm per line).
#include "reports/report.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace qv {
class Database;

struct ReceiptLine {
    QString item;     // 商品名称
    double quantity;  // 数量
    double amount;    // the amount after discount
};

struct Receipt {
    QString billNumber;
    QString shopName;  // 用户名称 of the shop information
    QString shopPhone;
    QString shopAddress;
    QString card;
    QString name;
    QDateTime time;
    QVector<ReceiptLine> lines;
};

// Reads the receipt of a stored bill. Printed at the end of its settlement (reprint false): the
// name on the bill (for a hung bill the customer's typed name) and the present time. Reprinted
// from the bill list (reprint true): the member record's name and the bill's own time of sale.
// The lines are the bill's stored lines in the order they were entered. No bill: nothing.
std::optional<Receipt> readReceipt(Database& db, const QString& billNumber, bool reprint);

// Page length of a receipt with this many lines.
double receiptLengthMm(int lines);

// The receipt as a report for the engine and the preview.
report::Report receiptReport(const Receipt& receipt);

} // namespace qv
