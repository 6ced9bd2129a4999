#pragma once
// The catalogue of redemption goods (gifts members buy with points), edited on the goods page.
#include "data/db.h"
#include "goods/goods_records.h"

namespace qv::points {

using goods::Outcome;

// 确定 of the redemption-goods dialog: the name is required, an empty stock or points box is 0,
// both must be whole numbers. Adds a row, or changes the row with key id.
Outcome saveRedemptionGoods(Database& db, bool adding, int id, const QString& code, const QString& name,
                            const QString& stockText, const QString& pointsText);

} // namespace qv::points
