#include "reminders/daily_reminders.h"

#include "data/db.h"
#include "data/values.h"
#include "reminders/event_due.h"
#include "reminders/event_reminders.h"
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
    // Only what the test needs is read for every row; the due rows are copied by 编号.
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [编号],[提醒方式],[提醒格式] from [事件提醒] order by [编号]"), {}, nullptr, &rows);
    QVector<int> due;
    for (const auto& r : rows) {
        try {
            if (isEventDue(r.value(1).toString(), r.value(2).toString(), day, birthdays)) due.append(r.value(0).toInt());
        } catch (const EventFormatError& e) {
            const QString card = db.scalar(QStringLiteral("select [会员卡号] from [事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), r.value(0)}}).toString();
            out.skipped << QStringLiteral("编号") + r.value(0).toString() + QStringLiteral("（会员卡号") + card + QStringLiteral("）：") + e.text();
        }
    }
    rows.clear();
    const QString columns = QStringLiteral("[会员卡号],[会员姓名],[提醒方式],[提醒内容]");
    copyEventRows(db, QStringLiteral("[每日提醒]"), columns, columns, due);
    out.eventRows = int(due.size());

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
