/*
 * Reads a member for the cashier front, saves the member's note, and fills work tables for the
 * windows: the event reminders due on a day and the goods lines of a bill to be modified. Refusals
 * come back as values, while database errors reach the caller as exceptions. Each writing function
 * holds its own transaction, except clearPersonalReminders, which runs either inside the fill's
 * transaction or on its own.
 */
#include "checkout/cashier_front.h"

#include "checkout/bill_lines.h"
#include "data/db.h"
#include "data/values.h"
#include "members/levels.h"
#include "reminders/event_due.h"

#include <QVector>

namespace qv {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
}

FrontLoad loadFrontMember(Database& db, const QString& card, bool byEnter)
{
    QStringList cols;
    QVector<QVector<QVariant>> rows;
    db.query(s("select * from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}}, &cols, &rows);
    if (rows.isEmpty()) {
        if (byEnter) return {std::nullopt, refuseNotice(s("会员卡号不存在！"))};
        return {};
    }
    const auto& r = rows.first();
    // Values are found by column name, so the column order behind "select *" does not matter. A
    // name that is absent gives index -1 and with it an invalid QVariant, which reads as an empty
    // text or 0.
    auto col = [&](const char* name) { return r.value(cols.indexOf(s(name))); };
    // Any state text other than exactly this one refuses the card, an empty state included. The
    // test comes before the values are filled, so a refused card never yields a member.
    if (col("当前状态").toString() != s("可用")) return {std::nullopt, refuseNotice(s("该会员卡状态为不可用，不能消费！"))};
    FrontMember m;
    CurrentMember::Values& v = m.values;
    v.card = col("会员卡号").toString();
    v.name = col("会员姓名").toString();
    v.mode = col("优惠方式").toString();
    v.level = col("会员卡等级").toString();
    v.points = col("会员积分").toInt();
    v.balance = col("卡内余额").toDouble();
    v.remaining = col("剩余次数").toInt();
    v.state = col("当前状态").toString();
    v.phone = col("联系电话").toString();
    v.address = col("联系地址").toString();
    v.other = col("其它信息").toString();
    m.note = col("备注信息").toString();
    return {m, std::nullopt};
}

Check saveMemberNote(Database& db, const QString& card, const QString& note)
{
    if (card.isEmpty()) return refuseNotice(s("请首先选择会员！"));
    Transaction tx(db);
    // A note of nothing but blanks may trim to a null text; it is bound as an empty, non-null one.
    db.exec(s("update [会员信息] set [备注信息]=:bzxx where [会员卡号]=:hykh"),
            {{QStringLiteral("bzxx"), trimmed(note).isNull() ? QStringLiteral("") : trimmed(note)}, {QStringLiteral("hykh"), card}});
    tx.commit();
    return std::nullopt;
}

void clearPersonalReminders(Database& db) { db.exec(s("delete from [临时个人提醒]")); }

QStringList fillPersonalReminders(Database& db, const QString& card, const QDate& day)
{
    QStringList skipped;
    // Emptying and refilling belong together: a database error on the way leaves the table as it
    // was before the call.
    Transaction tx(db);
    const BirthdaySettings birthdays = loadBirthdaySettings(db);
    clearPersonalReminders(db);
    QVector<QVector<QVariant>> rows;
    db.query(s("select [编号],[提醒时间],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒内容],[联系结果] from [事件提醒] "
               "where [会员卡号]=:hykh order by [编号]"),
             {{QStringLiteral("hykh"), card}}, nullptr, &rows);
    for (const auto& r : rows) {
        // Only a format error is confined to its own reminder. A database error leaves the loop
        // and ends the whole fill.
        try {
            if (!isEventDue(r.value(4).toString(), r.value(5).toString(), day, birthdays)) continue;
        } catch (const EventFormatError& e) {
            skipped << s("编号") + r.value(0).toString() + s("：") + e.text();
            continue;
        }
        db.exec(s("insert into [临时个人提醒] ([编号],[提醒时间],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒内容],[联系结果]) "
                  "values(:bh,:txsj,:hyxm,:txzt,:txfs,:txgs,:txnr,:lxjg)"),
                {{QStringLiteral("bh"), r.value(0)},
                 {QStringLiteral("txsj"), r.value(1)},
                 {QStringLiteral("hyxm"), r.value(2)},
                 {QStringLiteral("txzt"), r.value(3)},
                 {QStringLiteral("txfs"), r.value(4)},
                 {QStringLiteral("txgs"), r.value(5)},
                 {QStringLiteral("txnr"), r.value(6)},
                 {QStringLiteral("lxjg"), r.value(7)}});
    }
    tx.commit();
    return skipped;
}

void deletePersonalReminder(Database& db, int id)
{
    // The reminder and its copy in the work table go in one step, so the list on show can be
    // requeried without a new fill.
    Transaction tx(db);
    db.exec(s("delete from [事件提醒] where [编号]=:bh"), {{QStringLiteral("bh"), id}});
    db.exec(s("delete from [临时个人提醒] where [编号]=:bh"), {{QStringLiteral("bh"), id}});
    tx.commit();
}

BillForModification prepareBillModification(Database& db, const QString& bill, const QString& level)
{
    Transaction tx(db);
    BillForModification b;
    b.productDiscount = levelRates(db, level).product;
    const Params key{{QStringLiteral("xfbh"), bill}};
    QVector<QVector<QVariant>> head;
    db.query(s("select [消费备注],[消费金额] from [会员消费] where [消费编号]=:xfbh"), key, nullptr, &head);
    // A bill number that is not found is no error: the remark stays empty and the amount 0, and
    // the copying of the lines still runs.
    if (!head.isEmpty()) {
        b.remark = head.first().value(0).toString();
        b.amount = head.first().value(1).toDouble();
    }
    bill::copyBillLinesToWork(db, bill);
    tx.commit();
    return b;
}

} // namespace qv
