/*
 * Carries out the two kinds of member recharge against the database. For stored value,
 * startRecharge reads the member and mode into a RechargeStart, proposedCredit computes the amount
 * offered for a typed payment, and saveRecharge checks both amounts and then writes balance,
 * points, level and log in one transaction. For count items, readCountItem checks one typed item
 * and saveCountRecharge applies the rows of the work table. A result with neither value nor
 * refusal means that a record was not found.
 */
#include "members/recharge.h"

#include "app/session.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"
#include "members/card_services.h"
#include "members/levels.h"
#include "members/member_records.h"
#include "points/points_rules.h"

#include <QVector>

namespace qv {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

RechargeOpening startRecharge(Database& db, const QString& card)
{
    const auto m = readCardMember(db, card);
    if (!m) return {};
    if (m->state != kUsable) return {std::nullopt, refuseNotice(s("该会员卡的状态是不可用，不能续费！"))};
    const auto mode = findMode(db, m->mode);
    if (!mode) return {};
    RechargeStart st;
    st.card = m->card;
    st.name = m->name;
    st.mode = m->mode;
    st.description = mode->description;
    st.level = m->level;
    // Only a stored-value bonus mode multiplies the payment; every other kind proposes the paid
    // amount itself, so that a recharge never credits nothing by default.
    st.factor = mode->kindText == modeKindText(DepositBonus) ? mode->factor : 1.0;
    st.balance = m->balance;
    return {st, std::nullopt};
}

std::optional<double> proposedCredit(double factor, const QString& paidText)
{
    const auto paid = numberOrZero(paidText);
    if (!paid) return std::nullopt;
    return depositCredit(factor, *paid);
}

RechargeOutcome saveRecharge(Database& db, const RechargeStart& start, const QString& paidText, const QString& creditedText)
{
    const auto paid = readAmount(paidText, s("续费金额"));
    if (!paid.ok()) return {std::nullopt, refuseError(paid.refusal, rechargeField::paid)};
    // Compared after rounding, so a payment that rounds to 0 is refused as well. The credited
    // amount has no such test.
    if (roundCent(paid.value) == 0) return {std::nullopt, refuseError(s("交费金额不能是零！"), rechargeField::paid)};
    const auto credited = readAmount(creditedText, s("实际续费"));
    if (!credited.ok()) return {std::nullopt, refuseError(credited.refusal, rechargeField::credited)};
    const double pay = roundCent(paid.value);
    const double credit = roundCent(credited.value);

    // The balance, points and level are read again inside the transaction, so the additions start
    // from the stored values and not from those shown when the window opened.
    Transaction tx(db);
    QVector<QVector<QVariant>> rows;
    db.query(s("select [卡内余额],[会员积分],[会员卡等级],[自动升级] from [会员信息] where [会员卡号]=:hykh"),
             {{QStringLiteral("hykh"), start.card}}, nullptr, &rows);
    if (rows.isEmpty()) return {};
    RechargeDone done;
    done.balance = roundCent(rows.first().value(0).toDouble() + credit);
    done.points = rows.first().value(1).toInt();
    done.level = rows.first().value(2).toString();
    const bool autoLevel = rows.first().value(3).toBool();
    db.exec(s("update [会员信息] set [卡内余额]=:knje where [会员卡号]=:hykh"),
            {{QStringLiteral("knje"), done.balance}, {QStringLiteral("hykh"), start.card}});

    // Points only under 储值时积分; a base that rounds to 0 gives none and the recharge goes on.
    const points::PointsSettings ps = points::loadPointsSettings(db);
    if (ps.enabled && ps.rule == points::PointsOnRecharge) {
        // Points follow the payment, not the credited amount, so a bonus earns none.
        done.pointsAdded = points::rechargePoints(ps, start.card, pay);
        done.points += done.pointsAdded;
        db.exec(s("update [会员信息] set [会员积分]=:hyjf where [会员卡号]=:hykh"),
                {{QStringLiteral("hyjf"), done.points}, {QStringLiteral("hykh"), start.card}});
        // The level rule gets the total that includes the new points. When it returns no level,
        // done.level keeps the one read above.
        if (autoLevel) {
            if (const auto level = applyAutomaticLevel(db, start.card, done.points, LevelRuleForm::AfterRecharge)) done.level = *level;
        }
    }

    // 优惠金额 is the credited amount less the payment: 100 paid and 120 credited log 20, and
    // crediting less than was paid logs a negative figure.
    db.exec(s("insert into [会员充值] ([会员卡号],[会员姓名],[会员卡等级],[交费日期],[交费金额],[优惠金额],[操作员],[备注]) "
              "values(:hykh,:hyxm,:hyjb,:jfrq,:jfje,:yhje,:czy,:bz)"),
            {{QStringLiteral("hykh"), start.card},
             {QStringLiteral("hyxm"), start.name},
             {QStringLiteral("hyjb"), start.level},
             {QStringLiteral("jfrq"), now()},
             {QStringLiteral("jfje"), pay},
             {QStringLiteral("yhje"), roundCent(credit - pay)},
             {QStringLiteral("czy"), currentOperator()},
             {QStringLiteral("bz"), QString(QStringLiteral(""))}});
    tx.commit();
    return {done, std::nullopt};
}

// The outputs are written only after both texts pass, so a refusal leaves the caller's values
// alone. When both texts are bad, the one for the uses is reported.
Check readCountItem(const QString& usesText, const QString& paidText, int* uses, double* paid)
{
    const auto n = readCount(usesText, s("可用次数"));
    if (!n.ok()) return refuseError(n.refusal, countItemField::uses);
    const auto p = readAmount(paidText, s("此次交费"));
    if (!p.ok()) return refuseError(p.refusal, countItemField::paid);
    *uses = n.value;
    *paid = roundCent(p.value);
    return std::nullopt;
}

std::optional<int> saveCountRecharge(Database& db, const QString& card)
{
    Transaction tx(db);
    QVector<QVector<QVariant>> rows;
    db.query(s("select [会员姓名],[会员卡等级],[剩余次数] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}},
             nullptr, &rows);
    if (rows.isEmpty()) return std::nullopt;
    const auto& r = rows.first();
    // The name, level and remaining count come from the same transaction that applies the rows, so
    // the new total builds on the stored count.
    const int total = applyCountItems(db, card, r.value(0).toString(), r.value(1).toString(), r.value(2).toInt(), workCountItems(db));
    tx.commit();
    return total;
}

} // namespace qv
