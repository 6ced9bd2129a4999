/*
 * Holds the operator and shop name in two strings, empty until set; the returned references follow
 * later changes, so copy to keep.
 */
#include "app/session.h"

namespace qv {

namespace {
QString g_operator;
QString g_shop;
}

const QString& currentOperator() { return g_operator; }
void setCurrentOperator(const QString& name) { g_operator = name; }
const QString& currentShopName() { return g_shop; }
void setCurrentShopName(const QString& name) { g_shop = name; }

QString mainWindowTitle(const QString& shopName)
{
    return QStringLiteral("Quorvia会员管理系统5.0版     用户名称：") + shopName;
}

} // namespace qv
