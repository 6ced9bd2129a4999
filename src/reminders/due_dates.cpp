/*
 * Saves and deletes due-date reminders and fills the lists that show them. The writing functions
 * each use one transaction, and saveDueDate() checks the entry before opening it, so a refusal
 * touches nothing in the database. The open… functions share one pattern on a data set owned by
 * the caller: close it, set what it needs, bind the values and open it again.
 */
#include "reminders/due_dates.h"

#include "data/dataset.h"
#include "data/db.h"
#include "data/values.h"

namespace qv {

Check saveDueDate(Database& db, const DueDateEntry& e)
{
    const QString name = trimmed(e.eventName);
    // The name is tested after trimming, so blanks alone are refused, and the trimmed text is what
    // gets stored. The field name in the refusal tells the window which entry is meant.
    if (name.isEmpty()) return refuseError(QStringLiteral("事件名称不能为空！"), dueDateField::event);
    const auto due = parseDate(e.dueDate);
    if (!due) return refuseError(notADate(QStringLiteral("到期时间")), dueDateField::date);
    const QString remark = trimmed(e.remark);
    Params p{{QStringLiteral("hykh"), e.card},
             {QStringLiteral("sjmc"), name},
             {QStringLiteral("dqsj"), *due},
             {QStringLiteral("bz"), remark.isEmpty() ? QStringLiteral("") : remark}};
    Transaction tx(db);
    if (e.adding) {
        db.exec(QStringLiteral("insert into [到期提醒] ([会员卡号],[事件名称],[到期时间],[备注]) values(:hykh,:sjmc,:dqsj,:bz)"), p);
    } else {
        // Bound for the update alone, as the insert has no :bh in its statement.
        p.append({QStringLiteral("bh"), e.id});
        db.exec(QStringLiteral("update [到期提醒] set [会员卡号]=:hykh,[事件名称]=:sjmc,[到期时间]=:dqsj,[备注]=:bz where [编号]=:bh"), p);
    }
    tx.commit();
    return std::nullopt;
}

void deleteDueDate(Database& db, int id)
{
    Transaction tx(db);
    db.exec(QStringLiteral("delete from [到期提醒] where [编号]=:bh"), {{QStringLiteral("bh"), id}});
    tx.commit();
}

QStringList eventNames(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [事件名称] from [事件名称] order by [编号]"), {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << r.value(0).toString();
    return out;
}

void openMemberDueDates(DataSet& hydqtx, const QString& card)
{
    hydqtx.close();
    // Latest due date first.
    hydqtx.setSql(QStringLiteral("select [编号],[事件名称],[到期时间],[备注] from [到期提醒] where [会员卡号]=:hykh order by [到期时间] DESC"));
    hydqtx.clearParams();
    hydqtx.setParam(QStringLiteral("hykh"), card);
    hydqtx.open();
}

void openFrontDueDates(DataSet& xfdqtx, const QString& card, const QDate& day)
{
    xfdqtx.close();
    // The join brings in the member's name, phone and address, and drops a reminder whose card is
    // not in 会员信息. The aliases are the column names the list sees.
    xfdqtx.setSql(QStringLiteral("select [到期提醒].[编号],[到期提醒].[到期时间] as [提醒时间],[会员信息].[会员姓名],[到期提醒].[事件名称] as [提醒名称],"
                                 "[会员信息].[联系电话],[会员信息].[联系地址],[到期提醒].[备注] as [提醒备注] from [到期提醒],[会员信息]"
                                 " where [到期提醒].[会员卡号]=[会员信息].[会员卡号] and [到期提醒].[会员卡号]=:hykh and [到期提醒].[到期时间]=:rq"));
    xfdqtx.clearParams();
    xfdqtx.setParam(QStringLiteral("hykh"), card);
    xfdqtx.setParam(QStringLiteral("rq"), day);
    xfdqtx.open();
}

void openPeriodDueDates(DataSet& dqtx, const QDate& from, const QDate& to)
{
    dqtx.close();
    // A filter left from an earlier viewing would hide rows of the new period.
    dqtx.clearFilter();
    dqtx.setSql(QStringLiteral("select [到期提醒].[会员卡号],[会员信息].[会员姓名],[到期提醒].[事件名称] as [提醒名称],[到期提醒].[到期时间] as [提醒时间],"
                               "[会员信息].[联系电话],[会员信息].[联系地址],[到期提醒].[备注] as [提醒备注] from [到期提醒],[会员信息]"
                               " where [到期提醒].[会员卡号]=[会员信息].[会员卡号] and [到期提醒].[到期时间]>=:rq1 and [到期提醒].[到期时间]<=:rq2"));
    dqtx.clearParams();
    dqtx.setParam(QStringLiteral("rq1"), from);
    dqtx.setParam(QStringLiteral("rq2"), to);
    dqtx.open();
}

void openTodayDueDates(DataSet& mrdqtx, const QDate& day)
{
    mrdqtx.close();
    // Just the day is bound here: the data set must already hold its statement with a :txsj
    // parameter.
    mrdqtx.setParam(QStringLiteral("txsj"), day);
    mrdqtx.open();
}

} // namespace qv
