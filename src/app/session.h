#pragma once
// The two values many windows read: the current operator (set by login and re-login) and the
// current shop name (set at login and when the shop information is saved).
#include <QString>

namespace qv {

const QString& currentOperator();
void setCurrentOperator(const QString& name);
const QString& currentShopName();
void setCurrentShopName(const QString& name);

inline const QString kSuperUser = QStringLiteral("超级用户");

// "Quorvia会员管理系统5.0版     用户名称：" + shop name.
QString mainWindowTitle(const QString& shopName);

} // namespace qv
