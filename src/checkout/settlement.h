#pragma once
// Settling a consumption bill: the bill's lines from the work table 临时消费商品, its payment, stock,
// cash-back of the discount mode, points, commissions, the member's balance, accumulated
// consumption, points and automatic level — all in one transaction, so a failure half-way
// leaves nothing of the bill behind.
#include "checkout/payment.h"
#include "data/refusal.h"
#include "members/levels.h"
#include "points/points_rules.h"

#include <QString>
#include <optional>

namespace qv {
class Database;
}

namespace qv::bill {

// Focus keys of the bill window's fields named by a refusal.
namespace billField {
inline const QString amount = QStringLiteral("amount"), pointsBase = QStringLiteral("pointsBase");
}

// What the bill window holds when 收费确定 is pressed on a new bill.
struct NewBill {
    QString card;
    QString name;      // the member's name: the name on the bill unless the bill is hung
    QString modeName;  // 优惠方式 as the cashier front shows it
    QString level;     // 会员级别 as the window shows it
    QString amount;    // 此次消费金额共计, as typed
    QString pointsBase;  // the amount between "消费" and "元积一分", as typed
    QString note;      // 消费备注
    PaymentChoice payment;
};

struct SettledBill {
    QString billNo;
    QString billName;   // the name on the bill (the typed name for a hung bill)
    double amount = 0;  // A, to the cent
    Payment payment;
    double cashBack = 0;  // credited to the card by the discount mode
    int points = 0;       // earned by this bill
    // The member's row after the bill, for the cashier front.
    int memberPoints = 0;
    double balance = 0;
    std::optional<QString> level;  // the level the automatic rule moved the member to
};
struct Settlement {
    std::optional<SettledBill> done;  // nothing: refused or payment stopped, nothing written
    Check refusal;
};

// 增加消费 after the password check: the bill number of the day, the level's two rates (1 when the
// level is gone), the points base preset from the settings; the bill's commissions and the work
// table 临时消费商品 start empty. One transaction.
struct BillStart {
    QString billNo;
    Rates rates;
    double pointsBase = 0;
};
BillStart startBill(Database& db, const QString& level);

// The amount typed for the bill, to the cent; a text that is not a number gives nothing.
std::optional<double> billAmount(const QString& typed);

// Cash-back of a "消费金额转现金" mode with step S and cash V per step, for a card balance B before
// the bill and the bill amount A: k = trunc(B/S), y = trunc(B − kS + A), n = trunc(y/S), n × V.
// A step of 0 gives no cash-back.
double cashBack(double step, double cashPerStep, double balance, double amount);

// A bill or return for a card no member holds any more (given a new number or deleted at another
// till since the window opened).
inline const QString kMemberGone = QStringLiteral("该会员卡已在其他收银台换卡或删除，本次没有记账，请重新选择会员。");

// The opening of a bill or a return: the amount typed (refused naming amountCaption when it is not
// a number or too large), the card balance before it from the member's row, whether points apply
// and the points base (refused when it is 0 while points apply); refused when the member's row is
// gone.
struct BillOpening {
    double amount = 0;   // A, to the cent
    double balance = 0;  // B from the member's row
    points::PointsSettings settings;
    bool points = false;  // P
    double base = 0;
};
Check openBill(Database& db, const QString& card, const QString& amountText, const QString& amountCaption,
               const QString& pointsBaseText, BillOpening& o);

// The checks that come before the payment dialogs (the amount, the points base while points
// apply) and the card balance B0 the dialogs are shown with. settleNewBill makes them again.
struct BeforePayment {
    double amount = 0;   // A, to the cent
    double balance = 0;  // B0 from the member's row
    Check refusal;
};
BeforePayment checkBeforePayment(Database& db, const NewBill& bill);

// 收费确定 of a new bill. The bill number is taken, and the card balance the payment is tested
// against is read, inside the transaction.
Settlement settleNewBill(Database& db, const NewBill& bill);

// 收费确定 of a stored bill opened from the bill list: only its note changes.
void saveBillNote(Database& db, const QString& billNo, const QString& note);

} // namespace qv::bill
