#pragma once
// Hang bills: taking a hung bill back into the bill window, settling it later through the payment
// step, and deleting its 挂帐单 row.
#include "checkout/payment.h"
#include "data/refusal.h"

#include <QString>
#include <optional>

namespace qv {
class Database;
}

namespace qv::bill {

// 取单: what the bill window is given for the hang bill, with 临时消费商品 refilled from the
// bill's stored lines. One transaction. Nothing when the hang bill is gone.
struct TakenHangBill {
    double productRate = 1;  // the member level's 产品折扣, for the 会员折扣 text
    QString note;            // 备注信息 of the hang bill
    double amount = 0;       // 挂帐金额
};
std::optional<TakenHangBill> takeHangBill(Database& db, const QString& hangNo, const QString& level);

struct HangSettlement {
    QString billNo;  // 挂帐单号 = the bill's 消费编号
    QString card;
    double amount = 0;  // 挂帐金额
    QString note;
    PaymentChoice payment;  // 挂单 is not offered here
};
struct HangSettled {
    Payment payment;
    double balance = 0;  // 卡内余额 after the payment
};
struct HangOutcome {
    std::optional<HangSettled> done;  // nothing: refused or payment stopped, nothing written
    Check refusal;
};
// 收费确定 of a taken hang bill: the payment (card balance read in the transaction), the bill's
// payment columns and status "已结帐", the card part off the balance, the 挂帐单 row removed.
// Stock, lines, points and commissions were booked when the bill was hung and stay as they are.
// Refused with kHangBillGone, nothing written, when the 挂帐单 row is gone or the bill is no
// longer "挂单" (paid or deleted at another till since it was taken back).
extern const QString kHangBillGone;
HangOutcome settleHangBill(Database& db, const HangSettlement& h);

// 删除 on the hang-bill list: only "超级用户" may delete.
Check checkHangBillDelete(const QString& operatorName);
// Deletes the 挂帐单 row only: the bill stays in 会员消费 with the status "挂单".
void deleteHangBill(Database& db, const QString& hangNo, const QString& card);

} // namespace qv::bill
