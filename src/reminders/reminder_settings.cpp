/*
 * Loads and saves the single settings row, and keeps the wording stored with the birthday
 * reminders in step with the number of days. Saving checks the typed text first and opens its
 * transaction only once both numbers are accepted, so a refusal leaves the database untouched. The
 * daily window's check box has a narrower write of its own.
 */
#include "reminders/reminder_settings.h"

#include "data/db.h"
#include "data/values.h"

namespace qv {

ReminderSettings loadReminderSettings(Database& db)
{
    QVector<QVector<QVariant>> rows;
    // The order of the columns here is what the reads of value(0) to value(4) below depend on.
    db.query(QStringLiteral("select [每日提醒],[生日提醒],[生日提醒天数],[余额提醒],[余额提醒金额] from [提醒项目]"), {}, nullptr, &rows);
    ReminderSettings s;
    if (rows.isEmpty()) return s;
    const auto& r = rows.first();
    s.daily = r.value(0).toBool();
    s.birthday = r.value(1).toBool();
    s.birthdayDays = r.value(2).toInt();
    s.balance = r.value(3).toBool();
    s.balanceAmount = r.value(4).toDouble();
    return s;
}

QString birthdayWording(int days) { return QStringLiteral("生日前") + QString::number(days) + QStringLiteral("天"); }

Check saveReminderSettings(Database& db, const ReminderSettingsInput& in)
{
    const QString daysText = trimmed(in.birthdayDays).isEmpty() ? QStringLiteral("0") : in.birthdayDays;
    const auto days = parseWhole(daysText);
    if (!days || *days < 0) return refuseError(mustBeWhole(QStringLiteral("生日提前天数")), reminderField::days);
    const auto amount = numberOrZero(in.balanceAmount);
    if (!amount) return refuseError(mustBeNumber(QStringLiteral("可用余额")), reminderField::amount);

    Transaction tx(db);
    db.exec(QStringLiteral("update [提醒项目] set [生日提醒]=:srtx,[生日提醒天数]=:srtxtx,[余额提醒]=:yetx,[余额提醒金额]=:yetxje,[每日提醒]=:mrtx"),
            {{QStringLiteral("srtx"), in.birthday},
             {QStringLiteral("srtxtx"), *days},
             {QStringLiteral("yetx"), in.balance},
             {QStringLiteral("yetxje"), roundCent(*amount)},
             {QStringLiteral("mrtx"), in.daily}});
    // The number of days is part of the stored text: with 3 days, the rows of the birthday method
    // get "生日前3天". Without this step they would go on naming the old number.
    db.exec(QStringLiteral("update [事件提醒] set [提醒时间]=:txsj where [提醒方式]=:txfs"),
            {{QStringLiteral("txsj"), birthdayWording(*days)}, {QStringLiteral("txfs"), kBirthdayMethod}});
    tx.commit();
    return std::nullopt;
}

void storeDailyReminders(Database& db, bool on)
{
    Transaction tx(db);
    db.exec(QStringLiteral("update [提醒项目] set [每日提醒]=:mrtx"), {{QStringLiteral("mrtx"), on}});
    tx.commit();
}

} // namespace qv
