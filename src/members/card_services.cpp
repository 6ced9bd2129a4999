/*
 * Carries out the card services in the database: checking member passwords, reporting and
 * cancelling a loss, moving stored value and renumbering a card. The start functions only read the
 * member and decide whether a service may open. confirmMemberPassword, transfer and replaceCard
 * read the rows again inside a transaction and write there, because the card may have changed
 * since the window opened. Refusals come back as values, a missing member comes back without a
 * refusal, and database errors are left to the caller.
 */
#include "members/card_services.h"

#include "data/db.h"
#include "data/password.h"
#include "data/values.h"
#include "members/levels.h"
#include "members/member_records.h"

#include <QVector>
#include <cmath>

namespace qv {

namespace {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Money as a whole number of cents, held in a double: exact far beyond any balance, and a
// stored balance however large compares without overflow.
double cents(double yuan) { return std::nearbyint(yuan * 100.0); }
// Adding 0.0 turns a negative zero into plain 0, so that a balance does not come out as -0.
double fromCents(double c) { return (c + 0.0) / 100.0; }

void setState(Database& db, const QString& card, const QString& state)
{
    db.exec(s("update [会员信息] set [当前状态]=:dqzt where [会员卡号]=:hykh"),
            {{QStringLiteral("dqzt"), state}, {QStringLiteral("hykh"), card}});
}

void setBalance(Database& db, const QString& card, double balance)
{
    db.exec(s("update [会员信息] set [卡内余额]=:knje where [会员卡号]=:hykh"),
            {{QStringLiteral("knje"), balance}, {QStringLiteral("hykh"), card}});
}

} // namespace

std::optional<CardMember> readCardMember(Database& db, const QString& card)
{
    QStringList cols;
    QVector<QVector<QVariant>> rows;
    db.query(s("select * from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}}, &cols, &rows);
    if (rows.isEmpty()) return std::nullopt;
    const auto& r = rows.first();
    // Looked up by name, because select * promises no column order. A name that is not found gives
    // index -1, for which value() returns an invalid QVariant, so the field ends up empty or 0
    // instead of failing.
    auto col = [&](const char* name) { return r.value(cols.indexOf(s(name))); };
    CardMember m;
    m.card = col("会员卡号").toString();
    m.name = col("会员姓名").toString();
    m.password = col("会员密码").toString();
    m.state = col("当前状态").toString();
    m.balance = col("卡内余额").toDouble();
    m.consumed = col("累计消费").toDouble();
    m.points = col("会员积分").toInt();
    m.mode = col("优惠方式").toString();
    m.level = col("会员卡等级").toString();
    m.remark = col("备注").toString();
    return m;
}

PasswordResult checkMemberPassword(Database& db, const QString& card, const QString& typed)
{
    const auto m = readCardMember(db, card);
    if (!m) return PasswordResult::Gone;
    const QString entry = trimmed(typed);
    const PasswordCheck c = checkPassword(m->password, entry);
    if (!c.match) return PasswordResult::Wrong;
    // An old plain password is replaced by its hash once it has matched; an empty one stays empty.
    if (c.needsUpgrade && !m->password.isEmpty()) {
        db.exec(s("update [会员信息] set [会员密码]=:hymm where [会员卡号]=:hykh"),
                {{QStringLiteral("hymm"), hashPassword(entry)}, {QStringLiteral("hykh"), card}});
    }
    return PasswordResult::Passed;
}

PasswordResult confirmMemberPassword(Database& db, const QString& card, const QString& typed, PasswordMode mode)
{
    Transaction tx(db);
    const PasswordResult r = checkMemberPassword(db, card, typed);
    if (r == PasswordResult::Passed) {
        if (mode == PasswordMode::Loss) setState(db, card, kUnusable);
        else if (mode == PasswordMode::CancelLoss) setState(db, card, kUsable);
    }
    // Committed in Verify mode too, where no state changes, because checkMemberPassword may have
    // replaced a plain password by its hash.
    tx.commit();
    return r;
}

ServiceStart startReportLoss(Database& db, const QString& card)
{
    ServiceStart st{readCardMember(db, card), std::nullopt};
    // Any state other than kUsable counts as lost. startCancelLoss tests the opposite, so an
    // existing card can start exactly one of the two services.
    if (st.member && st.member->state != kUsable) st.refusal = refuseNotice(s("该会员卡已挂失！"));
    return st;
}

ServiceStart startCancelLoss(Database& db, const QString& card)
{
    ServiceStart st{readCardMember(db, card), std::nullopt};
    if (st.member && st.member->state == kUsable) st.refusal = refuseNotice(s("该会员卡未被挂失！"));
    return st;
}

ServiceStart startTransfer(Database& db, const QString& card)
{
    ServiceStart st{readCardMember(db, card), std::nullopt};
    if (st.member && st.member->state != kUsable) st.refusal = refuseNotice(s("该会员卡状态为不可用，不能转帐！"));
    return st;
}

Check checkTransfer(const TransferEntry& e)
{
    // Written as a negation so that NaN is refused along with zero and negative balances. A
    // balance of 0.004 rounds to 0 cents and is refused as well.
    if (!(cents(e.sourceBalance) > 0)) return refuseNotice(s("没有多余的金额可以转帐！"));
    if (!e.wholeBalance) {
        const auto amount = numberOrZero(e.amount);
        if (!amount) return refuseError(mustBeNumber(s("转入金额")), transferField::amount);
        if (cents(*amount) == 0) return refuseError(s("转帐金额不能是零！"), transferField::amount);
        // Compared in cents: with 50.00 on the card, 50.004 is 5000 cents and passes, while 50.01
        // is 5001 and is refused.
        if (cents(*amount) > cents(e.sourceBalance))
            return refuseNotice(s("指定转入的金额超出卡内余额，不能转帐！"), transferField::amount);
        if (cents(*amount) < 0) return refuseError(s("转帐金额不能是负数！"), transferField::amount);
        if (const auto r = outOfRange(*amount, s("转入金额"))) return refuseError(*r, transferField::amount);
    }
    if (trimmed(e.target).isEmpty()) return refuseNotice(s("请选择转入的会员卡号！"), transferField::search);
    if (e.target == e.source) return refuseNotice(s("同一卡号不能相互转帐！"));
    return std::nullopt;
}

TransferOutcome transfer(Database& db, const TransferEntry& e)
{
    Transaction tx(db);
    // The row decides whether the target is gone; an empty balance counts as 0.
    const auto target = readCardMember(db, e.target);
    const auto source = readCardMember(db, e.source);
    // Nothing has been written yet; the empty outcome without a refusal tells the caller that a
    // card is gone.
    if (!target || !source) return {};
    // The card may have been reported lost at another till since the window opened.
    if (source->state != kUsable) return {std::nullopt, refuseNotice(s("该会员卡状态为不可用，不能转帐！"))};
    // The copy carries the balance just read in place of the one the window showed. If 100 was
    // shown and 50 is left, an amount of 80 is now refused.
    TransferEntry stored = e;
    stored.sourceBalance = source->balance;
    if (auto refusal = checkTransfer(stored)) return {std::nullopt, refusal};
    const double held = cents(source->balance);
    // Example: with 100.50 on the source and 5.00 on the target, moving 30.25 gives 10050 - 3025 =
    // 7025 and 500 + 3025 = 3525 cents, stored as 70.25 and 35.25.
    const double moved = e.wholeBalance ? held : cents(numberOrZero(e.amount).value_or(0));
    TransferDone done;
    done.targetBalance = fromCents(cents(target->balance) + moved);
    done.sourceBalance = e.wholeBalance ? 0.0 : fromCents(held - moved);
    // Both writes set an absolute balance, so they rely on checkTransfer having refused equal card
    // numbers; on one card the second would overwrite the first.
    setBalance(db, e.target, done.targetBalance);
    setBalance(db, e.source, done.sourceBalance);
    tx.commit();
    return {done, std::nullopt};
}

ServiceStart startReplacement(Database& db, const QString& card)
{
    if (card == kWalkInCard) return {std::nullopt, refuseNotice(s("卡号：0000是默认为会员，不能更换卡号！"))};
    ServiceStart st{readCardMember(db, card), std::nullopt};
    if (st.member && st.member->state != kUsable) st.refusal = refuseNotice(s("该会员卡状态为不可用，不能换卡！"));
    return st;
}

ReplacementOutcome replaceCard(Database& db, const ReplacementEntry& e)
{
    const QString newCard = trimmed(e.newCard);
    if (newCard.isEmpty()) return {false, refuseError(s("会员卡号不能为空！"), replacementField::newCard)};
    // Checked inside the transaction: another till may take the new number or change the old card
    // between the window's checks and the change.
    Transaction tx(db);
    // Also refuses a new number equal to the old one, since the old card's own row is then found.
    if (readCardMember(db, newCard)) return {false, refuseError(s("会员卡号已存在！"), replacementField::newCard)};
    const auto old = readCardMember(db, e.oldCard);
    if (!old) return {};
    if (old->state != kUsable) return {false, refuseNotice(s("该会员卡状态为不可用，不能换卡！"))};
    // Compared without the hash upgrade of checkMemberPassword, because the stored password is
    // replaced below anyway.
    if (!checkPassword(old->password, trimmed(e.oldPassword)).match)
        return {false, refuseNotice(s("输入的旧密码不正确，请重新输入！"), replacementField::oldPassword)};
    const QString pw = trimmed(e.newPassword);
    if (pw != trimmed(e.confirm))
        return {false, refuseNotice(s("两次输入的会员密码不相同，请重新输入！"), replacementField::newPassword)};

    // Has to run before the member row is renumbered, as it finds the row by the old number. A new
    // password is hashed only when it is not empty.
    db.exec(s("update [会员信息] set [会员密码]=:hymm where [会员卡号]=:hykh"),
            {{QStringLiteral("hymm"), pw.isEmpty() ? QString(QStringLiteral("")) : hashPassword(pw)},
             {QStringLiteral("hykh"), e.oldCard}});
    // Shared by all the renumbering updates. Table names are put into the text with arg(), because
    // SQL parameters can stand for values but not for identifiers.
    const Params cards{{QStringLiteral("newhykh"), newCard}, {QStringLiteral("oldhykh"), e.oldCard}};
    for (const QString& table : memberKeyedTables())
        db.exec(QStringLiteral("update [%1] set [会员卡号]=:newhykh where [会员卡号]=:oldhykh").arg(table), cards);
    // The hang bills go with the bills they belong to, so they can still be taken back.
    db.exec(s("update [挂帐单] set [会员卡号]=:newhykh where [会员卡号]=:oldhykh"), cards);
    db.exec(s("update [会员信息] set [会员卡号]=:newhykh where [会员卡号]=:oldhykh"), cards);
    tx.commit();
    return {true, std::nullopt};
}

} // namespace qv
