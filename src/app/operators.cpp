/*
 * Answers login and rights questions and edits operators over two tables: one holds each
 * operator's password, the other a right per operator and function. The editing functions return a
 * Check, which is empty on success and otherwise holds the refusal, in most cases with the key of
 * the field at fault. Database errors are not caught here, so callers must handle them. Where a
 * check and a write belong together they share one Transaction, and commit is reached only once
 * the checks have passed.
 */
#include "app/operators.h"

#include "app/session.h"
#include "data/password.h"
#include "data/values.h"

namespace qv {

QStringList operatorNames(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [操作人员] from [操作人员]"), {}, nullptr, &rows);
    QStringList names;
    for (const auto& r : rows) names << r.value(0).toString();
    return names;
}

LoginResult checkLogin(Database& db, const QString& name, const QString& typed)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [操作密码] from [操作人员] where [操作人员]=:czry"), {{QStringLiteral("czry"), name}}, nullptr, &rows);
    if (rows.isEmpty()) return LoginResult::NoSuchOperator;
    const QString stored = rows.first().value(0).toString();
    const PasswordCheck c = checkPassword(stored, typed);
    if (!c.match) return LoginResult::WrongPassword;
    // Only a matched password gets here, so the typed text is known to be right and can be hashed
    // without asking for it again.
    if (c.needsUpgrade) {
        db.exec(QStringLiteral("update [操作人员] set [操作密码]=:czmm where [操作人员]=:czry"),
                {{QStringLiteral("czmm"), hashPassword(typed)}, {QStringLiteral("czry"), name}});
    }
    return LoginResult::Ok;
}

bool operatorHasRight(Database& db, const QString& name, const QString& function)
{
    // Decided before any reading, so the super user needs no rows in the rights table.
    if (name == kSuperUser) return true;
    const QVariant v = db.scalar(QStringLiteral("select [操作权限] from [工作人员操作权限] where [操作人员]=:czry and [系统功能名称]=:gnmc"),
                                 {{QStringLiteral("czry"), name}, {QStringLiteral("gnmc"), function}});
    // No row (or no value) for the function: refused, so that a right lost with its row never grants.
    if (!v.isValid() || v.isNull()) return false;
    // Any non-zero number grants; text that is not a number converts to 0 and refuses.
    return v.toLongLong() != 0;
}

QString rightRefusal(const QString& function)
{
    return QStringLiteral("对不起，您无权进行") + function + QStringLiteral("操作！");
}

Check changePassword(Database& db, const QString& name, const QString& oldTyped, const QString& newTyped)
{
    // The new password is stored without surrounding blanks, so " 12 " becomes "12", while the old
    // one is compared exactly as typed.
    const QString fresh = trimmed(newTyped);
    if (fresh.isEmpty()) return refuseError(QStringLiteral("操作密码不能为空！"), QStringLiteral("new"));
    // The old password is checked against the stored one in the same transaction as the change.
    Transaction tx(db);
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [操作密码] from [操作人员] where [操作人员]=:czry"), {{QStringLiteral("czry"), name}}, nullptr, &rows);
    // An operator who no longer exists gets the same refusal as a wrong old password.
    if (rows.isEmpty() || !checkPassword(rows.first().value(0).toString(), oldTyped).match)
        return refuseError(QStringLiteral("原密码不正确无法更改！"), QStringLiteral("old"));
    db.exec(QStringLiteral("update [操作人员] set [操作密码]=:czmm where [操作人员]=:czry"),
            {{QStringLiteral("czmm"), hashPassword(fresh)}, {QStringLiteral("czry"), name}});
    tx.commit();
    return {};
}

// The first failing check decides the message: empty name, empty password, name already taken,
// then differing passwords. A taken name is therefore reported even when the two passwords differ
// as well.
Check addOperator(Database& db, const QString& nameTyped, const QString& password, const QString& repeat)
{
    const QString name = trimmed(nameTyped);
    const QString pass = trimmed(password);
    if (name.isEmpty()) return refuseError(QStringLiteral("操作人员不能为空！"), QStringLiteral("name"));
    if (pass.isEmpty()) return refuseError(QStringLiteral("操作密码不能为空！"), QStringLiteral("password"));
    // The name is checked and added in one transaction: two tills cannot add it twice.
    Transaction tx(db);
    const QVariant n = db.scalar(QStringLiteral("select count(*) from [操作人员] where [操作人员]=:czry"), {{QStringLiteral("czry"), name}});
    if (n.toLongLong() > 0)
        return refuseError(QStringLiteral("请输入不同的操作人员！"), QStringLiteral("name"));
    if (pass != trimmed(repeat))
        return refuseError(QStringLiteral("两次密码不同,请重新输入！"), QStringLiteral("password"));

    db.exec(QStringLiteral("insert into [操作人员] ([操作人员],[操作密码]) values(:czry,:czmm)"),
            {{QStringLiteral("czry"), name}, {QStringLiteral("czmm"), hashPassword(pass)}});
    QVector<QVector<QVariant>> funcs;
    db.query(QStringLiteral("select [系统功能类别],[系统功能名称] from [操作权限集合表]"), {}, nullptr, &funcs);
    // Each known function gets a row with 0. The rows are needed because toggleRight only updates:
    // without one, a right could not be switched on there.
    for (const auto& f : funcs) {
        db.exec(QStringLiteral("insert into [工作人员操作权限] ([操作人员],[系统功能类别],[系统功能名称],[操作权限]) values(:czry,:lb,:mc,0)"),
                {{QStringLiteral("czry"), name}, {QStringLiteral("lb"), f.value(0)}, {QStringLiteral("mc"), f.value(1)}});
    }
    tx.commit();
    return {};
}

Check refuseOperatorDelete(const QString& name)
{
    if (name == currentOperator()) return refuseNotice(QStringLiteral("不能删除当前登录的操作员！"));
    return std::nullopt;
}

// Both deletes stand in one transaction so that no rights outlive their operator; rows left behind
// would pass to a later operator added under the same name.
Check deleteOperator(Database& db, const QString& name)
{
    if (auto refusal = refuseOperatorDelete(name)) return refusal;
    Transaction tx(db);
    db.exec(QStringLiteral("delete from [工作人员操作权限] where [操作人员]=:czry"), {{QStringLiteral("czry"), name}});
    db.exec(QStringLiteral("delete from [操作人员] where [操作人员]=:czry"), {{QStringLiteral("czry"), name}});
    tx.commit();
    return std::nullopt;
}

void toggleRight(Database& db, const QString& name, const QString& function)
{
    // The new value is worked out in the database from the stored one: 0 becomes 1, 1 becomes 0,
    // and null counts as 0 and becomes 1. Without a matching row nothing changes.
    db.exec(QStringLiteral("update [工作人员操作权限] set [操作权限]=1-coalesce([操作权限],0) where [操作人员]=:czry and [系统功能名称]=:gnmc"),
            {{QStringLiteral("czry"), name}, {QStringLiteral("gnmc"), function}});
}

} // namespace qv
