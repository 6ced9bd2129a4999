#include "checkout/bill_deletion.h"

#include "data/db.h"
#include "goods/goods_records.h"

namespace qv::bill {

std::optional<DeletedBill> deleteBill(Database& db, const QString& billNo)
{
    Transaction tx(db);
    const Params byBill{{QStringLiteral("xfbh"), billNo}};
    QStringList columns;
    QVector<QVector<QVariant>> bill;
    db.query(QStringLiteral("select [会员卡号],[消费金额],[所得积分],[消费次数] from [会员消费] where [消费编号]=:xfbh"), byBill, nullptr, &bill);
    if (bill.isEmpty()) return std::nullopt;
    const QString card = bill[0][0].toString();
    const double amount = bill[0][1].toDouble();
    const qint64 points = bill[0][2].toLongLong();
    const qint64 uses = bill[0][3].toLongLong();

    // The whole amount goes back to the card whatever the bill was paid with.
    db.exec(QStringLiteral("update [会员信息] set [卡内余额]=[卡内余额]+:f,[累计消费]=[累计消费]-:f,[会员积分]=[会员积分]-:j,"
                           "[剩余次数]=[剩余次数]+:u where [会员卡号]=:hykh"),
            {{QStringLiteral("f"), amount}, {QStringLiteral("j"), points}, {QStringLiteral("u"), uses}, {QStringLiteral("hykh"), card}});

    QVector<QVector<QVariant>> lines;
    db.query(QStringLiteral("select [商品编号],[数量] from [消费商品] where [消费编号]=:xfbh"), byBill, nullptr, &lines);
    for (const auto& line : lines) {
        const Params p{{QStringLiteral("spbh"), line[0].toString()}, {QStringLiteral("sl"), line[1].toDouble()},
                       {QStringLiteral("hykh"), card}, {QStringLiteral("fw"), goods::kServiceCategory}};
        // Stock comes back for goods; a service item's stock never moves.
        db.exec(QStringLiteral("update [商品信息] set [数量]=[数量]+:sl where [商品编号]=:spbh and ([所属类别] is null or [所属类别]<>:fw)"), p);
        // Every line gives its quantity back to a count card of the same service, whatever the bill.
        db.exec(QStringLiteral("update [会员计次充值] set [可用次数]=[可用次数]+:sl where [会员卡号]=:hykh and [服务编号]=:spbh"), p);
    }
    db.exec(QStringLiteral("delete from [消费商品] where [消费编号]=:xfbh"), byBill);
    db.exec(QStringLiteral("delete from [员工提成] where [消费编号]=:xfbh"), byBill);
    // A hung bill that is gone cannot be taken back and paid any more.
    db.exec(QStringLiteral("delete from [挂帐单] where [挂帐单号]=:xfbh"), byBill);
    db.exec(QStringLiteral("delete from [会员消费] where [消费编号]=:xfbh"), byBill);

    QVector<QVector<QVariant>> member;
    db.query(QStringLiteral("select [卡内余额],[会员积分],[剩余次数] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}},
             nullptr, &member);
    tx.commit();
    DeletedBill d;
    if (!member.isEmpty()) {
        d.balance = member[0][0].toDouble();
        d.points = member[0][1].toInt();
        d.remaining = member[0][2].toInt();
    }
    return d;
}

} // namespace qv::bill
