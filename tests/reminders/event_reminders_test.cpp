/*
 * Tests the path of an event reminder from an entry to the table and back into the lists.
 * saveEventReminder turns an EventMoment into the stored 提醒格式 and 提醒时间, readMoment turns them
 * back, and isEventDue and the two fill functions must agree on the days it falls on. Those fills
 * leave their result in 临时事件提醒, so one has to run before the list is read. They depend on the
 * birthday settings in 提醒项目, which the tests therefore update first.
 */
#include "reminders/event_due.h"
#include "reminders/event_reminders.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

EventEntry entry(const QString& method, const EventMoment& m)
{
    EventEntry e;
    e.card = "M1";
    e.name = "张三";
    e.status = "1:未联系";
    e.method = method;
    e.moment = m;
    // The tests expect 回访 back without these blanks, so saving has to trim them.
    e.content = "  回访  ";
    e.result = "";
    return e;
}

EventMoment weekly(std::array<bool, 7> days)
{
    EventMoment m;
    m.kind = 2;
    // Index 0 is Monday: true at 0, 2 and 4 is stored as 1010100 and shown as 一三五.
    m.weekdays = days;
    return m;
}

// 临时事件提醒 as its 提醒内容 texts, by 编号.
QStringList listed(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query("select [提醒内容] from [临时事件提醒] order by [编号]", {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << r.value(0).toString();
    return out;
}

// Inserts directly, past the checks in saveEventReminder, which refuses to add birthday rows and
// so could not set up several of the tests.
void addRow(Database& db, const QString& method, const QString& format, const QString& content, const QString& status = "1:未联系")
{
    db.exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) "
            "values('M1','张三',:s,:m,:f,'',:c,'')",
            {{"s", status}, {"m", method}, {"f", format}, {"c", content}});
}

bool operator==(const EventMoment& a, const EventMoment& b)
{
    return a.kind == b.kind && a.date == b.date && a.weekdays == b.weekdays && a.day == b.day && a.month == b.month;
}

} // namespace

// Each kind: the stored form, read back by the change window, due on its day, found by the filter
// on that day.
TEST(EventReminders, EachKindsStoredFormReadsBack)
{
    const QDate today(2024, 3, 4);  // a Monday
    struct Case {
        QString method;
        EventMoment moment;
        QString format, time;
        QDate dueDay;
    };
    EventMoment oneOff;
    oneOff.kind = 1;
    oneOff.date = QDate(2024, 5, 6);
    // Date, day and month fields that the kind does not use are expected to come back filled from
    // today, here day 4 and month 3; the other kinds below follow the same rule.
    oneOff.day = today.day();
    oneOff.month = today.month();
    EventMoment week = weekly({true, false, true, false, true, false, false});
    week.date = today;
    week.day = today.day();
    week.month = today.month();
    EventMoment monthly;
    monthly.kind = 3;
    monthly.date = today;
    monthly.day = 5;
    monthly.month = today.month();
    EventMoment yearly;
    yearly.kind = 4;
    yearly.date = today;
    yearly.day = 5;
    yearly.month = 3;
    const Case cases[] = {
        {"1:一次性", oneOff, "2024-05-06", "2024-05-06", QDate(2024, 5, 6)},
        {"2:每周", week, "1010100", "一三五", QDate(2024, 3, 6)},
        {"3:每月", monthly, "05", "05号", QDate(2024, 3, 5)},
        {"4:每年", yearly, "0305", "03月05号", QDate(2024, 3, 5)},
    };
    test::TestDb t;
    Database& db = t.db();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        // Leaves the case's own row as the only one, which the row count and both lists below
        // depend on.
        db.exec("delete from [事件提醒]");
        ASSERT_FALSE(saveEventReminder(db, entry(c.method, c.moment)));
        QVector<QVector<QVariant>> rows;
        db.query("select [提醒方式],[提醒格式],[提醒时间],[提醒内容],[会员卡号],[会员姓名],[提醒状态],[联系结果] from [事件提醒]", {}, nullptr, &rows);
        ASSERT_EQ(rows.size(), 1);
        const auto& r = rows.first();
        EXPECT_EQ(r[0].toString(), c.method);
        EXPECT_EQ(r[1].toString(), c.format);
        EXPECT_EQ(r[2].toString(), c.time);
        EXPECT_EQ(r[3].toString(), "回访");
        EXPECT_EQ(r[4].toString() + r[5].toString() + r[6].toString() + "|" + r[7].toString(), "M1张三1:未联系|");
        // Written as EXPECT_TRUE since the comparison operator sits in this file's unnamed
        // namespace, where the templates behind EXPECT_EQ would not find it.
        EXPECT_TRUE(readMoment(c.method, c.format, c.time, today) == c.moment);
        EXPECT_TRUE(isEventDue(c.method, c.format, c.dueDay, {}));
        EXPECT_FALSE(isEventDue(c.method, c.format, c.dueDay.addDays(1), {}));
        // A period of a single day, start and end the same, so both ends must count as inside.
        ASSERT_FALSE(fillEventPeriod(db, {c.dueDay, c.dueDay, 0, 0}));
        EXPECT_EQ(listed(db), QStringList{"回访"});
        ASSERT_FALSE(fillEventPeriod(db, {c.dueDay.addDays(1), c.dueDay.addDays(1), 0, 0}));
        EXPECT_TRUE(listed(db).isEmpty());
    }
}

TEST(EventReminders, ChangingKeepsTheRowAndABirthdaysForm)
{
    test::TestDb t;
    Database& db = t.db();
    db.exec("update [提醒项目] set [生日提醒]=1");
    addRow(db, "5:生日提醒", "0229", "生日");
    db.exec("update [事件提醒] set [提醒时间]='生日前2天'");
    const int id = db.scalar("select [编号] from [事件提醒]").toInt();

    // The change window shows this year's birthday: 28 February in a common year.
    EXPECT_EQ(readMoment("5:生日提醒", "0229", "生日前2天", QDate(2023, 6, 1)).date, QDate(2023, 2, 28));
    EXPECT_EQ(readMoment("5:生日提醒", "0229", "生日前2天", QDate(2024, 6, 1)).date, QDate(2024, 2, 29));
    // An empty birthday format gives an invalid date rather than an error.
    EXPECT_FALSE(readMoment("5:生日提醒", "", "生日前2天", QDate(2024, 6, 1)).date.isValid());

    // The moment, with all seven weekdays set, must be ignored: a birthday keeps the stored form
    // passed in keptFormat and keptTime, while status and result still change.
    EventEntry e = entry("5:生日提醒", weekly({true, true, true, true, true, true, true}));
    e.adding = false;
    e.id = id;
    e.status = "2:已联系";
    e.keptFormat = "0229";
    e.keptTime = "生日前2天";
    e.result = "已电话";
    ASSERT_FALSE(saveEventReminder(db, e));
    EXPECT_EQ(db.scalar("select [提醒方式]||'|'||[提醒格式]||'|'||[提醒时间]||'|'||[提醒状态]||'|'||[联系结果] from [事件提醒]").toString(),
              "5:生日提醒|0229|生日前2天|2:已联系|已电话");
    EXPECT_EQ(db.scalar("select count(*) from [事件提醒]").toInt(), 1);
}

TEST(EventReminders, Refusals)
{
    test::TestDb t;
    Database& db = t.db();
    EventEntry noMember = entry("3:每月", {});
    noMember.card = " ";
    EventEntry birthday = entry("5:生日提醒", {});
    EventEntry noDate = entry("1:一次性", {});
    noDate.moment.date = QDate();
    struct Case {
        EventEntry e;
        const char* message;
        bool error;
        const char* field;
    };
    // Only the unusable date is flagged as an error; the missing member, here a card of blanks,
    // and the birthday come back with error false. None of the three may save a row.
    const Case cases[] = {
        {noMember, "请先选择会员，再添加提醒内容！", false, "member"},
        {birthday, "生日提醒由系统通过会员信息自动生成，无需用户建立！", false, "method"},
        {noDate, "提醒时间不是正确的日期！", true, "date"},
    };
    for (const Case& c : cases) {
        const Check r = saveEventReminder(db, c.e);
        ASSERT_TRUE(r) << c.message;
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->error, c.error);
        EXPECT_EQ(r->field, QString::fromUtf8(c.field));
    }
    EXPECT_EQ(db.scalar("select count(*) from [事件提醒]").toInt(), 0);
    const Check r = fillEventPeriod(db, {QDate(2024, 3, 2), QDate(2024, 3, 1), 0, 0});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "起始日期不能大于截止日期！");
    EXPECT_FALSE(r->error);
}

TEST(EventReminders, AWeeklyReminderWithoutDaysIsNeverDueNorInAPeriod)
{
    test::TestDb t;
    Database& db = t.db();
    // All seven flags false is accepted when saving and stored as 0000000 with an empty 提醒时间.
    ASSERT_FALSE(saveEventReminder(db, entry("2:每周", weekly({}))));
    EXPECT_EQ(db.scalar("select [提醒格式]||'|'||[提醒时间] from [事件提醒]").toString(), "0000000|");
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2024, 1, 1), QDate(2024, 12, 31), 0, 0}));
    EXPECT_TRUE(listed(db).isEmpty());
    fillEventList(db, EventListMode::Today, QDate(2024, 3, 10));
    EXPECT_TRUE(listed(db).isEmpty());
}

TEST(EventReminders, PeriodFilterByLengthStatusAndKind)
{
    test::TestDb t;
    Database& db = t.db();
    db.exec("update [提醒项目] set [生日提醒]=1,[生日提醒天数]=5");
    // The lists below are expected in the order of these insertions, whatever the date each row
    // falls on.
    addRow(db, "2:每周", "0000001", "周日");
    addRow(db, "2:每周", "1000000", "周一", "2:已联系");
    addRow(db, "3:每月", "31", "月底");
    addRow(db, "4:每年", "1231", "年底");
    addRow(db, "5:生日提醒", "0103", "生日");
    addRow(db, "1:一次性", "2025-01-01", "元旦");
    addRow(db, "3:每月", "abc", "坏行");

    // Wednesday 2024-12-25 … Tuesday 2024-12-31: seven days hold every weekday.
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2024, 12, 25), QDate(2024, 12, 31), 0, 0}));
    // 31 December ends the period, so 月底 and 年底 are in; 生日 and 元旦 fall in January, and the
    // malformed row is left out without a refusal.
    EXPECT_EQ(listed(db), (QStringList{"周日", "周一", "月底", "年底"}));
    // A period over the new year.
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2024, 12, 31), QDate(2025, 1, 3), 0, 0}));
    // Tuesday to Friday, so neither weekly row fits. The birthday 0103 has to be matched in 2025,
    // the year after the period's start.
    EXPECT_EQ(listed(db), (QStringList{"月底", "年底", "生日", "元旦"}));
    // Status and kind by position.
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2024, 12, 25), QDate(2024, 12, 31), 2, 0}));
    // 2 picks the second status, 2:已联系, and 0 for the kind means no filter on it.
    EXPECT_EQ(listed(db), QStringList{"周一"});
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2024, 12, 25), QDate(2024, 12, 31), 0, 2}));
    EXPECT_EQ(listed(db), (QStringList{"周日", "周一"}));
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2024, 12, 25), QDate(2024, 12, 31), 1, 4}));
    EXPECT_EQ(listed(db), QStringList{"年底"});
    // A birthday's days ahead play no part in the period.
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2025, 1, 1), QDate(2025, 1, 1), 0, 0}));
    EXPECT_EQ(listed(db), QStringList{"元旦"});
    fillEventList(db, EventListMode::Today, QDate(2025, 1, 1));
    // The Today list does use the days ahead: five days from 1 January take in the birthday on the
    // 3rd, which the one-day period left out.
    EXPECT_EQ(listed(db), (QStringList{"生日", "元旦"}));
    // Birthday reminders off: no birthday in the period, nor in 全部.
    db.exec("update [提醒项目] set [生日提醒]=0");
    ASSERT_FALSE(fillEventPeriod(db, {QDate(2025, 1, 3), QDate(2025, 1, 3), 0, 0}));
    EXPECT_TRUE(listed(db).isEmpty());
    fillEventList(db, EventListMode::All, QDate(2025, 1, 1));
    // 全部 does not depend on a due day, so even the malformed row is shown.
    EXPECT_EQ(listed(db), (QStringList{"周日", "周一", "月底", "年底", "元旦", "坏行"}));
    db.exec("update [提醒项目] set [生日提醒]=1");
    fillEventList(db, EventListMode::All, QDate(2025, 1, 1));
    EXPECT_EQ(listed(db).size(), 7);
}

TEST(EventReminders, DeleteRemovesTheRowAndItsListRow)
{
    test::TestDb t;
    Database& db = t.db();
    addRow(db, "3:每月", "10", "十号");
    addRow(db, "3:每月", "10", "也是十号");
    fillEventList(db, EventListMode::Today, QDate(2024, 3, 10));
    ASSERT_EQ(listed(db).size(), 2);
    deleteEventReminder(db, 1);
    // Read without a new fill, so deleting must also have removed the row from 临时事件提醒.
    EXPECT_EQ(listed(db), QStringList{"也是十号"});
    EXPECT_EQ(db.scalar("select count(*) from [事件提醒]").toInt(), 1);
}
