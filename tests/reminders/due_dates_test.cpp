#include "data/dataset.h"
#include "data/db.h"
#include "reminders/due_dates.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(DueDates, RefusalsWriteNothing)
{
    test::TestDb t;
    Check r = saveDueDate(t.db(), {true, 0, "M001", "  ", "2024-06-01", ""});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "事件名称不能为空！");
    EXPECT_TRUE(r->error);
    EXPECT_EQ(r->field, "event");
    r = saveDueDate(t.db(), {true, 0, "M001", "续卡", "2024-06-31", ""});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "到期时间不是正确的日期！");
    EXPECT_EQ(r->field, "date");
    EXPECT_EQ(t.db().scalar("select count(*) from [到期提醒]").toInt(), 0);
}

TEST(DueDates, AddThenModifyTheRowOfItsNumberAndListNewestFirst)
{
    test::TestDb t;
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M001", " 续卡 ", "2024-06-01", " 带身份证 "}));
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M001", "年检", "2024-07-01", ""}));
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M002", "年检", "2024-08-01", ""}));
    EXPECT_EQ(t.db().scalar("select [备注] from [到期提醒] where [事件名称]='续卡'").toString(), "带身份证");
    const int id = t.db().scalar("select [编号] from [到期提醒] where [事件名称]='续卡'").toInt();
    ASSERT_FALSE(saveDueDate(t.db(), {false, id, "M001", "续卡'%*", "2024-06-15", "改期"}));
    EXPECT_EQ(t.db().scalar("select count(*) from [到期提醒]").toInt(), 3);

    DataSet list(t.db(), "ADOQ_hydqtx");
    openMemberDueDates(list, "M001");
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.columns(), (QStringList{"编号", "事件名称", "到期时间", "备注"}));
    EXPECT_EQ(list.text("事件名称"), "年检");
    list.next();
    EXPECT_EQ(list.text("事件名称"), "续卡'%*");
    EXPECT_EQ(list.date("到期时间"), QDate(2024, 6, 15));
    EXPECT_EQ(list.text("备注"), "改期");
}

TEST(DueDates, TheCashierFrontListJoinsTheMemberAndTakesOneDay)
{
    test::TestDb t;
    t.db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[联系电话]) values('M001','王五','138')");
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M001", "续卡", "2024-06-01", "x"}));
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M001", "年检", "2024-06-02", ""}));
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "GONE", "续卡", "2024-06-01", ""}));
    DataSet list(t.db(), "ADOQ_xfdqtx");
    openFrontDueDates(list, "M001", QDate(2024, 6, 1));
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.text("提醒名称"), "续卡");
    EXPECT_EQ(list.text("会员姓名"), "王五");
    EXPECT_EQ(list.text("提醒备注"), "x");
    openFrontDueDates(list, "GONE", QDate(2024, 6, 1));
    EXPECT_EQ(list.recordCount(), 0);
}
