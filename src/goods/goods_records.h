#pragma once
// Goods categories, goods and service items, and stock movements: the rules behind the goods page
// and its dialogs. Messages are the ones the windows show.
#include "data/dataset.h"

#include <QStringList>

namespace qv::goods {

// Items of this category are service items: their stock never moves.
inline const QString kServiceCategory = QStringLiteral("服务类");
inline const QString kAllCategories = QStringLiteral("所有类别");

// The result of a rule: an empty message means it went ahead.
struct Outcome {
    QString message;
    QString field;       // the control that takes the focus
    bool warning = false;  // exclamation icon instead of the error icon
    bool ok() const { return message.isEmpty(); }
};


// ---- categories
QStringList categoryNames(Database& db);
// Refusal of 修改类别 / 删除类别 for the reserved category, or an empty outcome.
Outcome checkCategoryChange(const QString& name, bool deleting);
// 确定 of the category dialog: adds a row, or changes the row with key id.
Outcome saveCategory(Database& db, bool adding, int id, const QString& code, const QString& name);

// ---- goods items
struct GoodsInput {
    QString category;
    QString code;
    QString name;
    QString salePrice;   // the currency edits' texts
    QString buyPrice;
    QString unit;
    QString quantity;    // opening stock (adding only)
    QString minRate;
    int mode = 0;        // 0 无提成, 1 按比例提成, 2 按金额提成
    QString commission;  // percent or yuan per unit
};
// 保存 of the goods dialog: the checks in their order, then the item (and, when added with a
// stock other than 0, its opening movement dated today) in one transaction.
Outcome saveGoods(Database& db, bool adding, int id, const GoodsInput& in);

// Filter of the goods grid: category (unless empty or 所有类别) and name, both literal substrings.
RowFilter goodsFilter(const QString& category, const QString& nameText);

// ---- stock movements
// 确定 of the receipt/return dialog: one journal row (+quantity, or −quantity for a return) and
// the item's stored stock moved by the same quantity, together or not at all. An empty quantity
// is 0; a quantity that is not a number, below 0 or too large is refused. newStock is the stock
// stored afterwards.
Outcome recordMovement(Database& db, int itemId, const QString& code, const QString& category, bool isReturn,
                       const QString& quantityText, const QString& note, double* newStock = nullptr);

} // namespace qv::goods
