#pragma once
// Employees and their commissions: the employee list, the split of one line's commission pool
// among employees (work tables 所有员工, 临时提成, 临时员工提成), posting a settled bill's shares into
// 员工提成, and the commission amount of a stored row.
#include "data/db.h"
#include "goods/goods_records.h"

#include <QStringList>
#include <optional>

namespace qv::commissions {

using goods::Outcome;

// 提成类别
enum Mode { NoCommission = 0, ByPercentage = 1, ByAmount = 2 };
// Who opened the split.
enum Caller { BillSearch = 1, GoodsBrowser = 2, CustomPrice = 3, CountConsumption = 4 };

// ---- employees
struct EmployeeInput {
    QString name, title, phone, address, note;
};
// 确定 of the employee window: the name is required and, when adding, must be new.
Outcome saveEmployee(Database& db, bool adding, int id, const EmployeeInput& in);

// ---- the item's commission, as the callers read it by code
struct ItemCommission {
    int mode = NoCommission;
    double pool = 0;       // 提成比例/金额
    double listPrice = 0;  // 预售单价
};
// Empty when the item is not found or its pool is 0: the line then has no commission.
std::optional<ItemCommission> itemCommission(Database& db, const QString& code);

// The mark of a work line just appended to 临时消费商品: its key, or the largest key when it reads 0.
int markForLine(Database& db, qint64 key);

// ---- one split
struct Split {
    int mode = NoCommission;
    double remaining = 0;   // what is left of the pool
    double basePrice = 0;   // undiscounted unit price
    int mark = 0;
    int caller = BillSearch;
    QString code, name, quantityText;
};

Split newSplit(int mode, double pool, double basePrice, const QString& quantityText, const QString& code,
               const QString& name, int mark, int caller);
// Refills 所有员工 with every employee in table order and empties 临时提成.
void prepareSplitTables(Database& db);
// Statement of the grid of shares: the share is titled 提成比例(%) for a percentage pool.
QString sharesSql(int mode);

// Texts of the share window for the next employee; `shares` is the number of shares so far.
QString shareSummary(int mode, int shares, double remaining);
QString shareCaption(int mode);
QString shareUnit(int mode);

// 确定 of the share window: an empty value is 0; a value above the remaining pool is refused.
// Appends the share, lowers the pool and takes the employee off the available list.
Outcome addShare(Database& db, Split& split, const QString& employee, const QString& valueText);
// 删除提成员工: puts the employee back at the end of the available list and restores the pool.
void removeShare(Database& db, Split& split, const QString& employee, double share);
// 确认退出: copies the line's shares into 临时员工提成 under the split's mark. Returns the names of
// the employees with a share, each followed by ";", in the order of the shares.
Outcome confirmSplit(Database& db, const Split& split, QString* names = nullptr);

// ---- the bill's shares
// Starts a bill or a count consumption: no shares yet.
void startBill(Database& db);
// A line leaves the bill: its shares go with it.
void dropLineShares(Database& db, int mark);
// Settlement: every share of the bill becomes a 员工提成 row dated today.
void postBillCommissions(Database& db, const QString& billNo, const QString& card, const QString& billName);

// ---- reporting a 员工提成 row
double consumptionValue(double unitPrice, double quantity);
double commissionAmount(int mode, double unitPrice, double quantity, double share);
double reportedPercentage(int mode, double share);

} // namespace qv::commissions
