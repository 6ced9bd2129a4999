#pragma once
// Redemption of points for gifts on the cashier front: the selection of one redemption, its
// saving into the journal 兑换商品记录, the correction of a journal row and its cancellation.
// Each writes the member's 会员积分 relative to the stored value, in one transaction.
#include "data/refusal.h"

#include <QString>
#include <QVector>
#include <optional>

namespace qv {
class Database;
class DataSet;
}

namespace qv::points {

inline const QString kQuantityEmptyOrZero = QStringLiteral("兑换商品数量不能为空或零！");
inline const QString kNotEnoughPoints = QStringLiteral("会员积分不够，无法兑换！");
inline const QString kAlreadySelected = QStringLiteral("该商品已存在已选商品列表中！");

// The units typed in 兑换数量: empty or zero (in any written form) is refused, as is a text that is
// not a whole number, a negative one, or one too large to count.
struct UnitsRead {
    int units = 0;
    Check refusal;
};
UnitsRead readUnits(const QString& typed);

// One row of the selection (the work table 临时兑换商品).
struct SelectedGift {
    QString code;
    QString name;
    int units = 0;
    int points = 0;  // units × the gift's points per unit
};

// 增加 of the selection dialog: appends the gift to 临时兑换商品 unless a row of the same name is
// there. Returns the refusal, or nothing when the row was added.
Check addToSelection(Database& db, const QString& code, const QString& name, int unitPoints, const QString& unitsText);
QVector<SelectedGift> selection(Database& db);
// The points the selection costs.
int selectionPoints(Database& db);
void clearSelection(Database& db);

struct Redeemed {
    int points = 0;  // the member's points after the action
};
struct RedemptionOutcome {
    std::optional<Redeemed> done;  // nothing and no refusal: the member is gone
    Check refusal;
};

// 保存 of the selection dialog: one journal row per selected gift in selection order, each with the
// balance right after it, and the total taken from 会员积分. The balance is the member's stored
// points, read in the transaction.
RedemptionOutcome saveRedemption(Database& db, const QString& card, const QString& name);

// 确定 of 修改兑换商品 for the current row of the member's journal list (ADOQ_jfhsp): the row takes
// the new units at its unit points, and the member's points change by the difference.
RedemptionOutcome correctRedemption(Database& db, DataSet& journal, const QString& card, const QString& unitsText);

// 删除商品: the row's points go back to the member and the row is deleted.
RedemptionOutcome cancelRedemption(Database& db, DataSet& journal, const QString& card);

} // namespace qv::points
