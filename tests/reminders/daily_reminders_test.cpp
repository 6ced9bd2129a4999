/*
 * Checks how the day's reminder list, the table 每日提醒, is built from event reminders and low
 * balances, and how the reminder settings are stored. Small tests fix which rows are due on a
 * given day; the larger ones compare the stored table with rebuiltList(), a plain second
 * computation of the same list, after changes, an upgrade and interleaved runs. A list is made
 * either in one go by generateDailyReminders() or through a DailyReminderRun, whose step() calls
 * read in portions before write() stores the result. Row order matters too: events come first,
 * then balances, each in table order.
 */
#include "data/clock.h"
#include "data/db_files.h"
#include "data/schema.h"
#include "reminders/daily_reminders.h"
#include "reminders/reminder_settings.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace qv;

namespace {

void addMember(Database& db, const QString& card, const QString& name, double balance)
{
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[卡内余额],[当前状态]) values(:k,:n,:b,'可用')", {{"k", card}, {"n", name}, {"b", balance}});
}

// The format means something different for each method: a date for 1, seven weekday digits for 2,
// a day of the month for 3, and month and day as MMdd for 4 and 5.
void addEvent(Database& db, const QString& card, const QString& method, const QString& format, const QString& content)
{
    db.exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) "
            "values(:k,'某人','1:未联系',:m,:f,'',:c,'')",
            {{"k", card}, {"m", method}, {"f", format}, {"c", content}});
}

void settings(Database& db, bool daily, bool birthday, int days, bool balance, double amount)
{
    db.exec("update [提醒项目] set [每日提醒]=:a,[生日提醒]=:b,[生日提醒天数]=:c,[余额提醒]=:d,[余额提醒金额]=:e",
            {{"a", daily}, {"b", birthday}, {"c", days}, {"d", balance}, {"e", amount}});
}

// 每日提醒 as "卡号|方式|内容" lines in table order.
QStringList dailyRows(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query("select [会员卡号],[提醒方式],[提醒内容] from [每日提醒]", {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << r.value(0).toString() + "|" + r.value(1).toString() + "|" + r.value(2).toString();
    return out;
}

} // namespace

TEST(DailyReminders, EventsDueTodayThenLowBalancesAndAMalformedRowSkippedAndNamed)
{
    test::TestDb t;
    Database& db = t.db();
    // A Sunday, which is the seventh digit of a weekly format: 0000001 is due and 1111110 is not.
    const QDate sunday(2024, 3, 10);
    settings(db, true, true, 3, true, 0);
    // The three balances lie below, on and just above the limit of 0; the first two are listed.
    addMember(db, "M1", "欠费", -5);
    addMember(db, "M2", "刚好", 0);
    addMember(db, "M3", "一分", 0.01);
    addEvent(db, "M1", "2:每周", "0000001", "周日");
    // Second event row of a fresh table, hence 编号2 in the message expected below. Its format
    // cannot be read as a day, and the rows after it must still be handled.
    addEvent(db, "M1", "3:每月", "abc", "坏行");
    addEvent(db, "M2", "1:一次性", "2024-03-10", "一次");
    addEvent(db, "M2", "1:一次性", "2024-03-11", "明天");
    addEvent(db, "M3", "3:每月", "10", "十号");
    addEvent(db, "M3", "4:每年", "0310", "每年");
    // With three days ahead the window on 10 March ends on the 13th, so 0313 is due and 0314 is
    // not.
    addEvent(db, "M3", "5:生日提醒", "0313", "生日三天后");
    addEvent(db, "M3", "5:生日提醒", "0314", "生日四天后");
    addEvent(db, "M3", "2:每周", "1111110", "工作日");
    db.exec("insert into [每日提醒] ([会员卡号]) values('旧')");
    // Just the first row is counted: the second is due a day later, and the third names a card
    // without a member.
    db.exec("insert into [到期提醒] ([会员卡号],[事件名称],[到期时间],[备注]) values('M1','续卡','2024-03-10 00:00:00',''),"
            "('M2','续卡','2024-03-11 00:00:00',''),('已删','续卡','2024-03-10 00:00:00','')");

    const DailyReminders r = generateDailyReminders(db, sunday);
    EXPECT_TRUE(r.generated);
    // Card 0000 is not inserted here; it is the walk-in card the test database already holds, and
    // its balance falls under the limit like a member's.
    EXPECT_EQ(dailyRows(db), (QStringList{"M1|2:每周|周日", "M2|1:一次性|一次", "M3|3:每月|十号", "M3|4:每年|每年", "M3|5:生日提醒|生日三天后",
                                          "0000|6:余额提醒|余额不足，请续费！", "M1|6:余额提醒|余额不足，请续费！",
                                          "M2|6:余额提醒|余额不足，请续费！"}));
    EXPECT_EQ(r.eventRows, 5);
    EXPECT_EQ(r.balanceRows, 3);
    EXPECT_EQ(r.dueDates, 1);  // the deleted member's due date is not counted
    ASSERT_EQ(r.skipped.size(), 1);
    EXPECT_EQ(r.skipped.first(), "编号2（会员卡号M1）：提醒方式“3:每月”的提醒格式“abc”不正确！");
    EXPECT_TRUE(r.showWindow());
}

TEST(DailyReminders, OffLeavesTheTableAndNothingDueEmptiesIt)
{
    test::TestDb t;
    Database& db = t.db();
    addEvent(db, "M1", "3:每月", "10", "十号");
    db.exec("insert into [每日提醒] ([会员卡号],[提醒方式],[提醒内容]) values('旧','1:一次性','上次')");

    settings(db, false, true, 0, true, 1000);
    DailyReminders r = generateDailyReminders(db, QDate(2024, 3, 10));
    EXPECT_FALSE(r.generated);
    EXPECT_FALSE(r.showWindow());
    EXPECT_EQ(dailyRows(db), QStringList{"旧|1:一次性|上次"});

    settings(db, true, true, 0, false, 1000);
    // A monthly reminder for the 10th is not due on the 11th: the run counts as generated and
    // empties the table, but there is nothing to show a window for.
    r = generateDailyReminders(db, QDate(2024, 3, 11));
    EXPECT_TRUE(r.generated);
    EXPECT_FALSE(r.showWindow());
    EXPECT_TRUE(dailyRows(db).isEmpty());
}

TEST(DailyReminders, BalanceAmountIsInclusive)
{
    test::TestDb t;
    Database& db = t.db();
    addMember(db, "M1", "五十", 50);
    addMember(db, "M2", "多一分", 50.01);
    settings(db, true, false, 0, true, 50);
    generateDailyReminders(db, QDate(2024, 3, 10));
    EXPECT_EQ(dailyRows(db), (QStringList{"0000|6:余额提醒|余额不足，请续费！", "M1|6:余额提醒|余额不足，请续费！"}));
}

TEST(DailyReminders, BirthdayDaysAhead)
{
    // A birthday is listed from daysAhead days before it up to the day itself. With 3, 9 March is
    // in since 9 + 3 = 12, 8 March reaches no further than the 11th, and on the 13th the birthday
    // is over.
    struct Case {
        int daysAhead;
        QDate day;
        bool listed;
    };
    // Birthday on 12 March.
    const Case cases[] = {
        {0, {2024, 3, 12}, true},  {0, {2024, 3, 11}, false}, {0, {2024, 3, 13}, false},
        {3, {2024, 3, 8}, false},  {3, {2024, 3, 9}, true},   {3, {2024, 3, 10}, true},
        {3, {2024, 3, 12}, true},  {3, {2024, 3, 13}, false},
    };
    test::TestDb t;
    Database& db = t.db();
    addEvent(db, "M1", "5:生日提醒", "0312", "生日");
    for (const Case& c : cases) {
        settings(db, true, true, c.daysAhead, false, 0);
        const DailyReminders r = generateDailyReminders(db, c.day);
        EXPECT_EQ(r.eventRows, c.listed ? 1 : 0) << c.daysAhead << " " << c.day.toString().toStdString();
    }
}

// Every day of a leap year and of a common year, through the program's clock: each kind comes due
// on exactly the days it should, and a 29 February birthday falls on 28 February in 2023.
TEST(DailyReminders, AYearOfDaysThroughTheClock)
{
    test::TestDb t;
    Database& db = t.db();
    settings(db, true, true, 0, false, 0);
    addEvent(db, "M1", "1:一次性", "2024-02-29", "一次");
    addEvent(db, "M1", "2:每周", "0000001", "周日");
    addEvent(db, "M1", "3:每月", "31", "月底");
    // A yearly event on 0229 is skipped in 2023, whereas the birthday with the same date moves to
    // 28 February.
    addEvent(db, "M1", "4:每年", "0229", "闰日");
    addEvent(db, "M1", "5:生日提醒", "0229", "生日");
    addEvent(db, "M1", "5:生日提醒", "0101", "元旦生日");
    for (const QDate first : {QDate(2023, 1, 1), QDate(2024, 1, 1)}) {
        for (QDate d = first; d.year() == first.year(); d = d.addDays(1)) {
            setFixedNow(QDateTime(d, QTime(9, 30)));
            generateDailyReminders(db, today());
            QStringList expected;
            if (d == QDate(2024, 2, 29)) expected << "M1|1:一次性|一次";
            if (d.dayOfWeek() == Qt::Sunday) expected << "M1|2:每周|周日";
            if (d.day() == 31) expected << "M1|3:每月|月底";
            if (d == QDate(2024, 2, 29)) expected << "M1|4:每年|闰日";
            if (d == QDate(2024, 2, 29) || d == QDate(2023, 2, 28)) expected << "M1|5:生日提醒|生日";
            if (d.month() == 1 && d.day() == 1) expected << "M1|5:生日提醒|元旦生日";
            expected << "";  // keeps the lists comparable when nothing is due
            QStringList got = dailyRows(db);
            got << "";
            ASSERT_EQ(got, expected) << d.toString(Qt::ISODate).toStdString();
        }
    }
    setFixedNow({});
}

TEST(ReminderSettings, SaveStoresTheRowAndRewordsBirthdays)
{
    test::TestDb t;
    Database& db = t.db();
    addEvent(db, "M1", "5:生日提醒", "0312", "生日");
    addEvent(db, "M1", "4:每年", "0312", "每年");
    // Gives the yearly event a time text of its own, so that the test can tell whether the
    // rewording stays with birthdays.
    db.exec("update [事件提醒] set [提醒时间]='03月12号' where [提醒方式]='4:每年'");

    ASSERT_FALSE(saveReminderSettings(db, {true, true, "3", true, "12.5"}));
    ReminderSettings s = loadReminderSettings(db);
    EXPECT_TRUE(s.daily && s.birthday && s.balance);
    EXPECT_EQ(s.birthdayDays, 3);
    EXPECT_DOUBLE_EQ(s.balanceAmount, 12.5);
    EXPECT_EQ(db.scalar("select [提醒时间] from [事件提醒] where [提醒方式]='5:生日提醒'").toString(), "生日前3天");
    EXPECT_EQ(db.scalar("select [提醒时间] from [事件提醒] where [提醒方式]='4:每年'").toString(), "03月12号");

    // Empty boxes: no days ahead, amount 0.
    ASSERT_FALSE(saveReminderSettings(db, {false, false, "", false, ""}));
    s = loadReminderSettings(db);
    EXPECT_FALSE(s.daily || s.birthday || s.balance);
    EXPECT_EQ(s.birthdayDays, 0);
    EXPECT_EQ(s.balanceAmount, 0);
    EXPECT_EQ(db.scalar("select [提醒时间] from [事件提醒] where [提醒方式]='5:生日提醒'").toString(), "生日前0天");

    storeDailyReminders(db, true);
    EXPECT_TRUE(loadReminderSettings(db).daily);
}

TEST(ReminderSettings, PastedTextThatIsNotANumberWritesNothing)
{
    struct Case {
        const char *days, *amount, *message, *field;
    };
    // Days take whole numbers from 0 upwards, so "-1" is refused with the same message as "三"; the
    // amount may have decimals but a single point.
    const Case cases[] = {
        {"三", "10", "生日提前天数必须是整数！", "days"},
        {"-1", "10", "生日提前天数必须是整数！", "days"},
        {"1.5", "10", "生日提前天数必须是整数！", "days"},
        {"2", "1.2.3", "可用余额必须是数字！", "amount"},
    };
    test::TestDb t;
    Database& db = t.db();
    for (const Case& c : cases) {
        const Check r = saveReminderSettings(db, {false, false, QString::fromUtf8(c.days), true, QString::fromUtf8(c.amount)});
        ASSERT_TRUE(r) << c.days;
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_TRUE(r->error);
        EXPECT_EQ(r->field, QString::fromUtf8(c.field));
    }
    // The refused inputs had daily off and balance on, the reverse of what is read here, so a
    // partial write would show.
    const ReminderSettings s = loadReminderSettings(db);
    EXPECT_TRUE(s.daily);  // the fresh database's settings stay
    EXPECT_FALSE(s.balance);
}

// The reading may be spread over many turns while the shop goes on working: what was changed
// meanwhile is written as a run from scratch would write it, a missing name stays missing.
TEST(DailyReminders, AReadingInStepsWritesWhatIsTrueWhenItIsWritten)
{
    test::TestDb t;
    Database& db = t.db();
    const QDate sunday(2024, 3, 10);
    settings(db, true, true, 0, true, 10);
    for (int i = 1; i <= 30; ++i) addMember(db, QString("M%1").arg(i, 2, 10, QChar('0')), "会员", i % 3 == 0 ? 5 : 100);
    db.exec("update [会员信息] set [会员姓名]=null where [会员卡号]='M03'");
    // Not due on 10 March with no days ahead; the last case below, with two days ahead, brings it
    // in.
    addEvent(db, "M01", "5:生日提醒", "0312", "生日");
    addEvent(db, "M02", "3:每月", "10", "十号");

    struct Case {
        const char* what;
        std::function<void()> meanwhile;
    };
    // The cases run in this order on one database and their changes add up: M99 is still there
    // when the amount rises, and the last case sets the amount back to 10.
    const Case cases[] = {
        {"nothing changed", [] {}},
        {"a member added", [&] { addMember(db, "M99", "新会员", 0); }},
        {"the amount raised", [&] { settings(db, true, true, 0, true, 100); }},
        {"balance reminders off", [&] { settings(db, true, true, 0, false, 100); }},
        {"birthdays two days ahead", [&] { settings(db, true, true, 2, true, 10); }},
    };
    for (const Case& c : cases) {
        DailyReminderRun run(db, sunday);
        for (int i = 0; i < 5; ++i) run.step(3);  // part of the reading only
        c.meanwhile();
        const DailyReminders stepped = run.write();
        // Copied before the fresh run, which writes to the same table.
        const QStringList got = dailyRows(db);
        const DailyReminders fresh = generateDailyReminders(db, sunday);
        EXPECT_EQ(got, dailyRows(db)) << c.what;
        EXPECT_EQ(stepped.eventRows, fresh.eventRows) << c.what;
        EXPECT_EQ(stepped.balanceRows, fresh.balanceRows) << c.what;
    }
    EXPECT_EQ(db.scalar("select count(*) from [每日提醒] where [会员卡号]='M03' and [会员姓名] is null").toInt(), 1);
    // Switched off before the writing: nothing written.
    DailyReminderRun run(db, sunday);
    run.step(3);
    db.exec("update [提醒项目] set [每日提醒]=0");
    // Leaves one row as a marker. M01 is in the list from the last case, through its birthday and
    // not its balance of 100; a write would bring the other rows back.
    db.exec("delete from [每日提醒] where [会员卡号]<>'M01'");
    EXPECT_FALSE(run.write().generated);
    EXPECT_EQ(dailyRows(db), QStringList{"M01|5:生日提醒|生日"});
}

namespace {

// The day's list as a rebuild from scratch makes it: every event reminder in table order through
// the due test, then every member at or below the amount in table order. Each row "卡号|姓名|方式|内容"
// (a null as "∅").
QStringList rebuiltList(Database& db, const QDate& day)
{
    const ReminderSettings s = loadReminderSettings(db);
    auto text = [](const QVariant& v) { return v.isNull() ? QString("∅") : v.toString(); };
    QStringList out;
    QVector<QVector<QVariant>> rows;
    db.query("select [会员卡号],[会员姓名],[提醒方式],[提醒内容],[提醒格式] from [事件提醒] order by [编号]", {}, nullptr, &rows);
    for (const auto& r : rows) {
        // A format that cannot be read throws; the row is left out here just as the generator
        // skips it.
        try {
            if (isEventDue(r[2].toString(), r[4].toString(), day, {s.birthday, s.birthdayDays}))
                out << text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + text(r[3]);
        } catch (const EventFormatError&) {
        }
    }
    if (s.balance) {
        rows.clear();
        db.query("select [会员卡号],[会员姓名] from [会员信息] where [卡内余额]<=:je order by rowid", {{"je", s.balanceAmount}}, nullptr, &rows);
        for (const auto& r : rows) out << text(r[0]) + "|" + text(r[1]) + "|6:余额提醒|余额不足，请续费！";
    }
    return out;
}

QStringList storedList(Database& db)
{
    auto text = [](const QVariant& v) { return v.isNull() ? QString("∅") : v.toString(); };
    QVector<QVector<QVariant>> rows;
    // Relies on the table's first four columns being card, name, method and content, the order in
    // which rebuiltList() writes its lines.
    db.query("select * from [每日提醒]", {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + text(r[3]);
    return out;
}

} // namespace

// The list is brought up to date in stretches and left alone where it already holds the day's rows:
// after each change between two logins it must be what a rebuild from scratch makes, in order,
// null names and equal card numbers included, and a login with nothing changed writes nothing.
TEST(DailyReminders, KeptUpToDateItIsWhatARebuildMakesAfterEveryChange)
{
    test::TestDb t;
    Database& db = t.db();
    settings(db, true, true, 3, true, 20);
    {
        // 7919 and 5000 share no factor, so the 2600 card numbers differ from one another but do
        // not ascend: i = 1 gives C2919 and i = 2 gives C0838. Table order and card order
        // therefore disagree. The balances of 0 and 12.5 are within the limit of 20, 80 is not.
        Transaction tx(db);
        // Enough rows for several stretches and slices, most of them with the same balance.
        for (int i = 1; i <= 2600; ++i)
            addMember(db, QString("C%1").arg((i * 7919) % 5000, 4, 10, QChar('0')), QString("会员%1").arg(i % 13), i % 5 == 0 ? 80 : (i % 7 == 0 ? 12.5 : 0));
        addMember(db, "0000", "重号", 0);  // the walk-in card's number once more
        db.exec("update [会员信息] set [会员姓名]=null where rowid % 97 = 0");
        // Spreads the birthdays over a leap year, 29 February included, with about four on each
        // day; i = 70 gives 11 March.
        for (int i = 1; i <= 1500; ++i) {
            const QDate b = QDate(2024, 1, 1).addDays(i % 366);
            addEvent(db, QString("C%1").arg(i, 4, 10, QChar('0')), "5:生日提醒", b.toString("MMdd"), QString("生日%1").arg(i));
        }
        addEvent(db, "C0001", "2:每周", "0000001", "周日");
        addEvent(db, "C0002", "3:每月", "11", "十一号");
        addEvent(db, "C0003", "3:每月", "坏", "坏行");
        tx.commit();
    }
    // A list left by an earlier build: rows in plain insertion order.
    db.exec("insert into [每日提醒] ([会员卡号],[会员姓名],[提醒方式],[提醒内容]) values('旧','旧','1:一次性','上次'),('旧2','旧','1:一次性','上次')");

    // The logins below capture this by reference, so a change to it moves the later ones to
    // another day.
    QDate day(2024, 3, 10);
    struct Login {
        const char* what;
        std::function<void()> before;
        bool writesNothing = false;
    };
    const Login logins[] = {
        {"first login", [] {}},
        {"the same day again", [] {}, true},
        {"balances changed", [&] {
             // 100 is above the limit of 20, −3 below it, and 20 exactly on it, which still
             // counts.
             db.exec("update [会员信息] set [卡内余额]=100 where rowid in (3, 400, 1900)");
             db.exec("update [会员信息] set [卡内余额]=-3 where rowid in (5, 10, 2500)");
             db.exec("update [会员信息] set [卡内余额]=20 where rowid=20");
         }},
        {"members renamed, added and deleted", [&] {
             db.exec("update [会员信息] set [会员姓名]='改名' where rowid in (2, 1200)");
             db.exec("update [会员信息] set [会员卡号]='A0001' where rowid=1300");
             db.exec("delete from [会员信息] where rowid in (4, 2000)");
             addMember(db, "B0001", "新来", 0);
         }},
        {"reminders changed", [&] {
             // Reminders 70 to 72 fall on 11, 12 and 13 March and are in the list for 10 March
             // with three days ahead: two vanish and one gets a new name. Reminder 200 moves from
             // July into that window.
             db.exec("delete from [事件提醒] where [编号] in (70, 71)");
             db.exec("update [事件提醒] set [提醒格式]='0311' where [编号]=200");
             db.exec("update [事件提醒] set [会员姓名]='新名字' where [编号]=72");
             // Not due yet; the next login, a day later, has to pick it up.
             addEvent(db, "C0009", "1:一次性", "2024-03-11", "明天一次");
         }},
        {"the next day", [&] { day = day.addDays(1); }},
        {"the amount changed", [&] { settings(db, true, true, 3, true, 12.5); }},
        {"birthdays further ahead", [&] { settings(db, true, true, 40, true, 12.5); }},
        {"balance reminders off", [&] { settings(db, true, true, 40, false, 12.5); }},
        {"birthdays off, balances on", [&] { settings(db, true, false, 40, true, 100); }},
        {"a day with the year's end", [&] { day = QDate(2024, 12, 30); }},
    };
    for (const Login& l : logins) {
        l.before();
        // The stamp is taken after the change and before the login, so an equal stamp afterwards
        // means that the login itself wrote nothing.
        const QString stamp = db.changeStamp();
        const DailyReminders r = generateDailyReminders(db, day);
        if (l.writesNothing) {
            EXPECT_EQ(db.changeStamp(), stamp) << l.what;
        }
        const QStringList expected = rebuiltList(db, day);
        ASSERT_EQ(storedList(db), expected) << l.what;
        EXPECT_EQ(r.eventRows + r.balanceRows, expected.size()) << l.what;
        // The malformed monthly row is reported on each login, also when the list itself needed no
        // writing.
        ASSERT_EQ(r.skipped.size(), 1) << l.what;
    }
}

// A file of an earlier build gets the change log on upgrade, and its first login makes the list
// whole; from then on the changes of every writer are caught, more of them than one batch too; a
// compacted copy (its rows numbered afresh) is made whole again.
TEST(DailyReminders, AfterAnUpgradeAndACompactionTheListIsWhatARebuildMakes)
{
    test::TestDb t;
    Database& db = t.db();
    // Turns the fresh database into one without change log, triggers and state table, and adds the
    // index that the upgrade has to remove.
    db.execScript("drop trigger [tr_会员信息_增]; drop trigger [tr_会员信息_删]; drop trigger [tr_会员信息_改];"
                  "drop table [每日提醒状态]; drop table [每日提醒变更];"
                  "create index [ix_会员信息_余额] on [会员信息]([卡内余额],[会员卡号],[会员姓名]);");
    settings(db, true, false, 0, true, 10);
    {
        Transaction tx(db);
        // Each fourth of 1200 members has 5, which makes 300 under the limit of 10; with the
        // walk-in card 301 rows are expected.
        for (int i = 1; i <= 1200; ++i) addMember(db, QString("M%1").arg(i, 4, 10, QChar('0')), "会员", i % 4 ? 50 : 5);
        tx.commit();
    }
    db.exec("insert into [每日提醒] ([会员卡号],[会员姓名],[提醒方式],[提醒内容]) values('旧','旧','1:一次性','上次')");
    ASSERT_TRUE(upgradeSchema(db));
    EXPECT_EQ(db.triggerNames().size(), 3);
    EXPECT_FALSE(db.indexNames().contains("ix_会员信息_余额"));
    const QDate day(2024, 3, 10);

    EXPECT_EQ(generateDailyReminders(db, day).balanceRows, 301);
    EXPECT_EQ(storedList(db), rebuiltList(db, day));
    // Changed by statements that are not the program's: each member in its own change, and deleted
    // ones among them.
    {
        Transaction tx(db);
        // Touches the even rowids one statement at a time: 50 becomes 10, which is on the limit
        // and enters the list, and 5 becomes −35 and stays in it.
        for (int i = 1; i <= 600; ++i) db.exec("update [会员信息] set [卡内余额]=[卡内余额]-40 where rowid=:r", {{"r", i * 2}});
        db.exec("delete from [会员信息] where rowid % 50 = 7");
        tx.commit();
    }
    // The 600 updates each leave an entry and the deletions add theirs, hence more than 600. The
    // next generation takes them in and leaves the log empty.
    EXPECT_GT(db.scalar("select count(*) from [每日提醒变更]").toInt(), 600);
    const DailyReminders r = generateDailyReminders(db, day);
    EXPECT_EQ(storedList(db), rebuiltList(db, day));
    EXPECT_EQ(r.balanceRows, rebuiltList(db, day).size());
    EXPECT_EQ(db.scalar("select count(*) from [每日提醒变更]").toInt(), 0);

    if (test::onServer()) return;  // the rest is about the file's compacted copy
    db.exec("delete from [会员信息] where rowid % 3 = 0");  // gaps the compaction closes
    QTemporaryDir out;
    const QString compacted = out.filePath("compacted.zmd");
    writeCompactedCopy(t.path(), test::kKey, compacted);
    Database copy;
    copy.open(compacted, test::kKey);
    // No state came along: the copy's rows are numbered afresh, so anything noted by rowid would
    // point to other members.
    EXPECT_EQ(copy.scalar("select count(*) from [每日提醒状态]").toInt(), 0);
    generateDailyReminders(copy, day);
    EXPECT_EQ(storedList(copy), rebuiltList(copy, day));
    copy.exec("update [会员信息] set [卡内余额]=0 where [会员卡号]='M0001'");
    generateDailyReminders(copy, day);
    EXPECT_EQ(storedList(copy), rebuiltList(copy, day));
}

// Two tills build the same day's list at once, their stretches interleaved: the file ends with
// that one list.
TEST(DailyReminders, TwoTillsWritingAtOnceEndWithTheOneList)
{
    test::TestDb t;
    Database& db = t.db();
    settings(db, true, true, 0, true, 10);
    {
        Transaction tx(db);
        // Two of three members have 0 and are listed, which is 2000 of the 3000.
        for (int i = 1; i <= 3000; ++i) addMember(db, QString("M%1").arg(i), "会员", i % 3 ? 0 : 50);
        addEvent(db, "M1", "3:每月", "10", "十号");
        tx.commit();
    }
    const QDate day(2024, 3, 10);
    // Both runs begin before either has written, on the same Database; the step sizes of 300 and
    // 500 keep their portions from lining up.
    DailyReminderRun a(db, day), b(db, day);
    for (int i = 0; i < 40; ++i) {
        a.step(300);
        b.step(500);
    }
    b.write();
    // The second write meets a list that is already there and must neither repeat nor drop rows.
    a.write();
    EXPECT_EQ(storedList(db), rebuiltList(db, day));
    EXPECT_EQ(storedList(db).size(), 2002);  // the event, 2 000 members and the walk-in card
}
