#pragma once
// 删除消费: removes a stored bill of any kind (consumption, return, count consumption, hang bill)
// with its lines, commissions and hang-bill row, and gives back what it took: the whole bill
// amount to the card, 累计消费, points, count-card uses and stock. One transaction, working from
// the bill's rows as stored, so a bill already deleted gives back nothing.
#include <QString>
#include <optional>

namespace qv {
class Database;
}

namespace qv::bill {

struct DeletedBill {
    // The member's row after the deletion, for the cashier front.
    double balance = 0;
    int points = 0;
    int remaining = 0;
};

// Nothing when the bill is gone (deleted meanwhile from another window or a stale list).
std::optional<DeletedBill> deleteBill(Database& db, const QString& billNo);

} // namespace qv::bill
