#pragma once
// Operators, their passwords and rights: the rules behind the login, re-login, change-password,
// rights and add-operator windows. Messages are the ones the windows show.
#include "data/db.h"
#include "data/refusal.h"

#include <QStringList>

namespace qv {

// The names of all operators in table order, the super user included.
QStringList operatorNames(Database& db);

enum class LoginResult { Ok, NoSuchOperator, WrongPassword };
// Compares the typed password exactly; a plain stored value that matches is replaced by its hash.
LoginResult checkLogin(Database& db, const QString& name, const QString& typed);

// The right of an operator for a guarded function: the super user always passes; any other
// operator passes only with a stored Yes (no row for the function refuses).
bool operatorHasRight(Database& db, const QString& name, const QString& function);
// "对不起，您无权进行" + function + "操作！"
QString rightRefusal(const QString& function);

// 确定 of the change-password window. Field keys: "old", "new".
Check changePassword(Database& db, const QString& name, const QString& oldTyped, const QString& newTyped);

// 确定 of the add-operator window: the checks in their order, then the operator with every right off.
// Field keys: "name", "password".
Check addOperator(Database& db, const QString& name, const QString& password, const QString& repeat);
// The logged-in operator cannot delete himself: "不能删除当前登录的操作员！" (exclamation).
Check refuseOperatorDelete(const QString& name);
// Deletes the operator's rights and then the operator, unless refuseOperatorDelete refuses.
Check deleteOperator(Database& db, const QString& name);
// Inverts one right of an operator and writes it at once.
void toggleRight(Database& db, const QString& name, const QString& function);

} // namespace qv
