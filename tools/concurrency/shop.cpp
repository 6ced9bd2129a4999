/*
 * Holds the fixed rows of the test shop and writes them into a new database. The accessors return
 * references to static tables built on the first call, so the parent and the tills, which are
 * separate processes, work from equal rows without passing them along. seedShop() turns the same
 * tables into inserts within one transaction. The caller takes its snapshot after seeding, so
 * these figures, seeded redemption rows included, are the starting point that the later checks add
 * the journals to.
 */
#include "shop.h"

#include "data/db.h"

namespace qv::conc {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
}

// Fields are given by position, with mode before level, although the insert in seedShop() lists
// the level column first. The self-test edits cards 6001 and 6002 by number and expects both to be
// reported, so they must stay in the table.
const QVector<ShopMember>& members()
{
    // Few members, so that the tills often work on the same card at the same time.
    static const QVector<ShopMember> all = {
        {"6001", s("王芳"), s("充100送10"), s("普通会员"), 800, 120, true},
        {"6002", s("李雷"), s("不优惠"), s("普通会员"), 300, 40, false},
        {"6003", s("韩梅"), s("充100送10"), s("金卡"), 1500, 300, false},
        {"6004", s("张伟"), s("不优惠"), s("普通会员"), 50, 0, true},
        {"6005", s("刘洋"), s("不优惠"), s("金卡"), 600, 90, false},
        {"6006", s("陈静"), s("充100送10"), s("普通会员"), 0, 10, false},
        {"6007", s("杨帆"), s("不优惠"), s("普通会员"), 250, 60, true},
        {"6008", s("赵敏"), s("充100送10"), s("普通会员"), 1000, 200, false},
        {"6009", s("周杰"), s("不优惠"), s("金卡"), 120, 35, false},
        {"6010", s("吴昊"), s("不优惠"), s("普通会员"), 400, 0, false},
    };
    return all;
}

// A card may hold several items, but a pair of card and item appears once, because the snapshot
// keys the uses by that pair. The self-test takes a use from C01 of 6001, so that row must stay.
const QVector<ShopCountCard>& countCards()
{
    static const QVector<ShopCountCard> all = {
        {"6001", "C01", 3}, {"6001", "G05", 2}, {"6002", "C01", 1}, {"6003", "G05", 4},
        {"6004", "C01", 2}, {"6005", "C01", 1}, {"6005", "G05", 1},
    };
    return all;
}

// The last two numbers are commissionMode and pool, and the mode decides how the pool is read: G04
// has 2 and 3, an amount of 3 per unit, while S01 has 1 and 10, a percentage of 10.
const QVector<ShopItem>& items()
{
    static const QVector<ShopItem> all = {
        {"G01", s("洗发水"), s("洗护用品"), 58, 1000, 0, 0},
        {"G02", s("护发素"), s("洗护用品"), 45, 1000, 0, 0},
        {"G03", s("发蜡"), s("洗护用品"), 30.5, 1000, 0, 0},
        {"G04", s("毛巾"), s("洗护用品"), 12.8, 1000, 2, 3},
        {"G05", s("护理套装"), s("洗护用品"), 150, 500, 0, 0},
        {"S01", s("精洗"), s("服务类"), 80, 0, 1, 10},
        {"S02", s("按摩"), s("服务类"), 120, 0, 0, 0},
        {"C01", s("精剪"), s("服务类"), 60, 0, 0, 0},
    };
    return all;
}

QStringList saleCodes() { return {"G01", "G02", "G03", "G04", "S01", "S02"}; }
QStringList countCodes() { return {"C01", "G05"}; }
QStringList stockCodes() { return {"G01", "G02", "G03", "G04", "G05"}; }

// These prices also stand behind the literal redemption rows in seedShop(): one L1 is 1 × 30 = 30
// points, two L2 are 2 × 45 = 90. A price changed here does not change those rows.
const QVector<ShopGift>& gifts()
{
    static const QVector<ShopGift> all = {{"L1", s("毛巾礼盒"), 30}, {"L2", s("雨伞"), 45}};
    return all;
}

QStringList employees() { return {s("小王"), s("小李"), s("小张")}; }

void seedShop(Database& db)
{
    // If an insert throws, the transaction ends without its commit and is rolled back, so no
    // half-filled shop remains.
    Transaction tx(db);
    db.exec(s("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
              "values('1','充100送10','存款优惠',1.1,0,0,'实际款=所付存款*1.1',2)"));
    db.exec(s("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
              "values('02','金卡',0.9,0.85,100,99999)"));
    db.exec(s("insert into [商品类别] ([类别编号],[类别名称]) values('01','洗护用品')"));
    // Points on consumption, one point per 10 yuan, no referral reward; one special points item.
    db.exec(s("update [积分设置] set [启用积分]=1,[消费积分]=10,[推荐奖励]=0,[推荐分数]=0,[累计积分]=0,[积分规则]=1"));
    db.exec(s("insert into [积分商品] ([商品编号],[商品名称],[所得积分]) values('G02','护发素',2)"));

    for (const ShopMember& m : members()) {
        // The member row stores the total of its count cards: 6001 gets 3 + 2 = 5, and 6010, which
        // has none, gets 0. The single cards are inserted further down from the same table, which
        // keeps the total and the parts in step.
        int uses = 0;
        for (const auto& c : countCards())
            if (c.card == m.card) uses += c.uses;
        db.exec(s("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
                  "[累计消费],[剩余次数],[是否永久],[自动升级],[单位职业],[加入日期],[介绍人],[会员折扣]) "
                  "values(:k,:n,:l,'',:m,:p,'可用',:b,0,:u,1,:a,'未填','2026-01-01 00:00:00','',1)"),
                {{"k", m.card}, {"n", m.name}, {"l", m.level}, {"m", m.mode}, {"p", m.points}, {"b", m.balance}, {"u", uses},
                 {"a", m.autoLevel ? 1 : 0}});
    }
    for (const ShopItem& i : items())
        db.exec(s("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[进货单价],[单位],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
                  "values(:c,:n,:p,0,'件',:q,0,:pool,:cat,:mode)"),
                {{"c", i.code}, {"n", i.name}, {"p", i.price}, {"q", i.stock}, {"pool", i.pool}, {"cat", i.category}, {"mode", i.commissionMode}});
    // The item's name is copied into the card row. A code that items() does not hold would leave
    // the name empty without an error.
    for (const auto& c : countCards()) {
        QString name;
        for (const ShopItem& i : items())
            if (i.code == c.code) name = i.name;
        db.exec(s("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) "
                  "values(:k,:c,:n,100,:u,'2026-01-02 10:00:00')"),
                {{"k", c.card}, {"c", c.code}, {"n", name}, {"u", c.uses}});
    }
    for (const ShopGift& g : gifts())
        db.exec(s("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values(:c,:n,1000,:p)"),
                {{"c", g.code}, {"n", g.name}, {"p", g.points}});
    // Two pairs of members with a redemption row alike in every column but the card, as two members
    // redeeming the same gift on one day with the same points left make.
    db.exec(s("insert into [兑换商品记录] ([会员卡号],[会员姓名],[兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分]) values"
              "('6002','李雷','2026-01-05 00:00:00','L1','毛巾礼盒',1,30,10),('6005','刘洋','2026-01-05 00:00:00','L1','毛巾礼盒',1,30,10),"
              "('6007','杨帆','2026-01-06 00:00:00','L2','雨伞',2,90,5),('6009','周杰','2026-01-06 00:00:00','L2','雨伞',2,90,5)"));
    for (const QString& e : employees())
        db.exec(s("insert into [员工信息] ([员工姓名],[职务],[联系电话],[联系地址],[备注]) values(:n,'美发师','','','')"), {{"n", e}});
    tx.commit();
}

} // namespace qv::conc
