#include "checkout/cashier_front.h"
#include "reminders/event_due.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(EventDue, EachKindOnItsDay)
{
    const QDate sunday(2024, 3, 10);  // a Sunday
    const BirthdaySettings on3{true, 3};
    struct Case {
        QString method, format;
        QDate day;
        BirthdaySettings b;
        bool due;
    };
    const Case cases[] = {
        {"1:一次性", "2024-03-10 00:00:00", sunday, {}, true},
        {"1:一次性", "2024-03-10", sunday, {}, true},
        {"1:一次性", "2024-03-10 08:00:00", sunday, {}, false},  // a time part never matches
        {"1:一次性", "2024-03-11 00:00:00", sunday, {}, false},
        {"2:每周", "0000001", sunday, {}, true},
        {"2:每周", "0000001", sunday.addDays(-1), {}, false},
        {"2:每周", "1000000", sunday.addDays(1), {}, true},  // Monday first
        {"2:每周", "111", sunday, {}, false},
        {"3:每月", "10", sunday, {}, true},
        {"3:每月", "09", sunday, {}, false},
        {"4:每年", "0310", sunday, {}, true},
        {"4:每年", "0311", sunday, {}, false},
        {"4:每年", "1003", sunday, {}, false},
        {"5:生日提醒", "0310", sunday, {true, 0}, true},
        {"5:生日提醒", "0311", sunday, {true, 0}, false},
        {"5:生日提醒", "0310", sunday, on3, true},   // the day itself
        {"5:生日提醒", "0312", sunday, on3, true},
        {"5:生日提醒", "0313", sunday, on3, true},   // three days ahead
        {"5:生日提醒", "0314", sunday, on3, false},
        {"5:生日提醒", "0309", sunday, on3, false},  // already past
        {"5:生日提醒", "0310", sunday, {false, 3}, false},  // birthday reminders off
        {"5:生日提醒", "", sunday, on3, false},
        {"5:生日提醒", "0102", QDate(2023, 12, 31), on3, false},  // only within the birthday's year
        {"5:生日提醒", "0229", QDate(2023, 2, 28), {true, 0}, true},  // 29 February in a common year
        {"5:生日提醒", "0229", QDate(2024, 2, 28), {true, 0}, false},
        {"5:生日提醒", "0229", QDate(2024, 2, 29), {true, 0}, true},
        {"6:余额提醒", "x", sunday, on3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isEventDue(c.method, c.format, c.day, c.b), c.due)
            << c.method.toStdString() << " " << c.format.toStdString() << " " << c.day.toString().toStdString();
}

TEST(EventDue, AWeeklyReminderForSundayIsDueOnSundaysOnly)
{
    const QDate monday(2024, 3, 4);
    for (int i = 0; i < 14; ++i) {
        const QDate day = monday.addDays(i);
        EXPECT_EQ(isEventDue("2:每周", "0000001", day, {}), day.dayOfWeek() == Qt::Sunday) << day.toString().toStdString();
    }
}

TEST(EventDue, AMalformedReminderIsAnError)
{
    const QDate day(2024, 3, 10);
    const QStringList methods{"一次性", "", "1:一次性", "3:每月", "4:每年", "5:生日提醒"};
    const QStringList formats{"2024-03-10", "10", "2024-13-01", "十号", "03", "1332"};
    for (int i = 0; i < methods.size(); ++i)
        EXPECT_THROW(isEventDue(methods[i], formats[i], day, {true, 3}), EventFormatError) << i;
}

TEST(EventDue, TheCashierFrontListsOnlyTheMembersRemindersDueToday)
{
    test::TestDb t;
    Database& db = t.db();
    db.exec("update [提醒项目] set [生日提醒]=1,[生日提醒天数]=2");
    const QDate today(2024, 3, 10);
    auto add = [&](const QString& card, const QString& method, const QString& format) {
        db.exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) "
                "values(:k,'张三','1:未联系',:m,:f,'时间','内容','')",
                {{"k", card}, {"m", method}, {"f", format}});
    };
    add("M1", "5:生日提醒", "0311");
    add("M1", "3:每月", "11");
    add("M1", "4:每年", "0310");
    add("M2", "4:每年", "0310");
    db.exec("insert into [临时个人提醒] ([编号]) values(99)");
    fillPersonalReminders(db, "M1", today);
    QVector<QVector<QVariant>> rows;
    db.query("select [编号],[提醒方式],[提醒格式],[提醒内容] from [临时个人提醒] order by [编号]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toString(), "5:生日提醒");
    EXPECT_EQ(rows[1][2].toString(), "0310");
    EXPECT_EQ(rows[1][3].toString(), "内容");

    deletePersonalReminder(db, 1);
    EXPECT_EQ(db.scalar("select count(*) from [临时个人提醒]").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from [事件提醒] where [编号]=1").toInt(), 0);

    // One malformed row between two good ones due today: left out and named, the two listed.
    add("M1", "3:每月", "abc");     // 5
    add("M1", "2:每周", "0000001"); // 6, due on Sundays
    EXPECT_EQ(fillPersonalReminders(db, "M1", today), QStringList{"编号5：提醒方式“3:每月”的提醒格式“abc”不正确！"});
    rows.clear();
    db.query("select [编号] from [临时个人提醒] order by [编号]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toInt(), 3);
    EXPECT_EQ(rows[1][0].toInt(), 6);
}

TEST(EventDue, TheCashierFrontListsBirthdaysOnlyWhileBirthdayRemindersAreOn)
{
    test::TestDb t;
    Database& db = t.db();
    db.exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) values"
            "('M1','张三','1:未联系','5:生日提醒','0312','生日前2天','生日',''),('M1','张三','1:未联系','3:每月','10','每月10日','回访','')");
    const QDate today(2024, 3, 10);
    auto listed = [&] {
        QStringList contents;
        QVector<QVector<QVariant>> rows;
        db.query("select [提醒内容] from [临时个人提醒] order by [编号]", {}, nullptr, &rows);
        for (const auto& r : rows) contents << r.value(0).toString();
        return contents;
    };
    db.exec("update [提醒项目] set [生日提醒]=1,[生日提醒天数]=2");
    fillPersonalReminders(db, "M1", today);
    EXPECT_EQ(listed(), (QStringList{"生日", "回访"}));
    db.exec("update [提醒项目] set [生日提醒]=0");
    fillPersonalReminders(db, "M1", today);
    EXPECT_EQ(listed(), (QStringList{"回访"}));
    db.exec("update [提醒项目] set [生日提醒]=1,[生日提醒天数]=1");  // two days ahead is too early
    fillPersonalReminders(db, "M1", today);
    EXPECT_EQ(listed(), (QStringList{"回访"}));
}
