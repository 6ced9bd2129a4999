#include "crash_actions.h"

#include "data/db.h"
#include "goods/goods_records.h"
#include "members/card_services.h"
#include "members/member_import.h"
#include "members/member_records.h"
#include "members/recharge.h"
#include "app/session.h"
#include "checkout/bill_deletion.h"
#include "checkout/bill_lines.h"
#include "checkout/count_consumption.h"
#include "checkout/hang_bills.h"
#include "checkout/returns.h"
#include "checkout/settlement.h"
#include "data/OstrelDM.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "maintenance/backup_restore.h"
#include "maintenance/clearing.h"
#include "maintenance/compaction.h"
#include "points/redemption.h"
#include "reminders/daily_reminders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace qv::crash {

QString folderOf(const QString& dbPath) { return QFileInfo(dbPath).absolutePath(); }

namespace {

void must(const Check& c)
{
    if (c) throw std::runtime_error(("refused: " + c->message).toStdString());
}

void addMemberRow(Database& db, const QString& card, const QString& name, double balance, int points,
                  const QString& introducer = {})
{
    db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
            "[累计消费],[剩余次数],[是否永久],[自动升级],[单位职业],[加入日期],[介绍人],[会员折扣]) "
            "values(:k,:n,'普通会员','','不优惠',:p,'可用',:b,0,0,0,1,'未填','2026-01-01 00:00:00',:j,1)",
            {{"k", card}, {"n", name}, {"p", points}, {"b", balance}, {"j", introducer}});
}

// Work tables belong to the connection that fills them: what an action finds in them is filled by
// the action's own process, right before the action, as its window would have filled them.
using Step = std::function<void(Database&)>;
Step afterWork(Step work, Step action)
{
    return [work, action](Database& db) {
        work(db);
        action(db);
    };
}

// Count items entered in the recharge window.
void countRechargeWork(Database& db)
{
    db.exec("delete from [临时计次充值]");
    db.exec("insert into [临时计次充值] values('S01','精洗',300,10,'2026-06-15 10:30:00')");
}

// Two members, a goods item with stock, a service item, a discount mode with a bonus, and points
// on recharge with a referral reward.
void baseFixture(Database& db)
{
    addMemberRow(db, "8001", "王芳", 500, 120);
    addMemberRow(db, "8002", "李雷", 30, 5, "8001");
    db.exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
            "values('1','充100送10','存款优惠',1.1,0,0,'实际款=所付存款*1.1',1)");
    db.exec("update [会员信息] set [优惠方式]='充100送10' where [会员卡号]='8001'");
    db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
            "values('02','金卡',0.9,0.8,100,99999)");
    db.exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','洗护用品')");
    db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[进货单价],[单位],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
            "values('G01','洗发水',58,30,'瓶',10,0,0,'洗护用品','无提成')");
    db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[进货单价],[单位],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
            "values('S01','精洗',80,0,'次',0,0,0,'服务类','无提成')");
    db.exec("update [积分设置] set [启用积分]=1,[推荐奖励]=1,[推荐分数]=20");
}

// Two gifts waiting in the selection of 8001.
void redemptionWork(Database& db)
{
    db.exec("delete from [临时兑换商品]");
    db.exec("insert into [临时兑换商品] values('L1','毛巾',2,60),('L2','雨伞',1,40)");
}

// Two gifts in stock, and one booked redemption of 8001 to correct or cancel.
void redemptionFixture(Database& db)
{
    baseFixture(db);
    db.exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values('L1','毛巾',5,30),('L2','雨伞',0,40)");
    db.exec("insert into [兑换商品记录] values('8001','王芳','2026-06-01 00:00:00','L1','毛巾',2,60,60)");
}

void onJournalRow(Database& db, const std::function<points::RedemptionOutcome(DataSet&)>& action)
{
    DataSet journal(db, "ADOQ_jfhsp",
                    "select [兑换日期],[商品编号],[商品名称],[兑换数量],[兑换分数],[剩余积分] from [兑换商品记录] where [会员卡号]=:hykh");
    journal.setParam("hykh", "8001").open();
    const points::RedemptionOutcome r = action(journal);
    must(r.refusal);
    if (!r.done) throw std::runtime_error("no journal row");
}

// The lines of a bill of 8001: two bottles of shampoo and a service.
void billWork(Database& db)
{
    db.exec("delete from [临时消费商品]");
    db.exec("delete from [临时员工提成]");
    bill::appendLine(db, {"G01", "洗发水", 58, 0.8, 2, std::nullopt});
    bill::appendLine(db, {"S01", "精洗", 80, 0.9, 1, std::nullopt});
}

// Points on for a bill of 8001 (its lines are entered by billWork).
void billFixture(Database& db)
{
    baseFixture(db);
    db.exec("update [积分设置] set [消费积分]=10,[积分规则]=1");
}

bill::NewBill newBill(bill::PayButton button)
{
    bill::NewBill b{"8001", "王芳", "充100送10", "普通会员", "164.8", "10", "常客", {}};
    b.payment.button = button;
    if (button == bill::PayButton::Joint) {
        b.payment.joint = {true, true, false, 100, 64.8, 0};
    } else if (button == bill::PayButton::Hang) {
        b.payment.hang = {"8001", "王芳", "13800001111", "北京路1号", "下周付"};
    }
    return b;
}

void settle(Database& db, bill::PayButton button)
{
    const bill::Settlement s = bill::settleNewBill(db, newBill(button));
    must(s.refusal);
    if (!s.done) throw std::runtime_error("settlement stopped");
}

// The same bill, already hung, waiting to be taken back and paid.
void hungBillFixture(Database& db)
{
    billFixture(db);
    billWork(db);
    settle(db, bill::PayButton::Hang);
}

// A card bill of 8001 already settled, waiting to be deleted.
void settledBillFixture(Database& db)
{
    billFixture(db);
    billWork(db);
    settle(db, bill::PayButton::Card);
}

QString hungBillNo(Database& db) { return db.scalar("select [挂帐单号] from [挂帐单]").toString(); }

// History to clear: a settled bill, a redemption, a recharge and reminders.
void historyFixture(Database& db)
{
    redemptionFixture(db);
    billFixture(db);
    billWork(db);
    settle(db, bill::PayButton::Cash);
    db.exec("insert into [会员充值] ([会员卡号],[会员姓名],[交费日期],[交费金额],[优惠金额]) values('8001','王芳','2026-03-01 10:00:00',100,10)");
    db.exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒内容]) values('8001','王芳','回访')");
}

// The copy to restore sits beside the data folder of each run: another shop state of ours.
QString restoreSource(const QString& dbPath) { return folderOf(dbPath) + "/../restore-source.zmb"; }

// The list to import sits beside the data folder of each run, like the copy to restore.
QString importSource(const QString& dbPath) { return folderOf(dbPath) + "/../import.csv"; }

// A small list with an opening balance, points and a level that is made on request.
void importFixture(Database& db)
{
    baseFixture(db);
    QFile f(importSource(db.path()));
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("import file not written");
    f.write("会员卡号,会员姓名,会员卡等级,卡内余额,会员积分\n9001,周一,银卡,120.5,30\n9002,吴二,普通会员,0,0\n");
}

void restoreFixture(Database& db)
{
    baseFixture(db);
    Database source;
    source.open(restoreSource(db.path()), "qe37nd52vakp", true);
    createSchema(source, "9627");
    addMemberRow(source, "7001", "备份里的会员", 88, 8);
}

// A maintenance action reports a failure in its outcome: that is its refusal.
void mustSucceed(const MaintenanceOutcome& o)
{
    if (!o.done) throw Refused(o.message.toStdString());
}

// A backup copy that exists must open and hold the live file's state.
QString backupIsWhole(const QString& dbPath)
{
    const QString copy = folderOf(dbPath) + "/backup/" + kBackupFileName;
    if (!QFileInfo::exists(copy)) return {};
    try {
        Database live, backup;
        live.open(dbPath, "qe37nd52vakp");
        backup.open(copy, "qe37nd52vakp");
        if (backup.scalar("pragma integrity_check").toString() != "ok") return "backup fails integrity_check";
        for (const QString& table : schemaTables()) {
            const QString q = QStringLiteral("select count(*) from [%1]").arg(table);
            if (live.scalar(q).toInt() != backup.scalar(q).toInt()) return "backup differs from the live file in " + table;
        }
    } catch (const DbError& e) {
        return "backup does not open: " + e.text();
    }
    return {};
}

MemberEntry newMember()
{
    MemberEntry e;
    e.card = "8100";
    e.name = "赵敏";
    e.level = "普通会员";
    e.mode = "不优惠";
    e.points = "0";
    e.deposit = "200";
    e.birth = "1990-06-20";
    e.joined = "2026-06-15";
    e.introducer = "8001";
    e.sex = "女";
    e.occupation = kNotFilled;
    return e;
}

// 8001 holds count cards of the service S01 and of the goods item G01.
void countBillFixture(Database& db)
{
    baseFixture(db);
    db.exec("update [会员信息] set [剩余次数]=8 where [会员卡号]='8001'");
    db.exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) values"
            "('8001','S01','精洗',300,5,'2026-06-01 10:00:00'),('8001','G01','洗发水',150,3,'2026-06-02 10:00:00')");
}

// Two uses of each ticked, one with a commission share waiting.
void countBillWork(Database& db)
{
    db.exec("delete from [临时消费次数]");
    db.exec("insert into [临时消费次数] values(1,'S01','精洗',5,2,'小王;',7),(1,'G01','洗发水',3,2,'',0)");
    db.exec("delete from [临时员工提成]");
    db.exec("insert into [临时员工提成] values('小王',10,2,80,1,7)");
}

// Points on for a return of 8001 (the goods coming back are entered by billWork).
void returnFixture(Database& db)
{
    baseFixture(db);
    db.exec("update [积分设置] set [消费积分]=10,[积分规则]=1");
}

} // namespace

// Daily and low-balance reminders on, one event due on the harness's day and one not, and the list
// of an earlier login still in 每日提醒.
void dailyFixture(Database& db)
{
    baseFixture(db);
    db.exec("update [提醒项目] set [每日提醒]=1,[生日提醒]=1,[生日提醒天数]=3,[余额提醒]=1,[余额提醒金额]=50");
    db.exec("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) values"
            "('8001','王芳','1:未联系','1:一次性','2026-06-15','2026-06-15','回访',''),"
            "('8002','李雷','1:未联系','5:生日提醒','0617','生日前3天','生日',''),"
            "('8002','李雷','1:未联系','3:每月','20','20号','月中','')");
    db.exec("insert into [每日提醒] ([会员卡号],[会员姓名],[提醒方式],[提醒内容]) values('8001','王芳','1:一次性','上次')");
}

const std::vector<Action>& actions()
{
    static const std::vector<Action> all = [] {
    std::vector<Action> v = {
        {"member-save", baseFixture, [](Database& db) { must(addMember(db, newMember())); }},
        {"recharge", baseFixture,
         [](Database& db) {
             const RechargeOpening o = startRecharge(db, "8001");
             must(o.refusal);
             const RechargeOutcome r = saveRecharge(db, *o.start, "100", "110");
             must(r.refusal);
             if (!r.done) throw std::runtime_error("recharge found no member");
         }},
        {"import-members", importFixture,
         [](Database& db) {
             ImportSource source;
             QString error;
             if (!loadImportSource(importSource(db.path()), &source, &error)) throw std::runtime_error(error.toStdString());
             ImportOptions options;
             options.createMissing = true;
             const ImportOutcome o = runImport(db, source, options);
             // The import reports a database failure as its refusal, with nothing written.
             if (!o.done) throw Refused(o.error.toStdString());
         }},
        {"count-recharge", baseFixture,
         afterWork(countRechargeWork, [](Database& db) {
             if (!saveCountRecharge(db, "8002")) throw std::runtime_error("count recharge found no member");
         })},
        {"transfer", baseFixture,
         [](Database& db) {
             const TransferEntry e{"8001", 500, false, "120.5", "8002"};
             must(checkTransfer(e));
             if (!transfer(db, e)) throw std::runtime_error("transfer found no target");
         }},
        {"replacement", baseFixture,
         [](Database& db) {
             const ReplacementOutcome r = replaceCard(db, {"8002", "9002", "", "", ""});
             must(r.refusal);
             if (!r.done) throw std::runtime_error("replacement found no member");
         }},
        {"loss", baseFixture,
         [](Database& db) {
             if (confirmMemberPassword(db, "8002", "", PasswordMode::Loss) != PasswordResult::Passed)
                 throw std::runtime_error("loss refused");
         }},
        {"stock-receipt", baseFixture,
         [](Database& db) {
             const int id = db.scalar("select [编号] from [商品信息] where [商品编号]='G01'").toInt();
             const goods::Outcome o = goods::recordMovement(db, id, "G01", "洗护用品", false, "5", "进货");
             if (!o.ok()) throw std::runtime_error("stock receipt refused");
         }},
        {"bill-card", billFixture, afterWork(billWork, [](Database& db) { settle(db, bill::PayButton::Card); })},
        {"bill-cash", billFixture, afterWork(billWork, [](Database& db) { settle(db, bill::PayButton::Cash); })},
        {"bill-credit", billFixture, afterWork(billWork, [](Database& db) { settle(db, bill::PayButton::Credit); })},
        {"bill-joint", billFixture, afterWork(billWork, [](Database& db) { settle(db, bill::PayButton::Joint); })},
        {"bill-hang", billFixture, afterWork(billWork, [](Database& db) { settle(db, bill::PayButton::Hang); })},
        {"hang-pay", hungBillFixture,
         [](Database& db) {
             bill::HangSettlement h{hungBillNo(db), "8001", 164.8, "下周付", {}};
             h.payment.button = bill::PayButton::Card;
             const bill::HangOutcome o = bill::settleHangBill(db, h);
             must(o.refusal);
             if (!o.done) throw std::runtime_error("hang payment stopped");
         }},
        {"hang-delete", hungBillFixture, [](Database& db) { bill::deleteHangBill(db, hungBillNo(db), "8001"); }},
        {"bill-delete", settledBillFixture,
         [](Database& db) {
             const QString no = db.scalar("select [消费编号] from [会员消费]").toString();
             if (!bill::deleteBill(db, no)) throw std::runtime_error("bill gone");
         }},
        {"count-bill", countBillFixture,
         afterWork(countBillWork,
                   [](Database& db) { must(bill::settleCountConsumption(db, {"8001", "王芳", "充100送10", "普通会员", "周末"}).refusal); })},
        {"return", returnFixture,
         afterWork(billWork, [](Database& db) {
             const bill::ReturnBooking r = bill::bookReturn(db, {"8001", "王芳", "充100送10", "普通会员", "164.8", "10", "破损"});
             must(r.refusal);
             if (!r.done) throw std::runtime_error("return stopped");
         })},
        {"clear-history", historyFixture, [](Database& db) { clearHistory(db); }},
        {"clear-range", historyFixture,
         [](Database& db) {
             RangeClearing r;
             r.bills = r.redemptions = r.points = true;
             r.billsFrom = r.redemptionsFrom = "2026-01-01";
             r.billsTo = r.redemptionsTo = "2026-12-31";
             must(rangeClearingRefusal(kSuperUser, r));
             clearByDateRange(db, r);
         }},
        {"backup", historyFixture,
         [](Database& db) {
             const QString folder = folderOf(db.path()) + "/backup";
             QDir().mkpath(folder);
             mustSucceed(backupDatabase(db, folder));
         },
         false, backupIsWhole, false},
        {"restore", restoreFixture, [](Database& db) { mustSucceed(restoreDatabase(*OstrelDMForm, restoreSource(db.path()))); },
         true, {}, false},
        {"compaction", historyFixture, [](Database&) { mustSucceed(compactDatabase(*OstrelDMForm)); }, false, {}, false},
        {"redemption", redemptionFixture,
         afterWork(redemptionWork, [](Database& db) {
             const points::RedemptionOutcome r = points::saveRedemption(db, "8001", "王芳");
             must(r.refusal);
             if (!r.done) throw std::runtime_error("redemption found no member");
         })},
        {"redemption-fix", redemptionFixture,
         [](Database& db) { onJournalRow(db, [&](DataSet& j) { return points::correctRedemption(db, j, "8001", "1"); }); }},
        {"redemption-cancel", redemptionFixture,
         [](Database& db) { onJournalRow(db, [&](DataSet& j) { return points::cancelRedemption(db, j, "8001"); }); }},
        {"daily-reminders", dailyFixture,
         [](Database& db) {
             // Read in small steps as after a login, then written.
             DailyReminderRun run(db, QDate(2026, 6, 15));
             while (!run.step(1)) {
             }
             if (!run.write().generated) throw std::runtime_error("daily reminders not generated");
         }},
    };
    for (Action& a : v)
        if (a.name == QLatin1String("daily-reminders")) a.resumable = true;
    return v;
    }();
    return all;
}

} // namespace qv::crash
