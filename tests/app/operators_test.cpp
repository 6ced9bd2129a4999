/*
 * Checks login, password changes, adding and deleting operators and their rights by direct calls
 * on a database, with no window involved. Each test makes its own TestDb, which starts with 超级用户
 * as the only operator. The calls that can refuse return a Check that is set on refusal, with the
 * message and the field to correct, and empty on success, so ASSERT_FALSE around one means it went
 * through. The logged-in operator is kept outside the database, so a test that sets it has to
 * clear it again.
 */
#include "app/operators.h"
#include "app/session.h"
#include "data/password.h"
#include "data/schema.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(Login, ChecksTheOperatorAndThePasswordExactly)
{
    test::TestDb t;
    EXPECT_EQ(checkLogin(t.db(), "超级用户", "9627"), LoginResult::Ok);
    // The password is compared as typed: one leading space is enough to refuse it.
    EXPECT_EQ(checkLogin(t.db(), "超级用户", " 9627"), LoginResult::WrongPassword);
    EXPECT_EQ(checkLogin(t.db(), "超级用户", ""), LoginResult::WrongPassword);
    EXPECT_EQ(checkLogin(t.db(), "无名氏", "9627"), LoginResult::NoSuchOperator);
}

TEST(Login, APlainStoredPasswordMatchesOnceAndIsThenHashed)
{
    test::TestDb t;
    t.db().exec("insert into [操作人员] values('老王','abc')");
    EXPECT_EQ(checkLogin(t.db(), "老王", "abd"), LoginResult::WrongPassword);
    // A failed attempt must leave the plain text as it was; only a successful login replaces it
    // with a hash.
    EXPECT_EQ(t.db().scalar("select [操作密码] from [操作人员] where [操作人员]='老王'").toString(), "abc");
    EXPECT_EQ(checkLogin(t.db(), "老王", "abc"), LoginResult::Ok);
    const QString stored = t.db().scalar("select [操作密码] from [操作人员] where [操作人员]='老王'").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    // This login runs against the hash just stored, so the replacement must not lock the operator
    // out.
    EXPECT_EQ(checkLogin(t.db(), "老王", "abc"), LoginResult::Ok);
}

TEST(ChangePassword, RefusalsInOrderAndTheNewPasswordTrimmed)
{
    test::TestDb t;
    // Both values are bad here, and the blank new password is the one reported, so it is checked
    // before the old one.
    Check r = changePassword(t.db(), "超级用户", "wrong", "   ");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "操作密码不能为空！");
    EXPECT_EQ(r->field, "new");
    r = changePassword(t.db(), "超级用户", "9627 ", "new");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "原密码不正确无法更改！");
    EXPECT_EQ(r->field, "old");
    // Only the ends are trimmed: " ab c " is stored as "ab c". Login does not trim, so the same
    // text with its outer spaces is refused afterwards.
    EXPECT_FALSE(changePassword(t.db(), "超级用户", "9627", " ab c "));
    EXPECT_EQ(checkLogin(t.db(), "超级用户", "ab c"), LoginResult::Ok);
    EXPECT_EQ(checkLogin(t.db(), "超级用户", " ab c "), LoginResult::WrongPassword);
    EXPECT_EQ(checkLogin(t.db(), "超级用户", "9627"), LoginResult::WrongPassword);
}

TEST(AddOperator, ChecksInOrder)
{
    test::TestDb t;
    struct Case { const char* name; const char* pass; const char* repeat; const char* message; const char* focus; };
    // Blanks count as empty, and the name is trimmed before the duplicate check, so " 超级用户 "
    // clashes with 超级用户.
    const Case cases[] = {
        {"  ", "1", "1", "操作人员不能为空！", "name"},
        {"小李", " ", " ", "操作密码不能为空！", "password"},
        {" 超级用户 ", "1", "1", "请输入不同的操作人员！", "name"},
        {"小李", "1", "2", "两次密码不同,请重新输入！", "password"},
    };
    for (const Case& c : cases) {
        const Check r = addOperator(t.db(), QString::fromUtf8(c.name), QString::fromUtf8(c.pass), QString::fromUtf8(c.repeat));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->field, QString::fromUtf8(c.focus));
    }
    // A refused call must not leave a new operator behind.
    EXPECT_EQ(operatorNames(t.db()), QStringList{"超级用户"});
}

TEST(Rights, ANewOperatorIsRefusedEveryFunctionUntilTicked)
{
    test::TestDb t;
    ASSERT_FALSE(addOperator(t.db(), " 小李 ", "123", " 123 "));
    EXPECT_EQ(operatorNames(t.db()), QStringList({"超级用户", "小李"}));
    EXPECT_EQ(checkLogin(t.db(), "小李", "123"), LoginResult::Ok);
    for (const QString& f : guardedFunctions()) EXPECT_FALSE(operatorHasRight(t.db(), "小李", f)) << f.toStdString();
    // Adding an operator also writes ten rights rows, all unticked.
    EXPECT_EQ(t.db().scalar("select count(*) from [工作人员操作权限] where [操作人员]='小李' and [系统功能类别] is not null").toInt(), 10);

    toggleRight(t.db(), "小李", "系统设置");
    EXPECT_TRUE(operatorHasRight(t.db(), "小李", "系统设置"));
    EXPECT_FALSE(operatorHasRight(t.db(), "小李", "数据备份"));
    // No row for a function: refused. The super user passes whatever is stored.
    EXPECT_FALSE(operatorHasRight(t.db(), "小李", "不在表里的功能"));
    // The stored 0 would refuse an ordinary operator.
    t.db().exec("insert into [工作人员操作权限] values('超级用户','x','数据备份',0)");
    EXPECT_TRUE(operatorHasRight(t.db(), "超级用户", "数据备份"));
    EXPECT_EQ(rightRefusal("数据备份"), "对不起，您无权进行数据备份操作！");

    deleteOperator(t.db(), "小李");
    EXPECT_EQ(operatorNames(t.db()), QStringList{"超级用户"});
    // The ten rows of 小李 went with him; the one left is the row inserted above for 超级用户.
    EXPECT_EQ(t.db().scalar("select count(*) from [工作人员操作权限]").toInt(), 1);
}

TEST(Rights, TheLoggedInOperatorCannotDeleteHimself)
{
    test::TestDb t;
    ASSERT_FALSE(addOperator(t.db(), "小李", "1", "1"));
    ASSERT_FALSE(addOperator(t.db(), "小王", "1", "1"));
    setCurrentOperator("小李");
    const Check r = deleteOperator(t.db(), "小李");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "不能删除当前登录的操作员！");
    // This refusal is a notice, not an error.
    EXPECT_FALSE(r->error);
    EXPECT_EQ(operatorNames(t.db()), QStringList({"超级用户", "小李", "小王"}));
    EXPECT_EQ(t.db().scalar("select count(*) from [工作人员操作权限] where [操作人员]='小李'").toInt(), 10);
    // His rights, once removed by other means, do not come back as granted.
    t.db().exec("delete from [工作人员操作权限] where [操作人员]='小李'");
    // A missing row means refused, so losing the rows can never grant a right.
    for (const QString& f : guardedFunctions()) EXPECT_FALSE(operatorHasRight(t.db(), "小李", f)) << f.toStdString();
    EXPECT_FALSE(deleteOperator(t.db(), "小王"));
    EXPECT_EQ(operatorNames(t.db()), QStringList({"超级用户", "小李"}));
    setCurrentOperator(QString());
}
