/*
 * Cuts a tree node's label into code, name and price by the positions of its separators.
 */
#include "checkout/goods_browser.h"

#include "data/values.h"

namespace qv::bill {

std::optional<TreeChoice> treeChoice(const QString& label, bool hasChildren)
{
    const int yuan = label.indexOf(QStringLiteral("￥"));
    if (hasChildren || yuan < 0) return std::nullopt;
    const int colon = label.indexOf(QLatin1Char(':'));
    TreeChoice c;
    c.code = label.left(colon < 0 ? 0 : colon);
    // Without a colon this is 0, so the code is empty and the name starts the label.
    const int nameStart = colon + 1;
    const int blank = label.indexOf(QLatin1Char(' '), nameStart);
    c.name = label.mid(nameStart, (blank < 0 ? yuan : blank) - nameStart);
    c.price = parseNumber(label.mid(yuan + 1)).value_or(0);
    return c;
}

} // namespace qv::bill
