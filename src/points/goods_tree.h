#pragma once
// The goods tree of the points page: every category in table order with its items.
#include "data/db.h"

#include <QVector>

namespace qv::points {

struct TreeItem {
    QString code;
    QString name;
    QString label;  // code + ":" + name + " ￥" + price "0.00"
};
struct TreeCategory {
    QString name;
    QVector<TreeItem> items;
};

QVector<TreeCategory> goodsTree(Database& db);

} // namespace qv::points
