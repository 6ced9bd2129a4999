#pragma once
// 会员退货: goods coming back from the current member, booked as a bill of their own with negative
// quantities and amounts. The goods go back into stock, the amount is credited to the card, and
// 累计消费 and the points go down by what the same bill would have earned. One transaction.
#include "data/refusal.h"
#include "members/levels.h"

#include <QString>
#include <optional>

namespace qv {
class Database;
}

namespace qv::bill {

// After the password: the day's next bill number (to show; the booking takes it again), the
// level's rates (1 when the level is gone) and the points base; 临时消费商品 starts empty. The
// bill's commission shares are left alone: a return has none. One transaction.
struct ReturnStart {
    QString billNo;
    Rates rates;
    double pointsBase = 0;
};
ReturnStart startReturn(Database& db, const QString& level);

// What the return window holds when 确定 is pressed.
struct NewReturn {
    QString card;
    QString name;        // the member's name
    QString modeName;    // 优惠方式 as the cashier front shows it
    QString level;       // 会员等级 as the window shows it
    QString amount;      // 此次退货金额共计, as typed
    QString pointsBase;  // between "退货" and "元积一分", as typed
    QString note;
};
struct BookedReturn {
    QString billNo;
    double amount = 0;    // A, to the cent
    double cashBack = 0;  // taken off the credit by the discount mode
    int points = 0;       // taken back
    // The member's row afterwards, for the cashier front.
    int memberPoints = 0;
    double balance = 0;
};
struct ReturnBooking {
    std::optional<BookedReturn> done;  // nothing: refused, nothing written
    Check refusal;
};
ReturnBooking bookReturn(Database& db, const NewReturn& r);

} // namespace qv::bill
