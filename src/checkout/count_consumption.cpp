/*
 * Lets a member pay with prepaid uses, from filling the work table to the stored bill.
 * startCountConsumption fills 临时消费次数; for each service chooseServiceUse checks the input and
 * recordServiceUse stores the choice, with a commission split possibly run between the two.
 * settleCountConsumption then works from the ticked rows of that table, not from values passed by
 * the window. The mark ties a ticked row, its bill line and its commission shares together.
 */
#include "checkout/count_consumption.h"

#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/bill_numbers.h"
#include "checkout/bill_rows.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"

namespace qv::bill {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
}

const QString kUsesGone = QStringLiteral("剩余次数已不够本次消费（可能已在其他收银台使用），本次没有扣次，请重新开单。");

Check startCountConsumption(Database& db, const QString& card)
{
    Transaction tx(db);
    // Tested before the work tables are cleared, so a refusal leaves their contents alone.
    if (readMemberTotals(db, card).remaining < 1) return refuseNotice(s("次数已用完，不能增加消费！"));
    commissions::startBill(db);
    db.exec(s("delete from [临时消费次数]"));
    QVector<QVector<QVariant>> rows;
    db.query(s("select [服务编号],[服务名称],[交费金额],[可用次数],[交费日期] from [会员计次充值] where [会员卡号]=:hykh order by [交费日期]"),
             {{QStringLiteral("hykh"), card}}, nullptr, &rows);
    // Each service starts unticked with 0 uses, no employees and mark 0, the mark recordServiceUse
    // also gets when no split was opened.
    for (const auto& r : rows)
        db.exec(s("insert into [临时消费次数] ([选中],[服务编号],[服务项目],[剩余次数],[消费次数],[提成员工],[标记编号]) "
                  "values(0,:fwbh,:fwxm,:sycs,0,'',0)"),
                {{QStringLiteral("fwbh"), r.value(0)}, {QStringLiteral("fwxm"), r.value(1)}, {QStringLiteral("sycs"), r.value(3).toLongLong()}});
    tx.commit();
    return std::nullopt;
}

// The uses are checked even when the service is not ticked. Refusals return before the
// transaction, so the row's earlier shares survive a mistyped number.
ServiceChoice chooseServiceUse(Database& db, const ServiceRow& row, bool used, const QString& usesText)
{
    const TypedNumber<int> typed = readCount(usesText, s("消费次数"));
    if (!typed.ok()) return {std::nullopt, refuseError(typed.refusal, kUsesField)};
    if (typed.value > row.remaining) return {std::nullopt, refuseNotice(s("消费次数不能大于剩余次数！"), kUsesField)};
    ServiceUse u;
    u.used = used;
    u.uses = typed.value;
    Transaction tx(db);
    // Needed for an unticked service too: settlement posts all the shares in 临时员工提成, including
    // those of a service no longer chosen.
    commissions::dropLineShares(db, row.mark);
    if (used) {
        u.commission = commissions::itemCommission(db, row.code);
        // Emptied first, so the placeholder is the sole line in the table.
        db.exec(s("delete from [临时消费商品]"));
        u.placeholderMark = appendLine(db, {row.code, row.name, 0, 1, double(u.uses), std::nullopt}).mark;
    }
    tx.commit();
    return {u, std::nullopt};
}

// The row is found by service code, so the choice lands on every work row with that code. An
// unticked row keeps its uses, but settlement skips it.
void recordServiceUse(Database& db, const QString& code, bool used, int uses, const QString& names, int mark)
{
    Transaction tx(db);
    db.exec(s("update [临时消费次数] set [选中]=:xz,[消费次数]=:xfcs,[提成员工]=:tcyg,[标记编号]=:bjbh where [服务编号]=:fwbh"),
            {{QStringLiteral("xz"), used ? 1 : 0},
             {QStringLiteral("xfcs"), uses},
             {QStringLiteral("tcyg"), names},
             {QStringLiteral("bjbh"), mark},
             {QStringLiteral("fwbh"), code}});
    tx.commit();
}

// The early returns leave the transaction uncommitted and rely on it to undo the lines, stock
// moves and deductions already made in the loop.
CountSettlement settleCountConsumption(Database& db, const CountBill& bill)
{
    Transaction tx(db);
    SettledCountBill done;
    done.billNo = nextBillNumber(db, today());
    // Read once, so the bill and all its lines carry the same time.
    const QString when = dbDateTime(now());
    const QString op = currentOperator();

    QVector<QVector<QVariant>> rows;
    db.query(s("select [服务编号],[服务项目],[消费次数],[标记编号] from [临时消费次数] where [选中]=1"), {}, nullptr, &rows);
    // Summed in 64 bits so that the total can pass the int range and still be compared with
    // kMaxCount before it is narrowed.
    qint64 total = 0;
    for (const auto& r : rows) {
        const QString code = r.value(0).toString();
        const qint64 uses = r.value(2).toLongLong();
        // A count card of a service filed under a goods category takes its uses from the stock.
        const QString category = moveGoodsStock(db, code, -double(uses));
        insertBillLine(db, {done.billNo, bill.card, bill.name, bill.modeName, bill.level, when, code, r.value(1).toString(), 0, double(uses), 0,
                            1, 0, 0, op, int(r.value(3).toLongLong()), category});
        // The uses are checked against what is stored now, not what the window showed: another
        // till may have spent them meanwhile.
        const Params item{{QStringLiteral("sl"), uses}, {QStringLiteral("hykh"), bill.card}, {QStringLiteral("fwbh"), code}};
        const qint64 rowsOfItem = db.scalar(s("select count(*) from [会员计次充值] where [会员卡号]=:hykh and [服务编号]=:fwbh"), item).toLongLong();
        // Test and subtraction are one statement, so no other till can spend uses between them.
        // With 3 uses stored and 5 wanted, no row changes, 0 differs from 1 and the settlement is
        // refused.
        const int spent = db.exec(s("update [会员计次充值] set [可用次数]=[可用次数]-:sl where [会员卡号]=:hykh and [服务编号]=:fwbh "
                                    "and [可用次数]>=:sl"), item);
        // The zero test is needed because a card row that has vanished would give 0 changed of 0
        // found, which the comparison alone would accept.
        if (rowsOfItem == 0 || spent != rowsOfItem) return {std::nullopt, refuseNotice(kUsesGone)};
        total += uses;
    }
    // More uses than a whole number holds: refused before the bill is stored, nothing is kept.
    if (total > kMaxCount) return {std::nullopt, refuseError(*outOfRange(double(total), s("消费次数"), NumberKind::Count))};
    done.uses = int(total);

    // Stored after the loop because the bill row carries the total uses, which are known only
    // then.
    insertBillRow(db, {done.billNo, bill.card, bill.name, bill.level, when, 0, 0, op, trimmed(bill.note), s("计次"), s("已结帐"), 0, 0, 0,
                       done.uses});
    commissions::postBillCommissions(db, done.billNo, bill.card, bill.name);
    db.exec(s("update [会员信息] set [剩余次数]=[剩余次数]-:n where [会员卡号]=:hykh"),
            {{QStringLiteral("n"), done.uses}, {QStringLiteral("hykh"), bill.card}});
    // Read back after the update, inside the transaction, so the figure returned is the balance
    // this bill leaves.
    done.remaining = readMemberTotals(db, bill.card).remaining;
    tx.commit();
    return {done, std::nullopt};
}

// Uses the same 选中=1 condition by which settlement picks its rows.
bool anyServiceChosen(Database& db)
{
    return db.scalar(QStringLiteral("select count(*) from [临时消费次数] where [选中]=1")).toLongLong() > 0;
}

} // namespace qv::bill
