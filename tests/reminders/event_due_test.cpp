/*
 * Tests when an event reminder is due and how the due ones are collected. isEventDue judges one
 * row from its 提醒方式, its 提醒格式, a day and the birthday settings, and throws EventFormatError when
 * the row is malformed. DueEventScan does the same over the table in slices, with step called
 * until it returns true, and gathers malformed rows instead of throwing. fillPersonalReminders
 * puts one member's due rows into 临时个人提醒. The row-by-row judgement serves as the yardstick for the
 * scan.
 */
#include "checkout/cashier_front.h"
#include "reminders/event_due.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(EventDue, EachKindOnItsDay)
{
    const QDate sunday(2024, 3, 10);  // a Sunday
    // Birthday reminders on, three days ahead: from 10 March the due window is 0310 to 0313, both
    // ends included.
    const BirthdaySettings on3{true, 3};
    struct Case {
        QString method, format;
        QDate day;
        BirthdaySettings b;
        bool due;
    };
    // The format's shape depends on the kind: a date, seven weekday flags, a two-digit day, or
    // month and day as MMDD, so 1003 is 3 October and not 10 March. A weekly format of the wrong
    // length, 111, and the 余额提醒 row are merely not due, without an error.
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
    // A leap day, so 2024-02-29 is valid and due while the same text with year 2023 is an error.
    const QDate day(2024, 2, 29);
    struct Case {
        QString format;
        int due;  // 1 due, 0 not due, -1 an error
    };
    // Blanks around the text are tolerated, and a valid time other than midnight is just not due.
    // Impossible dates or times, slashes, a T separator and empty text are errors, not misses.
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
    // Built from the kind letters alone, without asking isEventDue, so the expectation does not
    // depend on the code being tested.
    QVector<int> expected, malformed;
    for (int i = 0; i < 60; ++i) {
        // Nine patterns repeat over sixty rows: 编号 5 is the first 3:每月 with abc, 编号 9 the first
        // with an empty method.
        const Row& r = rows[i % 9];
        db.exec("insert into [事件提醒] ([会员卡号],[提醒方式],[提醒格式]) values('K',:m,:f)", {{"m", r.method}, {"f", r.format}});
        // The new table numbers its rows from 1 in insertion order, so the 编号 follows from the
        // index.
        const int id = i + 1;
        if (id >= 20 && id <= 30) continue;
        if (r.kind == 'd') expected << id;
        if (r.kind == 'x') malformed << id;
    }
    db.exec("delete from [事件提醒] where [编号] between 20 and 30");
    // Birthday rows among the expected ones; this many have to disappear once birthday reminders
    // are switched off below.
    const int birthdays = int(std::count_if(expected.begin(), expected.end(), [&](int id) { return rows[(id - 1) % 9].method.startsWith('5'); }));
    for (const int slice : {1, 7, 4096}) {
        DueEventScan scan(sunday, {true, 3});
        int steps = 0;
        while (!scan.step(db, slice)) ++steps;
        // Compared as whole vectors, so order and duplicates count too: a row read twice where two
        // slices meet would fail here.
        EXPECT_EQ(scan.due(), expected) << slice;
        QVector<int> bad;
        for (const auto& m : scan.malformed()) bad << m.id;
        EXPECT_EQ(bad, malformed) << slice;
        EXPECT_EQ(scan.malformed().first().text, "提醒方式“3:每月”的提醒格式“abc”不正确！");
        EXPECT_EQ(scan.malformed()[1].text, "提醒方式“”不正确！");
        // One row a step: at least a step for every reminder found due or malformed.
        if (slice == 1) {
            EXPECT_GE(steps, expected.size() + malformed.size());
        }
    }
    // Changed birthday settings start the scan again.
    DueEventScan scan(sunday, {true, 3});
    scan.finish(db);
    // The scan has run to its end, but its birthday rows were judged under the old settings. New
    // settings must therefore clear done and the old results, or the second finish would have
    // nothing to do.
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
    // The two lists pair up by index: a method without its number, an empty method, month 13, a
    // day that is no number, a yearly format too short, and a birthday in month 13.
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
    // A leftover row; the count of two below proves that filling replaces the list instead of
    // adding to it.
    db.exec("insert into [临时个人提醒] ([编号]) values(99)");
    fillPersonalReminders(db, "M1", today);
    QVector<QVector<QVariant>> rows;
    db.query("select [编号],[提醒方式],[提醒格式],[提醒内容] from [临时个人提醒] order by [编号]", {}, nullptr, &rows);
    // 编号 1 and 3 remain: row 2 falls on the 11th and row 4 belongs to M2.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toString(), "5:生日提醒");
    EXPECT_EQ(rows[1][2].toString(), "0310");
    EXPECT_EQ(rows[1][3].toString(), "内容");

    deletePersonalReminder(db, 1);
    EXPECT_EQ(db.scalar("select count(*) from [临时个人提醒]").toInt(), 1);
    // Deleting removes the source row as well as the listed copy; otherwise the next fill would
    // bring it back.
    EXPECT_EQ(db.scalar("select count(*) from [事件提醒] where [编号]=1").toInt(), 0);

    // One malformed row between two good ones due today: left out and named, the two listed.
    add("M1", "3:每月", "abc");     // 5
    add("M1", "2:每周", "0000001"); // 6, due on Sundays
    EXPECT_EQ(fillPersonalReminders(db, "M1", today), QStringList{"编号5：提醒方式“3:每月”的提醒格式“abc”不正确！"});
    rows.clear();
    db.query("select [编号] from [临时个人提醒] order by [编号]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    // 编号 1 stays away after its deletion, and 6 is due because 10 March 2024 is a Sunday.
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

// The scan reads only some stretches of the index: on every kind of 提醒格式 it must find exactly
// what the due test finds row by row, for days and settings that move the birthday stretches
// (year's end, 28 February of a common year, days ahead past the year, none, negative).
TEST(EventDue, TheIndexedScanFindsWhatTheTestFindsOnEveryRow)
{
    test::TestDb t;
    Database& db = t.db();
    // Real dates mixed with texts that are too short, too long, impossible, padded with blanks or
    // written in full-width digits. In text order 010: lies between 0109 and 0110, because the
    // colon follows 9, so a text range over those two days takes it in although it is no date.
    const QStringList birthdayFormats{"", "0101", "0228", "0229", "0301", "1231", "1230", "0310", "0313", "0314", "031", "03",
                                      "0", "011:", "0110", "0109", "010:", "0132", "0200", "0230", "1232", "1301", "0000",
                                      "abcd", " 0310", "0310 ", "03101", "０３１０", "12319", "9999", ":", "~", "生日"};
    const QStringList otherFormats{"2024-03-10", "2024-03-10 00:00:00", " 2024-03-10", "2024-03-10 08:00:00", "2024-3-10", "10",
                                   " 10", "010", "x", "0000001", "1111111", "0310", "1231", "0228", "", "abc"};
    // Full-width digits, a letter, an empty method and a bare 5 are included, since a scan that
    // selects by index must still meet such rows and report the same as the direct test.
    const QStringList methods{"1:一次性", "2:每周", "3:每月", "4:每年", "6:其它", "０:全角", "x:坏", "", "5", "5:生日提醒"};
    for (const QString& m : methods)
        for (const QString& f : m.startsWith("5") ? birthdayFormats : otherFormats)
            db.exec("insert into [事件提醒] ([会员卡号],[提醒方式],[提醒格式]) values('K',:m,:f)", {{"m", m}, {"f", f}});
    db.exec("insert into [事件提醒] ([会员卡号],[提醒方式],[提醒格式]) values('K',null,'10'),('K','3:每月',null),('K','5:生日提醒',null),"
            "('K','４:全角',null)");

    struct Case {
        QDate day;
        BirthdaySettings birthdays;
    };
    // From 30 December five days ahead reach past New Year, and 400 days from 1 January cover all
    // of 2024. On 27 February 2023 one day ahead is the 28th, where 0229 falls in a common year;
    // on 28 February 2024 the same setting reaches the 29th itself.
    const Case cases[] = {{{2024, 3, 10}, {true, 3}},  {{2023, 2, 28}, {true, 0}},   {{2023, 2, 27}, {true, 1}}, {{2024, 2, 28}, {true, 1}},
                          {{2024, 12, 30}, {true, 5}}, {{2024, 1, 1}, {true, 400}},   {{2024, 3, 10}, {true, -1}}, {{2024, 3, 10}, {false, 3}},
                          {{2024, 12, 31}, {true, 0}}, {{2024, 1, 9}, {true, 1}}};
    for (const Case& c : cases) {
        QVector<int> due;
        QVector<DueEventScan::Malformed> malformed;
        {
        // The inner block ends this cursor's life before the scans start reading the same table.
        Cursor rows(db, "select [编号],[提醒方式],[提醒格式] from [事件提醒] order by [编号]");
        while (rows.next()) {
            QString m, f;
            rows.appendText(1, &m);
            rows.appendText(2, &f);
            try {
                if (isEventDue(m, f, c.day, c.birthdays)) due << int(rows.int64(0));
            } catch (const EventFormatError& e) {
                // The text is kept with the 编号, so the scan has to agree on the wording as well.
                malformed.append({int(rows.int64(0)), e.text()});
            }
        }
        }
        const std::string what = c.day.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.birthdays.daysAhead);
        for (const int slice : {1, 2, 4096}) {
            DueEventScan scan(c.day, c.birthdays);
            while (!scan.step(db, slice)) {
            }
            EXPECT_EQ(scan.due(), due) << what << " slice " << slice;
            // An ASSERT, as the loop below indexes both lists with the same i.
            ASSERT_EQ(scan.malformed().size(), malformed.size()) << what << " slice " << slice;
            for (int i = 0; i < malformed.size(); ++i) {
                EXPECT_EQ(scan.malformed()[i].id, malformed[i].id) << what;
                EXPECT_EQ(scan.malformed()[i].text, malformed[i].text) << what;
            }
        }
    }
}
