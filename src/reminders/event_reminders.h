#pragma once
// Event reminders of members: their kinds and stored forms, saving and deleting them, and the
// lists of the event-reminder page (today's, all, a chosen period) in 临时事件提醒.
#include "data/refusal.h"
#include "reminders/event_due.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace qv {
class Database;

// 提醒方式 texts, kind 1–5: "1:一次性", "2:每周", "3:每月", "4:每年", "5:生日提醒".
QString eventMethodText(int kind);
const QStringList& eventMethodTexts();
// 提醒状态 texts: "1:未联系", "2:已联系".
const QStringList& eventStatusTexts();
// The kind of a 提醒方式 (its first character as a digit), 0 when it does not start with one.
int eventKindOf(const QString& method);

// The moment of a reminder as the reminder window's controls hold it.
struct EventMoment {
    int kind = 1;
    QDate date;                      // one-off
    std::array<bool, 7> weekdays{};  // weekly, Monday first
    int day = 1;                     // monthly and yearly: day of the month 1–31
    int month = 1;                   // yearly: 1–12
};
// 提醒格式 and 提醒时间 of a moment. One-off: "yyyy-MM-dd" in both; weekly: seven "1"/"0" and the
// numerals of the ticked days (一 … 七); monthly: "05" and "05号"; yearly: "0305" and "03月05号".
struct StoredMoment {
    QString format;
    QString time;
};
StoredMoment storeMoment(const EventMoment& m);
// Reads a stored reminder back into the controls; what the kind does not store stays on the day
// given (today). A birthday's date is its day in the year of that day (29 February on 28
// February in a common year), invalid when the format is empty.
EventMoment readMoment(const QString& method, const QString& format, const QString& time, const QDate& today);

struct EventEntry {
    bool adding = true;
    int id = 0;        // 编号 of the reminder being changed
    QString card;      // empty: no member chosen
    QString name;
    QString status;    // 提醒状态 text
    QString method;    // 提醒方式 text
    EventMoment moment;
    // A birthday reminder being changed keeps the form the member window and the settings wrote.
    QString keptFormat, keptTime;
    QString content, result;  // 提醒内容, 联系结果 (trimmed when stored)
};
namespace eventField {
inline const QString member = QStringLiteral("member"), method = QStringLiteral("method"), date = QStringLiteral("date");
}
inline const QString kBirthdayByMemberWindow = QStringLiteral("生日提醒由系统通过会员信息自动生成，无需用户建立！");

// A stored reminder as the change window loads it; nothing when the 编号 is gone.
struct EventRow {
    int id = 0;
    QString card, name, status, method, format, time, content, result;
};
std::optional<EventRow> loadEventReminder(Database& db, int id);

// Inserts the reminder, or updates the eight columns of the one with that 编号.
Check saveEventReminder(Database& db, const EventEntry& e);
// Deletes the reminder and its row of the page's list.
void deleteEventReminder(Database& db, int id);

// Copies the rows of 事件提醒 with these 编号, in 编号 order, by "insert into <target> (<targetColumns>)
// select <sourceColumns> from [事件提醒] where [编号] in (…)", in pieces the statement can bind.
void copyEventRows(Database& db, const QString& target, const QString& targetColumns, const QString& sourceColumns,
                   const QVector<int>& ids);

// Page 3's lists, each rebuilt in 临时事件提醒. A reminder whose moment does not fit its kind is
// left out of today's list and of the period (全部 still shows it, so it can be put right).
enum class EventListMode { Today, All };
// Who opened the reminder window; its list is rebuilt after saving.
enum class ReminderCaller { EventPage = 1, CashierFront = 2 };
void fillEventList(Database& db, EventListMode mode, const QDate& today);
// Today's list from a scan that may have been read in slices: what is left of it is read first,
// and read again when the birthday settings changed since it began. One transaction.
void writeTodayList(Database& db, DueEventScan& scan);
// The same a piece at a time, for a page that keeps answering meanwhile: the first piece checks the
// birthday settings (a scan they changed is read again before anything is written) and empties the
// list, each then adds up to maxRows reminders. *written counts the reminders added (0 at the
// start). True once the list is whole.
bool writeTodayListPiece(Database& db, DueEventScan& scan, int* written, int maxRows);

struct EventPeriodFilter {
    QDate from, to;
    int status = 0;  // 0 全部, 1 未联系, 2 已联系
    int kind = 0;    // 0 全部, 1–5
};
// Refuses a start after the end with "起始日期不能大于截止日期！".
Check fillEventPeriod(Database& db, const EventPeriodFilter& f);
// Whether the reminder falls on some day of [from, to]. Throws EventFormatError like the
// due-today test.
bool eventFallsInPeriod(const QString& method, const QString& format, const QDate& from, const QDate& to, bool birthdaysOn);

} // namespace qv
