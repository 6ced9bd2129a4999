/*
 * Inserts finished bills and the shop's details with plain SQL, so a test can have stored data
 * without going through the settlement windows.
 */
#pragma once
// Stored bills written straight into a test database, as settlement leaves them.
#include "data/db.h"

#include <QString>
#include <QVector>

namespace qv::test {

struct SeedLine {
    QString name;
    double quantity;
    double amount;  // after discount (折后金额)
};

// Numbers the lines from 1 and derives their goods numbers from that, S1, S2 and so on. The header
// is written last because its amount is the sum gathered from the lines; without lines it is a
// bill over 0.
inline void seedBill(Database& db, const QString& number, const QString& card, const QString& name,
                     const QString& time, const QVector<SeedLine>& lines)
{
    double total = 0;
    int mark = 0;
    for (const SeedLine& l : lines) {
        // The unit price is worked back from the amount: 45 for 3 pieces gives 15. A quantity of 0
        // gives price 0 instead of a division by zero.
        db.exec(QStringLiteral("insert into [消费商品] ([消费编号],[会员卡号],[会员姓名],[消费日期],[商品编号],[商品名称],"
                               "[单价],[数量],[合计金额],[折扣率],[折后金额],[所得积分],[操作员],[标记编号]) "
                               "values(:xfbh,:hykh,:hyxm,:xfrq,:spbh,:spmc,:dj,:sl,:hjje,1,:zhje,0,'超级用户',:bjbh)"),
                {{QStringLiteral("xfbh"), number}, {QStringLiteral("hykh"), card}, {QStringLiteral("hyxm"), name},
                 {QStringLiteral("xfrq"), time}, {QStringLiteral("spbh"), QStringLiteral("S%1").arg(++mark)},
                 {QStringLiteral("spmc"), l.name}, {QStringLiteral("dj"), l.quantity ? l.amount / l.quantity : 0},
                 {QStringLiteral("sl"), l.quantity}, {QStringLiteral("hjje"), l.amount}, {QStringLiteral("zhje"), l.amount},
                 {QStringLiteral("bjbh"), mark}});
        total += l.amount;
    }
    // The whole total is booked as cash, with stored-value card and credit card at 0, so the
    // payment parts add up to the bill.
    db.exec(QStringLiteral("insert into [会员消费] ([消费编号],[会员卡号],[会员姓名],[消费日期],[消费金额],[所得积分],[操作员],"
                           "[收款方式],[结帐状态],[储值卡],[现金],[信用卡],[消费次数]) "
                           "values(:xfbh,:hykh,:hyxm,:xfrq,:xfje,0,'超级用户','现金','已结帐',0,:xj,0,0)"),
            {{QStringLiteral("xfbh"), number}, {QStringLiteral("hykh"), card}, {QStringLiteral("hyxm"), name},
             {QStringLiteral("xfrq"), time}, {QStringLiteral("xfje"), total}, {QStringLiteral("xj"), total}});
}

// Has no condition and so changes every row of 用户信息; it adds none if the table is empty.
inline void seedShop(Database& db, const QString& name, const QString& phone, const QString& address)
{
    db.exec(QStringLiteral("update [用户信息] set [用户名称]=:yhmc,[联系电话]=:lxdh,[联系地址]=:lxdz"),
            {{QStringLiteral("yhmc"), name}, {QStringLiteral("lxdh"), phone}, {QStringLiteral("lxdz"), address}});
}

} // namespace qv::test
