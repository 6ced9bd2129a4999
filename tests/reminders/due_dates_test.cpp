/*
 * Tests the due-date reminders: adding and changing rows, what a refused save leaves behind, and
 * the two lists read through a DataSet. Each test works on its own test database and saves through
 * saveDueDate, whose Check is empty on success and otherwise carries a message, an error flag and
 * a field. The outcome is then read back with SQL or by opening a list. Modifying needs the row's
 * 编号, so it is looked up after the adding save.
 */
#include "data/dataset.h"
#include "data/db.h"
#include "reminders/due_dates.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

struct DueRefusalCase {
    const char* eventName;
    const char* dueDate;
    const char* message;
    const char* field;
};

TEST(DueDates, RefusalsWriteNothing)
{
    const DueRefusalCase cases[] = {
        {"  ", "2024-06-01", "事件名称不能为空！", "event"},
        {"", "", "事件名称不能为空！", "event"},  // the name is checked first
        {"续卡", "2024-06-31", "到期时间不是正确的日期！", "date"},
        {"续卡", "", "到期时间不是正确的日期！", "date"},
        {"续卡", "2024-6", "到期时间不是正确的日期！", "date"},
    };
    test::TestDb t;
    // This good row has to exist first: its 编号 gives the modify cases a real row to aim at, and
    // its values show afterwards whether a refused save changed anything.
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M001", "年检", "2024-05-01", "原样"}));
    const int id = t.db().scalar("select [编号] from [到期提醒]").toInt();
    for (const auto& c : cases) {
        for (bool adding : {true, false}) {
            SCOPED_TRACE(std::string(c.message) + (adding ? " add" : " modify"));
            const Check r = saveDueDate(t.db(), {adding, id, "M001", QString::fromUtf8(c.eventName), QString::fromUtf8(c.dueDate), "x"});
            ASSERT_TRUE(r);
            EXPECT_EQ(r->message, QString::fromUtf8(c.message));
            EXPECT_TRUE(r->error);
            EXPECT_EQ(r->field, QString::fromUtf8(c.field));
        }
    }
    EXPECT_EQ(t.db().scalar("select count(*) from [到期提醒]").toInt(), 1);
    // Still the first save's values; the date given as 2024-05-01 is stored with a midnight time
    // part.
    EXPECT_EQ(t.db().scalar("select [事件名称] || '|' || [到期时间] || '|' || [备注] from [到期提醒]").toString(),
              "年检|2024-05-01 00:00:00|原样");
}

TEST(DueDates, AddThenModifyTheRowOfItsNumberAndListNewestFirst)
{
    test::TestDb t;
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M001", " 续卡 ", "2024-06-01", " 带身份证 "}));
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M001", "年检", "2024-07-01", ""}));
    ASSERT_FALSE(saveDueDate(t.db(), {true, 0, "M002", "年检", "2024-08-01", ""}));
    EXPECT_EQ(t.db().scalar("select [备注] from [到期提醒] where [事件名称]='续卡'").toString(), "带身份证");
    const int id = t.db().scalar("select [编号] from [到期提醒] where [事件名称]='续卡'").toInt();
    // The quote, percent sign and asterisk must be stored as plain text, without ending an SQL
    // string.
    ASSERT_FALSE(saveDueDate(t.db(), {false, id, "M001", "续卡'%*", "2024-06-15", "改期"}));
    EXPECT_EQ(t.db().scalar("select count(*) from [到期提醒]").toInt(), 3);

    DataSet list(t.db(), "ADOQ_hydqtx");
    openMemberDueDates(list, "M001");
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.columns(), (QStringList{"编号", "事件名称", "到期时间", "备注"}));
    // The change moved 续卡 to 15 June, still before 1 July, so 年检 comes first. M002's August row
    // would lead if the list did not filter by card.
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
    // GONE has no row in 会员信息, so the join drops its reminder even though card and day match
    // below.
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
