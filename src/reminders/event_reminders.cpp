/*
 * Turns a reminder's moment into its stored texts and back, saves and deletes reminders in 事件提醒,
 * and rebuilds the page's list in 临时事件提醒. Each rebuild empties that one list and copies rows into
 * it from 事件提醒. Today's list gets its 编号 from a DueEventScan, either in one go or by repeated
 * calls that each do a piece; the period list tests row by row with eventFallsInPeriod instead.
 * Apart from the piecewise way, emptying and refilling happen in one transaction, so a DbError
 * midway does not leave a half-built list.
 */
#include "reminders/event_reminders.h"

#include "data/db.h"
#include "data/values.h"
#include "reminders/event_due.h"
#include "reminders/reminder_settings.h"

namespace qv {

namespace {

const QString kColumns = QStringLiteral("[编号],[会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]");

// Pads to two places, 3 giving "03", because digitsAt finds month and day by their fixed positions
// in "mmdd".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Two digits of the format as a number, or nothing.
std::optional<int> digitsAt(const QString& format, int from)
{
    // mid would hand on a shorter piece without complaint: "031" would give "1" as its day.
    if (format.size() < from + 2) return std::nullopt;
    return parseWhole(format.mid(from, 2));
}

// Being noreturn, it lets callers use an optional right after the check that leads here.
[[noreturn]] void badFormat(const QString& method, const QString& format)
{
    throw EventFormatError(QStringLiteral("提醒方式“") + method + QStringLiteral("”的提醒格式“") + format + QStringLiteral("”不正确！"));
}

// The date of a one-off reminder: "yyyy-MM-dd", or a stored date-time.
std::optional<QDate> oneOffDate(const QString& format)
{
    const QString f = format.trimmed();
    // The longer pattern is tried first; a plain date does not match it and goes on to the second
    // one. "2024-03-05 00:00:00" and "2024-03-05" both give 5 March 2024.
    const QDateTime t = QDateTime::fromString(f, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (t.isValid()) return t.date();
    const QDate d = QDate::fromString(f, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) return d;
    return std::nullopt;
}

// Month and day of a "mmdd" format placed in a year; a birthday of 29 February falls on 28 February
// in a common year. Invalid when the year has no such day.
QDate inYear(int year, int month, int day, bool birthday)
{
    if (birthday && month == 2 && day == 29 && !QDate::isLeapYear(year)) day = 28;
    // For a yearly "0229" this is QDate(2023, 2, 29), which is invalid, so such a reminder has no
    // day in 2023 while a birthday has the 28th.
    return QDate(year, month, day);
}

void copyRows(Database& db, const QVector<int>& ids) { copyEventRows(db, QStringLiteral("[临时事件提醒]"), kColumns, kColumns, ids); }

// Empties the page's list. An empty list is left alone: the main window builds today's list at
// every start, and a start with nothing to list must not write to the file.
void clearEventList(Database& db)
{
    if (db.scalar(QStringLiteral("select count(*) from [临时事件提醒]")).toInt() > 0) db.exec(QStringLiteral("delete from [临时事件提醒]"));
}

int firstDigit(const QString& s) { return (!s.isEmpty() && s.at(0).isDigit()) ? s.at(0).digitValue() : 0; }

} // namespace

// Table and column texts are joined into the statement as they stand; only the ids are bound. Rows
// are sorted within one piece only, so ids must come in ascending for the whole copy to be in
// order. No transaction is opened here: a caller that needs all pieces or none must hold one.
void copyEventRows(Database& db, const QString& target, const QString& targetColumns, const QString& sourceColumns,
                   const QVector<int>& ids)
{
    // Each id takes a bound parameter of its own, which this limits per statement: 1000 ids go in
    // pieces of 400, 400 and 200.
    constexpr int kPiece = 400;
    for (int from = 0; from < ids.size(); from += kPiece) {
        QStringList marks;
        Params p;
        for (int i = from; i < std::min<int>(ids.size(), from + kPiece); ++i) {
            // The names start again at b0 in each piece, and the same i - from must name the mark
            // and its value.
            marks << QStringLiteral(":b%1").arg(i - from);
            p.append({QStringLiteral("b%1").arg(i - from), ids[i]});
        }
        db.exec(QStringLiteral("insert into ") + target + QStringLiteral(" (") + targetColumns + QStringLiteral(") select ") + sourceColumns +
                    QStringLiteral(" from [事件提醒] where [编号] in (") + marks.join(QLatin1Char(',')) + QStringLiteral(") order by [编号]"),
                p);
    }
}

const QStringList& eventMethodTexts()
{
    static const QStringList texts{QStringLiteral("1:一次性"), QStringLiteral("2:每周"), QStringLiteral("3:每月"), QStringLiteral("4:每年"),
                                   QStringLiteral("5:生日提醒")};
    return texts;
}

// Kind 1 stands at index 0. value() gives an empty text for a kind outside 1 to 5 instead of
// reading past the list.
QString eventMethodText(int kind) { return eventMethodTexts().value(kind - 1); }

const QStringList& eventStatusTexts()
{
    static const QStringList texts{QStringLiteral("1:未联系"), QStringLiteral("2:已联系")};
    return texts;
}

int eventKindOf(const QString& method) { return firstDigit(method); }

// Kind 5 and unknown kinds leave both texts null; saveEventReminder therefore keeps a birthday's
// old texts and does not come here for them.
StoredMoment storeMoment(const EventMoment& m)
{
    static const QString numerals = QStringLiteral("一二三四五六七");
    StoredMoment s;
    switch (m.kind) {
    case 1:
        s.format = s.time = showDate(m.date);
        break;
    case 2:
        for (int i = 0; i < 7; ++i) {
            // The format gets a character for every day, the time text only the ticked ones:
            // Monday and Wednesday give "1010000" and "一三".
            s.format += m.weekdays[size_t(i)] ? QLatin1Char('1') : QLatin1Char('0');
            if (m.weekdays[size_t(i)]) s.time += numerals.at(i);
        }
        break;
    case 3:
        s.format = two(m.day);
        s.time = s.format + QStringLiteral("号");
        break;
    case 4:
        s.format = two(m.month) + two(m.day);
        s.time = two(m.month) + QStringLiteral("月") + two(m.day) + QStringLiteral("号");
        break;
    default:
        break;
    }
    return s;
}

// Never throws on a bad format: the fields start from today and are overwritten only by parts that
// can be read, so a malformed reminder can still be opened and put right.
EventMoment readMoment(const QString& method, const QString& format, const QString& time, const QDate& today)
{
    EventMoment m;
    m.kind = eventKindOf(method);
    m.date = today;
    m.day = today.day();
    m.month = today.month();
    switch (m.kind) {
    case 1:
        // The change window takes the date from 提醒时间; both columns hold the same date.
        if (const auto d = oneOffDate(time.isEmpty() ? format : time)) m.date = *d;
        break;
    case 2:
        // A short format leaves the remaining days unticked: "101" ticks Monday and Wednesday.
        for (int i = 0; i < 7; ++i) m.weekdays[size_t(i)] = format.size() > i && format.at(i) == QLatin1Char('1');
        break;
    case 3:
        if (const auto d = parseWhole(format); d && *d >= 1 && *d <= 31) m.day = *d;
        break;
    case 4: {
        // Month and day are judged separately, so "0345" gives month 3 and keeps today's day.
        const auto mo = digitsAt(format, 0), d = digitsAt(format, 2);
        if (mo && *mo >= 1 && *mo <= 12) m.month = *mo;
        if (d && *d >= 1 && *d <= 31) m.day = *d;
        break;
    }
    case 5: {
        const auto mo = digitsAt(format, 0), d = digitsAt(format, 2);
        m.date = (mo && d && *mo >= 1 && *mo <= 12) ? inYear(today.year(), *mo, *d, true) : QDate();
        break;
    }
    default:
        break;
    }
    return m;
}

std::optional<EventRow> loadEventReminder(Database& db, int id)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select ") + kColumns + QStringLiteral(" from [事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), id}}, nullptr, &rows);
    if (rows.isEmpty()) return std::nullopt;
    const auto& r = rows.first();
    // Filled by position: kColumns and the fields of EventRow must keep the same order.
    return EventRow{r.value(0).toInt(),    r.value(1).toString(), r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                    r.value(5).toString(), r.value(6).toString(), r.value(7).toString(), r.value(8).toString()};
}

// All refusals come before the transaction, so a refused entry leaves the database untouched. An
// empty result means saved.
Check saveEventReminder(Database& db, const EventEntry& e)
{
    if (trimmed(e.card).isEmpty()) return refuseNotice(QStringLiteral("请先选择会员，再添加提醒内容！"), eventField::member);
    const int kind = eventKindOf(e.method);
    // A birthday reminder may be changed but not added.
    if (kind < 1 || kind > 5 || (kind == 5 && e.adding)) return refuseNotice(kBirthdayByMemberWindow, eventField::method);
    StoredMoment stored;
    if (kind == 5) {
        stored = {e.keptFormat, e.keptTime};
    } else {
        EventMoment m = e.moment;
        // The kind of the 提醒方式 text overrides the one in the moment, so the stored format fits the
        // stored method.
        m.kind = kind;
        if (kind == 1 && !m.date.isValid()) return refuseError(notADate(QStringLiteral("提醒时间")), eventField::date);
        stored = storeMoment(m);
    }
    // Null texts in the last four columns are replaced by empty ones; a weekly reminder without a
    // ticked day, for example, has a null 提醒时间. The card is trimmed only for the check above and
    // stored as given.
    Params p{{QStringLiteral("hykh"), e.card},
             {QStringLiteral("hyxm"), e.name},
             {QStringLiteral("txzt"), e.status},
             {QStringLiteral("txfs"), e.method},
             {QStringLiteral("txgs"), stored.format.isNull() ? QStringLiteral("") : stored.format},
             {QStringLiteral("txsj"), stored.time.isNull() ? QStringLiteral("") : stored.time},
             {QStringLiteral("txnr"), trimmed(e.content).isNull() ? QStringLiteral("") : trimmed(e.content)},
             {QStringLiteral("lxjg"), trimmed(e.result).isNull() ? QStringLiteral("") : trimmed(e.result)}};
    Transaction tx(db);
    if (e.adding) {
        db.exec(QStringLiteral("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) "
                               "values(:hykh,:hyxm,:txzt,:txfs,:txgs,:txsj,:txnr,:lxjg)"),
                p);
    } else {
        // Only the update names :bh; the insert leaves 编号 to the table.
        p.append({QStringLiteral("bh"), e.id});
        db.exec(QStringLiteral("update [事件提醒] set [会员卡号]=:hykh,[会员姓名]=:hyxm,[提醒状态]=:txzt,[提醒方式]=:txfs,[提醒格式]=:txgs,"
                               "[提醒时间]=:txsj,[提醒内容]=:txnr,[联系结果]=:lxjg where [编号]=:bh"),
                p);
    }
    tx.commit();
    return std::nullopt;
}

void deleteEventReminder(Database& db, int id)
{
    // One transaction for both, so the list cannot keep a reminder that is gone from 事件提醒.
    Transaction tx(db);
    db.exec(QStringLiteral("delete from [事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), id}});
    db.exec(QStringLiteral("delete from [临时事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), id}});
    tx.commit();
}

void fillEventList(Database& db, EventListMode mode, const QDate& today)
{
    if (mode == EventListMode::Today) {
        // This branch returns before the transaction below, since writeTodayList opens its own.
        DueEventScan scan(today, loadBirthdaySettings(db));
        writeTodayList(db, scan);
        return;
    }
    Transaction tx(db);
    const BirthdaySettings birthdays = loadBirthdaySettings(db);
    clearEventList(db);
    // The null test is needed because in SQL null not like '5%' is not true, and rows without a
    // method would drop out of the list.
    const QString where = birthdays.on ? QString() : QStringLiteral(" where [提醒方式] is null or [提醒方式] not like '5%'");
    db.exec(QStringLiteral("insert into [临时事件提醒] (") + kColumns + QStringLiteral(") select ") + kColumns + QStringLiteral(" from [事件提醒]") +
            where);
    tx.commit();
}

void writeTodayList(Database& db, DueEventScan& scan)
{
    Transaction tx(db);
    // Must come before finish: it may start the scan again, and finish then reads whatever is
    // left.
    scan.keepTo(loadBirthdaySettings(db));
    // Malformed reminders are left out of the day's list; the daily reminders name them.
    scan.finish(db);
    clearEventList(db);
    copyRows(db, scan.due());
    tx.commit();
}

bool writeTodayListPiece(Database& db, DueEventScan& scan, int* written, int maxRows)
{
    // Zero also means that the list has not been emptied yet. With 450 due and maxRows 200, the
    // calls after the scan leave 200, 400 and 450 in *written, and the last returns true.
    if (*written == 0) {
        scan.keepTo(loadBirthdaySettings(db));
        if (!scan.done()) {
            scan.step(db, maxRows);
            // Returns even if that step ended the scan, so the settings are compared once more
            // before anything is written.
            return false;
        }
        clearEventList(db);
    }
    const QVector<int> piece = scan.due().mid(*written, maxRows);
    copyRows(db, piece);
    *written += int(piece.size());
    // A list with nothing due counts as written once emptied.
    if (scan.due().isEmpty()) *written = 1;
    return *written >= scan.due().size();
}

bool eventFallsInPeriod(const QString& method, const QString& format, const QDate& from, const QDate& to, bool birthdaysOn)
{
    // The kind is checked before the period, so a method without a leading digit throws even for
    // an invalid period.
    if (method.isEmpty() || !method.at(0).isDigit()) throw EventFormatError(QStringLiteral("提醒方式“") + method + QStringLiteral("”不正确！"));
    if (!from.isValid() || !to.isValid() || from > to) return false;
    const int kind = method.at(0).digitValue();
    switch (kind) {
    case 1: {
        const auto d = oneOffDate(format);
        if (!d) badFormat(method, format);
        return *d >= from && *d <= to;
    }
    // dayOfWeek is 1 for Monday, hence the index less one. A format shorter than the weekday
    // counts as not ticked.
    case 2:
        // A week holds every weekday.
        for (QDate d = from; d <= to && from.daysTo(d) < 7; d = d.addDays(1))
            if (format.size() >= d.dayOfWeek() && format.at(d.dayOfWeek() - 1) == QLatin1Char('1')) return true;
        return false;
    case 3: {
        const auto n = parseWhole(format.trimmed());
        // Only a format that is no number throws; "31" over 1 to 30 April simply finds no day.
        if (!n) badFormat(method, format);
        // Two months hold every day of the month there is.
        for (QDate d = from; d <= to && from.daysTo(d) < 62; d = d.addDays(1))
            if (d.day() == *n) return true;
        return false;
    }
    case 4:
    case 5: {
        // Comes before the format checks, so with birthdays off a malformed birthday does not
        // throw.
        if (kind == 5 && !birthdaysOn) return false;
        if (format.isEmpty()) return false;
        const auto m = digitsAt(format, 0), d = digitsAt(format, 2);
        if (!m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) badFormat(method, format);
        // Eight years hold a leap year.
        for (int y = from.year(); y <= to.year() && y < from.year() + 8; ++y) {
            // Each year is tried because a period can cross New Year: for 2024-12-20 to
            // 2025-01-10, "0105" misses in 2024 and hits in 2025. Four years would not do for 29
            // February: from 1897 the next leap year is 1904, the eighth year.
            const QDate day = inYear(y, *m, *d, kind == 5);
            if (day.isValid() && day >= from && day <= to) return true;
        }
        return false;
    }
    default:
        return false;
    }
}

Check fillEventPeriod(Database& db, const EventPeriodFilter& f)
{
    if (f.from > f.to) return refuseNotice(QStringLiteral("起始日期不能大于截止日期！"));
    // Opened after the refusal, so a wrong period leaves the old list standing.
    Transaction tx(db);
    const bool birthdaysOn = loadBirthdaySettings(db).on;
    clearEventList(db);
    QVector<int> ids;
    // The order by gives copyEventRows its ids ascending.
    Cursor c(db, QStringLiteral("select [编号],[提醒状态],[提醒方式],[提醒格式] from [事件提醒] order by [编号]"));
    QString status, method, format;  // reused for every row
    while (c.next()) {
        // appendText adds to what is there, so without clearing a row's text would follow on the
        // last row's.
        status.clear();
        method.clear();
        format.clear();
        c.appendText(1, &status);
        c.appendText(2, &method);
        c.appendText(3, &format);
        // Compares the leading digit only, "2:已联系" matching 2; a filter of 0 lets every row
        // through.
        if (f.status != 0 && firstDigit(status) != f.status) continue;
        if (f.kind != 0 && firstDigit(method) != f.kind) continue;
        // Caught per row, so one malformed reminder is skipped and the rest are still tested.
        try {
            if (eventFallsInPeriod(method, format, f.from, f.to, birthdaysOn)) ids.append(int(c.int64(0)));
        } catch (const EventFormatError&) {
        }
    }
    copyRows(db, ids);
    tx.commit();
    return std::nullopt;
}

} // namespace qv
