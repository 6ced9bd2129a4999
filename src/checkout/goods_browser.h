#pragma once
// The goods browser's choice of an item from its tree: a node is labelled
// code + ":" + name + " ￥" + price.
#include <QString>
#include <optional>

namespace qv::bill {

struct TreeChoice {
    QString code;
    QString name;
    double price = 0;
};
// The item a tree node stands for: nothing for a node with children or a label without "￥".
// code = the text before the first ":", name = the text from there to the first blank, price =
// the number after "￥".
std::optional<TreeChoice> treeChoice(const QString& label, bool hasChildren);

} // namespace qv::bill
