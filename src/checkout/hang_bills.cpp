/*
 * Takes a hung bill back for payment, settles it and deletes its row. Taking only copies the
 * bill's lines to the work table and leaves the 挂帐单 row in place, so the bill can still be paid or
 * deleted elsewhere before it is settled. settleHangBill therefore checks again inside its own
 * transaction and does not rely on what takeHangBill found.
 */
#include "checkout/hang_bills.h"

#include "app/session.h"
#include "checkout/bill_lines.h"
#include "data/db.h"
#include "data/values.h"
#include "members/levels.h"

namespace qv::bill {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
}

const QString kHangBillGone = QStringLiteral("该挂单已在其他收银台收款或被删除，本次没有收费。");

std::optional<TakenHangBill> takeHangBill(Database& db, const QString& hangNo, const QString& level)
{
    Transaction tx(db);
    QVector<QVector<QVariant>> rows;
    // A 挂帐单 row whose bill is gone or already paid is not a hang bill any more.
    db.query(s("select [备注信息],[挂帐金额] from [挂帐单] where [挂帐单号]=:gzdh and [挂帐单号] in "
               "(select [消费编号] from [会员消费] where [消费编号]=:gzdh and [结帐状态]='挂单')"),
             {{QStringLiteral("gzdh"), hangNo}}, nullptr, &rows);
    // Returning here leaves the work table untouched, as the lines are copied only for a bill that
    // is still hung.
    if (rows.isEmpty()) return std::nullopt;
    TakenHangBill t;
    t.note = rows.first().value(0).toString();
    t.amount = rows.first().value(1).toDouble();
    t.productRate = levelRates(db, level).product;
    copyBillLinesToWork(db, hangNo);
    tx.commit();
    return t;
}

HangOutcome settleHangBill(Database& db, const HangSettlement& h)
{
    // The outcome has neither a result nor a refusal, and no transaction was begun.
    if (h.payment.button == PayButton::Hang) return {};
    Transaction tx(db);
    // The hang bill is this transaction's only when its row is removed here and its bill is still
    // unpaid: another till may have taken it back and paid it, or deleted it, since it was shown.
    const Params card{{QStringLiteral("hykh"), h.card}};
    const int removed = db.exec(s("delete from [挂帐单] where [挂帐单号]=:gzdh and [会员卡号]=:hykh"), {{QStringLiteral("gzdh"), h.billNo}, card.first()});
    // The delete doubles as the test: a count of 0 means no row matched both the bill number and
    // the card. Later refusals come after this delete, so leaving without tx.commit() is what
    // keeps it from taking effect.
    if (removed == 0) return {std::nullopt, refuseNotice(kHangBillGone)};
    const double balance = db.scalar(s("select [卡内余额] from [会员信息] where [会员卡号]=:hykh"), card).toDouble();
    const PaymentStep step = paymentStep(h.payment, h.amount, balance);
    if (!step.payment) return {std::nullopt, step.refusal};
    const Payment& p = *step.payment;
    const int paid = db.exec(s("update [会员消费] set [消费备注]=:xfbz,[收款方式]=:skfs,[结帐状态]=:jzzt,[储值卡]=:czk,[现金]=:xj,[信用卡]=:xyk "
                               "where [消费编号]=:xfbh and [结帐状态]='挂单'"),
                             {{QStringLiteral("xfbz"), trimmed(h.note)},
                              {QStringLiteral("skfs"), p.text},
                              {QStringLiteral("jzzt"), p.status()},
                              {QStringLiteral("czk"), p.card},
                              {QStringLiteral("xj"), p.cash},
                              {QStringLiteral("xyk"), p.credit},
                              {QStringLiteral("xfbh"), h.billNo}});
    if (paid != 1) return {std::nullopt, refuseNotice(kHangBillGone)};
    // A negative card part, from a bill with a negative amount, raises the balance: -30 adds 30.
    if (p.card != 0)
        db.exec(s("update [会员信息] set [卡内余额]=[卡内余额]-:c where [会员卡号]=:hykh"), {{QStringLiteral("c"), p.card}, card.first()});
    // The balance is read back after the deduction and before the commit, so it includes this
    // payment.
    HangSettled done{p, db.scalar(s("select [卡内余额] from [会员信息] where [会员卡号]=:hykh"), card).toDouble()};
    tx.commit();
    return {done, std::nullopt};
}

Check checkHangBillDelete(const QString& operatorName)
{
    if (operatorName != kSuperUser) return refuseNotice(s("只有超级用户可以进行此项操作！"));
    return std::nullopt;
}

// The number of deleted rows is not looked at, so a row that is already gone passes silently.
void deleteHangBill(Database& db, const QString& hangNo, const QString& card)
{
    Transaction tx(db);
    db.exec(s("delete from [挂帐单] where [挂帐单号]=:gzdh and [会员卡号]=:hykh"), {{QStringLiteral("gzdh"), hangNo}, {QStringLiteral("hykh"), card}});
    tx.commit();
}

} // namespace qv::bill
