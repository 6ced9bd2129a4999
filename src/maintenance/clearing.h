#pragma once
// Data clearing (all history in one go) and clearing by date range on the other-settings page.
#include "data/refusal.h"

#include <QString>
#include <QStringList>

namespace qv {

class Database;

// The history tables data clearing empties, in the order it empties them.
const QStringList& historyTables();
// 开始清理: empties the history tables in one transaction; members, cards, goods, employees,
// operators and settings stay as they are.
void clearHistory(Database& db);

// The clearing block as the operator set it: the dates as typed in their boxes.
struct RangeClearing {
    bool bills = false;  // 清除会员消费记录
    QString billsFrom, billsTo;
    bool redemptions = false;  // 清除会员兑换商品记录
    QString redemptionsFrom, redemptionsTo;
    bool points = false;  // 清除会员积分和累计消费金额
};

// What stops the clearing before its question: an operator other than the super user, then a
// date of a ticked row that is not a date. Field keys: "billsFrom", "billsTo", "redemptionsFrom",
// "redemptionsTo".
Check rangeClearingRefusal(const QString& operatorName, const RangeClearing& r);
// The ticked clearings in one transaction. Each range runs from its first day at 00:00 to its
// last day at 00:00, so the last day's own records stay.
void clearByDateRange(Database& db, const RangeClearing& r);

} // namespace qv
