#pragma once
// The stored rows every kind of bill writes — its lines in 消费商品 and the bill in 会员消费 — and
// the member's totals a bill reads inside its transaction. Consumption bills, returns and count
// consumptions write them through here, so the three keep one column order.
#include <QString>

namespace qv {
class Database;
}

namespace qv::bill {

// One 消费商品 row.
struct StoredLine {
    QString billNo, card, name, modeName, level, when;
    QString code, itemName;
    double price = 0;     // 单价
    double quantity = 0;  // 数量
    double total = 0;     // 合计金额: 单价 × 数量, undiscounted
    double rate = 1;      // 折扣率
    double amount = 0;    // 折后金额
    int points = 0;       // 所得积分 per unit
    QString op;           // 操作员
    int mark = 0;         // 标记编号
    QString category;     // 所属类别, empty when the item is gone
};
void insertBillLine(Database& db, const StoredLine& l);

// The stock of a goods item moves by change (a service item's and a code no longer stored never
// move). Returns the item's category, empty when the item is not found.
QString moveGoodsStock(Database& db, const QString& code, double change);

struct WorkLine;
// Books one work line of a bill (sign 1) or of a return (sign −1): the goods go out of stock (or
// back in), and the 消费商品 row is stored from `head` (bill number, card, names, level, time,
// operator) with the quantity, the amounts and the per-unit points times sign. Returns the
// item's per-unit points, 0 unless points apply.
int bookWorkLine(Database& db, const StoredLine& head, const WorkLine& l, bool points, int sign);

// One 会员消费 row.
struct StoredBill {
    QString billNo, card, name, level, when;
    double amount = 0;  // 消费金额
    int points = 0;     // 所得积分
    QString op, note, paymentText, status;
    double cardPart = 0, cashPart = 0, creditPart = 0;
    int uses = 0;  // 消费次数
};
void insertBillRow(Database& db, const StoredBill& b);

// The member's row as stored (all 0 when the row is missing).
struct MemberTotals {
    double balance = 0;   // 卡内余额
    double consumed = 0;  // 累计消费
    int points = 0;       // 会员积分
    int remaining = 0;    // 剩余次数
};
MemberTotals readMemberTotals(Database& db, const QString& card);

// Changes the member's 卡内余额, 累计消费 and 会员积分 by the given amounts, relative to the stored
// values (another till's change in between is kept), and reads the row back.
MemberTotals changeMemberTotals(Database& db, const QString& card, double balance, double consumed, int points);

// Cash-back of the member's discount mode for a bill or return of amount A on a card balance B:
// only a "消费金额转现金" mode gives any.
double modeCashBack(Database& db, const QString& modeName, double balance, double amount);

} // namespace qv::bill
