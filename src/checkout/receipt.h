#pragma once
// The consumption receipt: what it shows for a bill, and its narrow page (58 mm wide, every
// printed line 6 mm, margins 10 mm in all: 64 mm for a bill with the plain bands and no lines).
#include "reports/report.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace qv {
class Database;

struct ReceiptLine {
    QString item;      // 商品名称
    double quantity;   // 数量
    double price;      // the unit price after discount, to the cent
    double amount;     // the amount after discount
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

    // How the bill was paid, as stored with it.
    QString payment;  // 收款方式
    bool hung = false;  // 结帐状态 "挂单": not paid yet
    double cardPart = 0, cashPart = 0, creditPart = 0;
    // Cash tendered at the till; known only when the receipt is printed at the end of the sale.
    std::optional<double> tendered;
    // The member's card balance and points: after the bill when printed at its settlement, the
    // present ones on a reprint. No balance for the walk-in card; points only when points are on.
    std::optional<double> balance;
    bool showPoints = false;
    int pointsEarned = 0;  // 所得积分 of the bill
    int pointsTotal = 0;   // 会员积分 of the member
    QString operatorName;  // 操作员 of the bill
    bool reprint = false;
};

// Reads the receipt of a stored bill. Printed at the end of its settlement (reprint false): the
// name on the bill (for a hung bill the customer's typed name) and the present time. Reprinted
// from the bill list (reprint true): the member record's name and the bill's own time of sale.
// The lines are the bill's stored lines in the order they were entered. No bill: nothing.
std::optional<Receipt> readReceipt(Database& db, const QString& billNumber, bool reprint);

// The receipt as a report for the engine and the preview; its page is as long as its lines.
report::Report receiptReport(const Receipt& receipt);
// Page length of the receipt: 10 mm of margins and 6 mm for every printed line.
double receiptLengthMm(const Receipt& receipt);

} // namespace qv
