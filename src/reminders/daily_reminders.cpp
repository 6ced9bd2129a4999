#include "reminders/daily_reminders.h"

#include "data/db.h"
#include "data/values.h"
#include "reminders/event_due.h"
#include "reminders/reminder_settings.h"

namespace qv {

DailyReminders generateDailyReminders(Database& db, const QDate& day)
{
    DailyReminders out;
    Transaction tx(db);
    const ReminderSettings s = loadReminderSettings(db);
    if (!s.daily) return out;
    out.generated = true;
    db.exec(QStringLiteral("delete from [每日提醒]"));

    const BirthdaySettings birthdays{s.birthday, s.birthdayDays};
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [编号],[会员卡号],[会员姓名],[提醒方式],[提醒格式],[提醒内容] from [事件提醒] order by [编号]"), {},
             nullptr, &rows);
    for (const auto& r : rows) {
        const QString method = r.value(3).toString();
        try {
            if (!isEventDue(method, r.value(4).toString(), day, birthdays)) continue;
        } catch (const EventFormatError& e) {
            out.skipped << QStringLiteral("编号") + r.value(0).toString() + QStringLiteral("（会员卡号") + r.value(1).toString() +
                               QStringLiteral("）：") + e.text();
            continue;
        }
        db.exec(QStringLiteral("insert into [每日提醒] ([会员卡号],[会员姓名],[提醒方式],[提醒内容]) values(:hykh,:hyxm,:txfs,:txnr)"),
                {{QStringLiteral("hykh"), r.value(1)},
                 {QStringLiteral("hyxm"), r.value(2)},
                 {QStringLiteral("txfs"), method},
                 {QStringLiteral("txnr"), r.value(5)}});
        ++out.eventRows;
    }

    if (s.balance) {
        // Every member in table order, a balance equal to the amount included.
        out.balanceRows = db.exec(QStringLiteral("insert into [每日提醒] ([会员卡号],[会员姓名],[提醒方式],[提醒内容]) "
                                                 "select [会员卡号],[会员姓名],:txfs,:txnr from [会员信息] where [卡内余额]<=:je"),
                                  {{QStringLiteral("txfs"), QStringLiteral("6:余额提醒")},
                                   {QStringLiteral("txnr"), QStringLiteral("余额不足，请续费！")},
                                   {QStringLiteral("je"), s.balanceAmount}});
    }

    out.dueDates = db.scalar(QStringLiteral("select count(*) from [到期提醒],[会员信息] where [到期提醒].[会员卡号]=[会员信息].[会员卡号] "
                                            "and [到期提醒].[到期时间]=:txsj"),
                             {{QStringLiteral("txsj"), day}})
                       .toInt();
    tx.commit();
    return out;
}

} // namespace qv
