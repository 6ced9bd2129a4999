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

// The stored forms are read straight from their digits; every other text goes through the general
// parser. Both ways must agree on the day and on what is an error.
TEST(EventDue, OneOffFormsAgreeWithTheGeneralParser)
{
    const QDate day(2024, 2, 29);
    struct Case {
        QString format;
        int due;  // 1 due, 0 not due, -1 an error
    };
    const Case cases[] = {
        {"2024-02-29", 1},          {"2024-02-29 00:00:00", 1}, {" 2024-02-29\t", 1},   {"2024-02-29 00:00:01", 0},
        {"2024-02-28", 0},          {"2023-02-29", -1},         {"2024-02-30", -1},      {"2024-13-01", -1},
        {"0000-02-29", -1},         {"2024-02-29 24:00:00", -1}, {"2024-02-29 23:60:00", -1}, {"2024/02/29", -1},
        {"2024-02-2x", -1},         {"2024-02-29T00:00:00", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        const std::string what = c.format.toStdString();
        if (c.due < 0) {
            EXPECT_THROW(isEventDue("1:一次性", c.format, day, {}), EventFormatError) << what;
        } else {
            EXPECT_EQ(isEventDue("1:一次性", c.format, day, {}), c.due == 1) << what;
        }
    }
}

// Read in slices of any size, the scan finds the same reminders as one pass, in 编号 order, and
// names the malformed ones; rows deleted in between leave gaps the slices pass over.
TEST(EventDue, TheScanInSlicesFindsWhatOnePassFinds)
{
    test::TestDb t;
    Database& db = t.db();
    const QDate sunday(2024, 3, 10);
    struct Row {
        QString method, format;
        char kind;  // d due, n not due, x malformed
    };
    const Row rows[] = {{"1:一次性", "2024-03-10", 'd'}, {"1:一次性", "2024-03-11", 'n'}, {"2:每周", "0000001", 'd'},
                        {"3:每月", "10", 'd'},           {"3:每月", "abc", 'x'},        {"4:每年", "0310", 'd'},
                        {"5:生日提醒", "0312", 'd'},    {"5:生日提醒", "0320", 'n'},   {"", "10", 'x'}};
    QVector<int> expected, malformed;
    for (int i = 0; i < 60; ++i) {
        const Row& r = rows[i % 9];
        db.exec("insert into [事件提醒] ([会员卡号],[提醒方式],[提醒格式]) values('K',:m,:f)", {{"m", r.method}, {"f", r.format}});
        const int id = i + 1;
        if (id >= 20 && id <= 30) continue;
        if (r.kind == 'd') expected << id;
        if (r.kind == 'x') malformed << id;
    }
    db.exec("delete from [事件提醒] where [编号] between 20 and 30");
    const int birthdays = int(std::count_if(expected.begin(), expected.end(), [&](int id) { return rows[(id - 1) % 9].method.startsWith('5'); }));
    for (const int slice : {1, 7, 4096}) {
        DueEventScan scan(sunday, {true, 3});
        int steps = 0;
        while (!scan.step(db, slice)) ++steps;
        EXPECT_EQ(scan.due(), expected) << slice;
        QVector<int> bad;
        for (const auto& m : scan.malformed()) bad << m.id;
        EXPECT_EQ(bad, malformed) << slice;
        EXPECT_EQ(scan.malformed().first().text, "提醒方式“3:每月”的提醒格式“abc”不正确！");
        EXPECT_EQ(scan.malformed()[1].text, "提醒方式“”不正确！");
        if (slice == 1) {
            EXPECT_EQ(steps, 49);  // one reminder a step
        }
    }
    // Changed birthday settings start the scan again.
    DueEventScan scan(sunday, {true, 3});
    scan.finish(db);
    scan.keepTo({false, 3});
    EXPECT_FALSE(scan.done());
    scan.finish(db);
    EXPECT_EQ(scan.due().size(), expected.size() - birthdays);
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
