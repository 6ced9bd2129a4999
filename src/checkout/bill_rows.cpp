/*
 * Stores bill lines and bill rows, moves goods stock and changes a member's totals through named
 * SQL parameters. bookWorkLine ties the line side together: it moves the stock, takes over the
 * category that move returns, completes a copy of the head row and stores it. Nothing here opens a
 * transaction, so a caller that needs stock, lines and totals to stand or fall together has to
 * hold one around its calls.
 */
#include "checkout/bill_rows.h"

#include "checkout/bill_lines.h"
#include "checkout/settlement.h"
#include "data/db.h"
#include "data/values.h"
#include "members/levels.h"
#include "points/points_rules.h"

namespace qv::bill {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
}

void insertBillLine(Database& db, const StoredLine& l)
{
    // Columns and placeholders pair up by position, placeholders and values by name, so a new
    // column needs an entry in all three lists. A null category is replaced by an empty, non-null
    // text before it is bound.
    db.exec(s("insert into [消费商品] ([消费编号],[会员卡号],[会员姓名],[优惠方式],[会员卡等级],[消费日期],[商品编号],[商品名称],[单价],"
              "[数量],[合计金额],[折扣率],[折后金额],[所得积分],[操作员],[标记编号],[所属类别]) "
              "values(:xfbh,:hykh,:hyxm,:yhfs,:hykdj,:xfrq,:spbh,:spmc,:dj,:sl,:hjje,:zkl,:zhje,:sdjf,:czy,:bjbh,:sslb)"),
            {{QStringLiteral("xfbh"), l.billNo},
             {QStringLiteral("hykh"), l.card},
             {QStringLiteral("hyxm"), l.name},
             {QStringLiteral("yhfs"), l.modeName},
             {QStringLiteral("hykdj"), l.level},
             {QStringLiteral("xfrq"), l.when},
             {QStringLiteral("spbh"), l.code},
             {QStringLiteral("spmc"), l.itemName},
             {QStringLiteral("dj"), l.price},
             {QStringLiteral("sl"), l.quantity},
             {QStringLiteral("hjje"), l.total},
             {QStringLiteral("zkl"), l.rate},
             {QStringLiteral("zhje"), l.amount},
             {QStringLiteral("sdjf"), l.points},
             {QStringLiteral("czy"), l.op},
             {QStringLiteral("bjbh"), l.mark},
             {QStringLiteral("sslb"), l.category.isNull() ? QString(QStringLiteral("")) : l.category}});
}

QString moveGoodsStock(Database& db, const QString& code, double change)
{
    const auto item = findItem(db, code);
    if (!item) return QString(QStringLiteral(""));
    // A service item skips the update but still hands back its category. The change is added to
    // the stored quantity in SQL, so nothing depends on the quantity findItem read.
    if (!item->isService())
        db.exec(s("update [商品信息] set [数量]=[数量]+:sl where [商品编号]=:spbh"), {{QStringLiteral("sl"), change}, {QStringLiteral("spbh"), code}});
    return item->category;
}

// Returning 3 units at 2.50 with rate 0.9, amount 6.75 and 5 points per unit (sign -1) moves the
// stock by +3 and stores quantity -3, total -7.50, amount -6.75 and points -5. The result is still
// 5, without the sign, so the caller applies quantity and sign itself.
int bookWorkLine(Database& db, const StoredLine& head, const WorkLine& l, bool points, int sign)
{
    const int perUnit = points ? points::specialPointsPerUnit(db, l.code) : 0;
    StoredLine row = head;
    row.category = moveGoodsStock(db, l.code, -sign * l.quantity);
    row.code = l.code;
    row.itemName = l.name;
    row.price = l.price;
    row.quantity = sign * l.quantity;
    row.total = sign * roundCent(l.price * l.quantity);
    row.rate = l.rate;
    row.amount = sign * l.amount;
    row.points = sign * perUnit;
    row.mark = l.mark;
    insertBillLine(db, row);
    return perUnit;
}

void insertBillRow(Database& db, const StoredBill& b)
{
    db.exec(s("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[会员卡等级],[消费日期],[消费金额],[所得积分],[操作员],[消费备注],"
              "[收款方式],[结帐状态],[储值卡],[现金],[信用卡],[消费次数]) "
              "values(:xfbh,:hykh,:hyxm,:hykdj,:xfrq,:xfje,:sdjf,:czy,:xfbz,:skfs,:jzzt,:czk,:xj,:xyk,:xfcs)"),
            {{QStringLiteral("xfbh"), b.billNo},
             {QStringLiteral("hykh"), b.card},
             {QStringLiteral("hyxm"), b.name},
             {QStringLiteral("hykdj"), b.level},
             {QStringLiteral("xfrq"), b.when},
             {QStringLiteral("xfje"), b.amount},
             {QStringLiteral("sdjf"), b.points},
             {QStringLiteral("czy"), b.op},
             {QStringLiteral("xfbz"), b.note},
             {QStringLiteral("skfs"), b.paymentText},
             {QStringLiteral("jzzt"), b.status},
             {QStringLiteral("czk"), b.cardPart},
             {QStringLiteral("xj"), b.cashPart},
             {QStringLiteral("xyk"), b.creditPart},
             {QStringLiteral("xfcs"), b.uses}});
}

MemberTotals readMemberTotals(Database& db, const QString& card)
{
    QVector<QVector<QVariant>> rows;
    db.query(s("select [卡内余额],[累计消费],[会员积分],[剩余次数] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}},
             nullptr, &rows);
    if (rows.isEmpty()) return {};
    const auto& r = rows.first();
    return {r.value(0).toDouble(), r.value(1).toDouble(), int(r.value(2).toLongLong()), int(r.value(3).toLongLong())};
}

MemberTotals changeMemberTotals(Database& db, const QString& card, double balance, double consumed, int points)
{
    // Only the balance change is rounded to the cent here; the consumed amount is added as given.
    db.exec(s("update [会员信息] set [卡内余额]=[卡内余额]+:c,[累计消费]=[累计消费]+:a,[会员积分]=[会员积分]+:m where [会员卡号]=:hykh"),
            {{QStringLiteral("c"), roundCent(balance)}, {QStringLiteral("a"), consumed}, {QStringLiteral("m"), points}, {QStringLiteral("hykh"), card}});
    return readMemberTotals(db, card);
}

double modeCashBack(Database& db, const QString& modeName, double balance, double amount)
{
    const auto mode = findMode(db, modeName);
    // A mode name that is no longer stored counts as a mode without cash-back.
    if (!mode || mode->kind != ConsumptionToCash) return 0;
    return cashBack(mode->step, mode->cash, balance, amount);
}

} // namespace qv::bill
