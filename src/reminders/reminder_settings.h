#pragma once
// The reminder settings of the shop (the one row of 提醒项目): read when the main window is made,
// saved from the other-settings page, and the daily window's own check box.
#include "data/refusal.h"

#include <QString>

namespace qv {
class Database;

struct ReminderSettings {
    bool daily = false;          // 每日提醒: build and show the daily reminders after login
    bool birthday = false;       // 生日提醒
    int birthdayDays = 0;        // 生日提醒天数
    bool balance = false;        // 余额提醒
    double balanceAmount = 0;    // 余额提醒金额
};

ReminderSettings loadReminderSettings(Database& db);

// The settings as typed on the page.
struct ReminderSettingsInput {
    bool daily = false;
    bool birthday = false;
    QString birthdayDays;   // an empty box counts as "0"
    bool balance = false;
    QString balanceAmount;  // an empty box counts as 0
};
namespace reminderField {
inline const QString days = QStringLiteral("days"), amount = QStringLiteral("amount");
}
inline const QString kBirthdayMethod = QStringLiteral("5:生日提醒");
// The wording of every birthday reminder for a number of days ahead: "生日前3天".
QString birthdayWording(int days);

// Stores the settings and rewrites the wording of every birthday reminder, in one transaction.
// Text that is not a whole number of days (or a negative one), or not an amount, is refused.
Check saveReminderSettings(Database& db, const ReminderSettingsInput& in);

// The daily window's "每次软件启动显示本窗口" on closing: 每日提醒 only.
void storeDailyReminders(Database& db, bool on);

} // namespace qv
