#pragma once
// The lines of an open consumption bill in the work table 临时消费商品: the one line arithmetic
// used by the bill window's search panel, the goods browser and the custom-price window, the
// quantity check of those three entry paths, and copying a stored bill's lines back for showing.
#include "data/refusal.h"
#include "members/levels.h"

#include <QString>
#include <QVector>
#include <optional>

namespace qv {
class Database;
}

namespace qv::bill {

// An item as a bill line needs it, read by code from 商品信息.
struct GoodsItem {
    QString code;
    QString name;
    double listPrice = 0;    // 预售单价
    double minimumRate = 0;  // 最低折扣
    QString category;        // 所属类别
    int commissionMode = 0;  // 提成类别
    double pool = 0;         // 提成比例/金额
    bool isService() const { return category == kServiceCategory; }
};
std::optional<GoodsItem> findItem(Database& db, const QString& code);
// The item whose code is exactly this one, when one item alone has it (a scanned code); nothing
// when no item or several items carry the code.
std::optional<GoodsItem> itemWithCode(Database& db, const QString& code);

// The rate of an item: the member's service rate for a service item, the product rate for any
// other item (also for a code that is not found), raised to the item's lowest rate.
double itemRate(const Rates& rates, const std::optional<GoodsItem>& item, double minimumRate);

// Discounted unit price and line amount, each to the cent from the unrounded discounted price.
struct LineMoney {
    double unitPrice = 0;
    double amount = 0;
};
LineMoney lineMoney(double price, double rate, double quantity);

// What an entry path appends.
struct NewLine {
    QString code;
    QString name;
    double price = 0;  // undiscounted
    double rate = 1;   // 打折率
    double quantity = 0;
    // The custom-price window may store a typed discounted price; otherwise price × rate to the cent.
    std::optional<double> unitPrice;
};
struct AddedLine {
    int mark = 0;  // 编号 of the work line: ties the line to its commission shares
    double unitPrice = 0;
    double amount = 0;
};
// Appends the line to 临时消费商品 and returns its mark and money.
AddedLine appendLine(Database& db, const NewLine& line);

// Quantity boxes of the three entry paths, as typed.
enum class EmptyQuantity {
    One,           // the search panel: an empty box is a quantity of 1; 0 and negatives are taken
    RefuseOrZero,  // browser and custom price: empty or zero is refused with the given message
};
// The quantity, or the refusal naming the field (caption without its colon): not a number, below
// 0 (except in the search panel) or too large. field is the refusal's focus key.
struct QuantityRead {
    std::optional<double> quantity;
    Check refusal;
};
QuantityRead readQuantity(const QString& text, const QString& caption, EmptyQuantity empty,
                          const QString& emptyOrZeroMessage = {}, const QString& field = QStringLiteral("quantity"));

// A line of the work table as settlement reads it, in table order.
struct WorkLine {
    int mark = 0;
    QString code, name;
    double price = 0, rate = 1, quantity = 0, amount = 0;
};
QVector<WorkLine> workLines(Database& db);

// The bill's lines in the work table: sum of quantities and of line amounts.
struct LineTotals {
    double quantity = 0;
    double amount = 0;
    int lines = 0;
};
LineTotals workTotals(Database& db);
// Removes one work line (by its mark) with its commission shares; returns the line's amount and
// quantity. One transaction.
struct RemovedLine {
    double amount = 0;
    double quantity = 0;
    bool found = false;
};
RemovedLine removeLine(Database& db, int mark);

// Empties 临时消费商品 and copies the stored lines of a bill into it, for showing the bill again:
// 打折率 = 折扣率, discounted unit price = 单价 × 折扣率 to the cent, 合计金额 = 折后金额.
void copyBillLinesToWork(Database& db, const QString& billNo);

} // namespace qv::bill
