#include "data/schema.h"

#include "data/clock.h"
#include "data/password.h"
#include "data/sql_dialect.h"
#include "data/values.h"

namespace qv {

// Declared types say how a column is kept and shown (see columnKindOf): TEXT and MEMO text,
// INTEGER whole numbers, DOUBLE numbers (rates, quantities), REAL money, DATE and DATETIME
// text "yyyy-MM-dd HH:mm:ss", BOOLEAN yes/no as 0/1. Counters are INTEGER PRIMARY KEY AUTOINCREMENT.
static const char* const kTables[] = {
    // Members and cards
    "create table [会员信息] ([会员卡号] TEXT, [会员姓名] TEXT, [会员卡等级] TEXT, [会员密码] TEXT, [优惠方式] TEXT,"
    " [会员积分] INTEGER, [当前状态] TEXT, [卡内余额] REAL, [累计消费] REAL, [剩余次数] INTEGER, [是否永久] BOOLEAN,"
    " [有效日期] DATE, [自动升级] BOOLEAN, [备注] TEXT, [性别] TEXT, [出生日期] DATE, [单位职业] TEXT, [联系电话] TEXT,"
    " [固定电话] TEXT, [电子邮件] TEXT, [证件类型] TEXT, [证件号码] TEXT, [联系地址] TEXT, [其它信息] TEXT,"
    " [加入日期] DATE, [介绍人] TEXT, [会员照片] TEXT, [备注信息] MEMO, [会员折扣] DOUBLE)",
    "create table [储值卡等级] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [会员卡编号] TEXT, [会员卡等级] TEXT,"
    " [服务折扣] DOUBLE, [产品折扣] DOUBLE, [积分区间（上）] INTEGER, [积分区间（下）] INTEGER)",
    "create table [优惠方式] ([编号] TEXT, [优惠名称] TEXT, [优惠种类] TEXT, [优惠量] DOUBLE, [累计消费] REAL,"
    " [转换现金] REAL, [优惠说明] TEXT, [优惠编号] INTEGER)",
    "create table [会员充值] ([会员卡号] TEXT, [会员姓名] TEXT, [会员卡等级] TEXT, [交费日期] DATETIME, [交费金额] REAL,"
    " [优惠金额] REAL, [操作员] TEXT, [备注] TEXT)",
    "create table [会员计次充值] ([会员卡号] TEXT, [服务编号] TEXT, [服务名称] TEXT, [交费金额] REAL, [可用次数] INTEGER,"
    " [交费日期] DATETIME)",
    // Settings
    "create table [提醒项目] ([每日提醒] BOOLEAN, [生日提醒] BOOLEAN, [生日提醒天数] INTEGER, [余额提醒] BOOLEAN,"
    " [余额提醒金额] REAL)",
    "create table [积分设置] ([启用积分] BOOLEAN, [消费积分] REAL, [推荐奖励] BOOLEAN, [推荐分数] INTEGER, [累计积分] REAL,"
    " [积分规则] INTEGER)",
    "create table [用户信息] ([用户名称] TEXT, [联系地址] TEXT, [联系电话] TEXT, [邮政编码] TEXT, [Email] TEXT)",
    // Operators and rights
    "create table [操作人员] ([操作人员] TEXT, [操作密码] TEXT)",
    "create table [工作人员操作权限] ([操作人员] TEXT, [系统功能类别] TEXT, [系统功能名称] TEXT, [操作权限] BOOLEAN)",
    "create table [操作权限集合表] ([系统功能类别] TEXT, [系统功能名称] TEXT)",
    // Goods and stock
    "create table [商品类别] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [类别编号] TEXT, [类别名称] TEXT)",
    "create table [商品信息] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [商品编号] TEXT, [商品名称] TEXT, [预售单价] REAL,"
    " [进货单价] REAL, [单位] TEXT, [数量] DOUBLE, [最低折扣] DOUBLE, [提成比例/金额] DOUBLE, [所属类别] TEXT,"
    " [提成类别] INTEGER)",
    "create table [商品进退单] ([日期] DATE, [商品编号] TEXT, [数量] DOUBLE, [操作员] TEXT, [备注] TEXT)",
    "create table [积分商品] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [商品编号] TEXT, [商品名称] TEXT, [所得积分] INTEGER)",
    "create table [兑换商品] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [商品编号] TEXT, [商品名称] TEXT, [库存数量] INTEGER,"
    " [兑换积分] INTEGER)",
    "create table [兑换商品记录] ([会员卡号] TEXT, [会员姓名] TEXT, [兑换日期] DATE, [商品编号] TEXT, [商品名称] TEXT,"
    " [兑换数量] INTEGER, [兑换分数] INTEGER, [剩余积分] INTEGER)",
    // Consumption
    "create table [会员消费] ([消费编号] TEXT, [会员卡号] TEXT, [会员姓名] TEXT, [会员卡等级] TEXT, [消费日期] DATETIME,"
    " [消费金额] REAL, [所得积分] INTEGER, [操作员] TEXT, [消费备注] TEXT, [收款方式] TEXT, [结帐状态] TEXT,"
    " [储值卡] REAL, [现金] REAL, [信用卡] REAL, [消费次数] INTEGER)",
    "create table [消费商品] ([消费编号] TEXT, [会员卡号] TEXT, [会员姓名] TEXT, [优惠方式] TEXT, [会员卡等级] TEXT,"
    " [消费日期] DATETIME, [商品编号] TEXT, [商品名称] TEXT, [单价] REAL, [数量] DOUBLE, [合计金额] REAL, [折扣率] DOUBLE,"
    " [折后金额] REAL, [所得积分] INTEGER, [操作员] TEXT, [标记编号] INTEGER, [所属类别] TEXT)",
    "create table [挂帐单] ([挂帐单号] TEXT, [挂帐时间] DATETIME, [挂帐金额] REAL, [会员卡号] TEXT, [会员姓名] TEXT,"
    " [联系电话] TEXT, [联系地址] TEXT, [备注信息] TEXT)",
    "create table [员工信息] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [员工姓名] TEXT, [职务] TEXT, [联系电话] TEXT,"
    " [联系地址] TEXT, [备注] TEXT)",
    "create table [员工提成] ([员工姓名] TEXT, [提成比例] DOUBLE, [日期] DATE, [消费编号] TEXT, [会员卡号] TEXT,"
    " [会员姓名] TEXT, [数量] DOUBLE, [消费金额] REAL, [提成类别] INTEGER, [标记编号] INTEGER)",
    // Reminders
    "create table [事件提醒] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [会员卡号] TEXT, [会员姓名] TEXT, [提醒状态] TEXT,"
    " [提醒方式] TEXT, [提醒格式] TEXT, [提醒时间] TEXT, [提醒内容] TEXT, [联系结果] TEXT)",
    "create table [每日提醒] ([会员卡号] TEXT, [会员姓名] TEXT, [提醒方式] TEXT, [提醒内容] TEXT)",
    // The low balances of 每日提醒 are kept up to date from one login to the next: the state says
    // for which amount they were last made whole (and how many there are), the changes log the
    // members changed since (see kTriggers).
    "create table [每日提醒状态] ([余额提醒金额] REAL, [余额提醒行数] INTEGER, [已完成] BOOLEAN)",
    "create table [每日提醒变更] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [会员] INTEGER)",
    "create table [事件名称] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [事件名称] TEXT)",
    "create table [到期提醒] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [会员卡号] TEXT, [事件名称] TEXT, [到期时间] DATE,"
    " [备注] TEXT)",
    // Statistics
    "create table [出生日期统计] ([出生日期] TEXT, [人数] INTEGER)",
    "create table [会员消费排行] ([会员卡号] TEXT, [会员姓名] TEXT, [加入日期] DATE, [优惠方式] TEXT, [会员卡等级] TEXT,"
    " [会员积分] INTEGER, [消费次数] INTEGER, [消费总额] REAL)",
    "create table [商品消费汇总] ([商品编号] TEXT, [商品名称] TEXT, [单价] REAL, [消费数量] DOUBLE, [合计金额] REAL,"
    " [所属类别] TEXT)",
    "create table [员工提成汇总] ([员工姓名] TEXT, [提成金额] REAL)",
    "create table [员工提成明细] ([日期] DATE, [会员卡号] TEXT, [会员姓名] TEXT, [提成类型] TEXT, [消费总额] REAL,"
    " [提成比例] DOUBLE, [提成金额] REAL)",
    // Work tables
    "create table [临时消费商品] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [商品编号] TEXT, [商品名称] TEXT, [单价] REAL,"
    " [打折率] DOUBLE, [数量] DOUBLE, [折后单价] REAL, [合计金额] REAL)",
    "create table [临时员工提成] ([员工姓名] TEXT, [提成比例] DOUBLE, [数量] DOUBLE, [消费金额] REAL, [提成类别] INTEGER,"
    " [标记编号] INTEGER)",
    "create table [临时提成] ([员工姓名] TEXT, [提成金额] DOUBLE)",
    "create table [所有员工] ([员工姓名] TEXT)",
    "create table [临时消费次数] ([选中] BOOLEAN, [服务编号] TEXT, [服务项目] TEXT, [剩余次数] INTEGER, [消费次数] INTEGER,"
    " [提成员工] TEXT, [标记编号] INTEGER)",
    "create table [临时计次充值] ([服务编号] TEXT, [服务名称] TEXT, [交费金额] REAL, [可用次数] INTEGER, [交费日期] DATETIME)",
    "create table [临时兑换商品] ([商品编号] TEXT, [商品名称] TEXT, [数量] INTEGER, [兑换积分] INTEGER)",
    "create table [临时事件提醒] ([编号] INTEGER, [会员卡号] TEXT, [会员姓名] TEXT, [提醒状态] TEXT, [提醒方式] TEXT,"
    " [提醒格式] TEXT, [提醒时间] TEXT, [提醒内容] TEXT, [联系结果] TEXT)",
    "create table [临时个人提醒] ([编号] INTEGER, [提醒时间] TEXT, [会员姓名] TEXT, [提醒状态] TEXT, [提醒方式] TEXT,"
    " [提醒格式] TEXT, [提醒内容] TEXT, [联系结果] TEXT)",
};

// Lookups by card number, bill number, dates and codes, as the windows and statistics make them.
// Single-column indexes only where a list looks rows up or orders by the column: an equality lookup
// then returns its rows in table order, which the lists rely on (a second column would sort the
// matches by it). The wider ones are read in their own order: 事件提醒's by the day's reminders
// alone, index only (no list looks a reminder up by its kind), 会员消费's by a member's bill list.
// No index may hold every column a list reads from 会员信息 (card number, name, balance): a list
// without an order would then come in the index's order.
static const char* const kIndexes[] = {
    "create index [ix_会员信息_卡号] on [会员信息]([会员卡号])",
    "create index [ix_会员信息_介绍人] on [会员信息]([介绍人])",
    "create index [ix_会员信息_姓名] on [会员信息]([会员姓名])",  // filters and the hierarchy read names alone
    "create index [ix_会员充值_卡号] on [会员充值]([会员卡号])",
    "create index [ix_会员充值_日期] on [会员充值]([交费日期])",
    "create index [ix_会员计次充值_卡号] on [会员计次充值]([会员卡号])",
    "create index [ix_权限] on [工作人员操作权限]([操作人员])",
    "create index [ix_商品信息_编号] on [商品信息]([商品编号])",
    "create index [ix_商品信息_类别] on [商品信息]([所属类别])",
    "create index [ix_商品进退单_日期] on [商品进退单]([日期])",
    "create index [ix_积分商品_编号] on [积分商品]([商品编号])",
    "create index [ix_兑换记录_卡号] on [兑换商品记录]([会员卡号])",
    "create index [ix_兑换记录_日期] on [兑换商品记录]([兑换日期])",
    "create index [ix_会员消费_编号] on [会员消费]([消费编号])",
    "create index [ix_会员消费_卡号] on [会员消费]([会员卡号])",
    "create index [ix_会员消费_日期] on [会员消费]([消费日期])",
    // A member's bills newest first, as the cashier front lists them (the walk-in card holds a
    // large part of the shop's bills): read a screen at a time along it. It holds the card number
    // and the bill number only, which no list reads alone.
    "create index [ix_会员消费_卡号单号] on [会员消费]([会员卡号],substr([消费编号],1,8),length([消费编号]),[消费编号])",
    "create index [ix_消费商品_编号] on [消费商品]([消费编号])",
    "create index [ix_消费商品_卡号] on [消费商品]([会员卡号])",
    "create index [ix_消费商品_日期] on [消费商品]([消费日期])",
    "create index [ix_挂帐单_单号] on [挂帐单]([挂帐单号])",
    "create index [ix_挂帐单_卡号] on [挂帐单]([会员卡号])",
    "create index [ix_员工提成_编号] on [员工提成]([消费编号])",
    "create index [ix_员工提成_卡号] on [员工提成]([会员卡号])",
    "create index [ix_员工提成_日期] on [员工提成]([日期])",
    "create index [ix_事件提醒_卡号] on [事件提醒]([会员卡号])",
    "create index [ix_事件提醒_方式格式] on [事件提醒]([提醒方式],[提醒格式])",  // reminders due on a day
    "create index [ix_到期提醒_卡号] on [到期提醒]([会员卡号])",
    "create index [ix_到期提醒_日期] on [到期提醒]([到期时间])",
};

// Indexes of earlier builds that are dropped on upgrade.
static const char* const kRetiredIndexes[] = {
    "ix_会员信息_余额",  // covered the member lists' columns: see kIndexes
};

// A member added, deleted, or changed in what its low-balance reminder shows is logged for the day's
// reminders, while they keep their low balances up to date (a row in 每日提醒状态). Every till and
// every statement is caught, whatever wrote the row.
static const char* const kTriggers[] = {
    "create trigger [tr_会员信息_增] after insert on [会员信息] when exists (select 1 from [每日提醒状态]) "
    "begin insert into [每日提醒变更] ([会员]) values(new.rowid); end",
    "create trigger [tr_会员信息_删] after delete on [会员信息] when exists (select 1 from [每日提醒状态]) "
    "begin insert into [每日提醒变更] ([会员]) values(old.rowid); end",
    "create trigger [tr_会员信息_改] after update of [卡内余额],[会员卡号],[会员姓名] on [会员信息] "
    "when exists (select 1 from [每日提醒状态]) "
    "begin insert into [每日提醒变更] ([会员]) values(old.rowid); "
    "insert into [每日提醒变更] ([会员]) select new.rowid where new.rowid<>old.rowid; end",
};

// Tables whose rows belong to one window's work on one till: the work lists of a bill, a count
// use, a count-item entry, a redemption, the commission split, the event lists, and the statistics
// results. Every connection has its own temporary copies (see createConnectionTables).
// 每日提醒 is not among them: it is worked out from the stored reminders alone, the same list for
// every till on a day, and is always replaced whole in one transaction.
static const char* const kConnectionTables[] = {
    "临时消费商品", "临时员工提成", "临时提成", "所有员工", "临时消费次数", "临时计次充值", "临时兑换商品",
    "临时事件提醒", "临时个人提醒", "出生日期统计", "会员消费排行", "商品消费汇总", "员工提成汇总", "员工提成明细",
};

QStringList connectionTables()
{
    QStringList names;
    for (const char* n : kConnectionTables) names << QString::fromUtf8(n);
    return names;
}

void createConnectionTables(Database& db)
{
    const QStringList names = connectionTables();
    QString script;
    for (const char* sql : kTables) {
        QString text = QString::fromUtf8(sql);
        const int a = text.indexOf(QLatin1Char('[')), b = text.indexOf(QLatin1Char(']'));
        if (!names.contains(text.mid(a + 1, b - a - 1))) continue;
        // Unqualified names find the temporary table first, so every statement keeps its text.
        text.replace(0, a, QStringLiteral("create temp table if not exists "));
        script += text + QStringLiteral(";\n");
    }
    db.execScript(script);
}

const QStringList& guardedFunctions()
{
    static const QStringList names{
        QStringLiteral("消费开单"), QStringLiteral("会员管理"), QStringLiteral("事件提醒"), QStringLiteral("统计报表"),
        QStringLiteral("系统设置"), QStringLiteral("操作权限"), QStringLiteral("数据备份"), QStringLiteral("数据恢复"),
        QStringLiteral("数据压缩"), QStringLiteral("数据清理")};
    return names;
}

QStringList schemaTables()
{
    QStringList names;
    for (const char* sql : kTables) {
        const QString s = QString::fromUtf8(sql);
        const int a = s.indexOf(QLatin1Char('[')), b = s.indexOf(QLatin1Char(']'));
        names << s.mid(a + 1, b - a - 1);
    }
    return names;
}

namespace {
// "create table [T] ([a] TEXT, [b] REAL, …)" → the table's name and its column definitions.
struct TableDefinition {
    QString name;
    QStringList columnNames;
    QStringList columnDefinitions;  // "[a] TEXT"
};

TableDefinition parseDefinition(const QString& sql)
{
    TableDefinition t;
    const int a = sql.indexOf(QLatin1Char('[')), b = sql.indexOf(QLatin1Char(']'));
    t.name = sql.mid(a + 1, b - a - 1);
    const int open = sql.indexOf(QLatin1Char('('), b);
    const QString body = sql.mid(open + 1, sql.lastIndexOf(QLatin1Char(')')) - open - 1);
    for (const QString& part : body.split(QLatin1Char(','))) {
        const QString def = part.trimmed();
        const int ca = def.indexOf(QLatin1Char('[')), cb = def.indexOf(QLatin1Char(']'));
        t.columnNames << def.mid(ca + 1, cb - ca - 1);
        t.columnDefinitions << def;
    }
    return t;
}

} // namespace

// The statements that bring a database of an earlier build up to this one's tables, columns,
// indexes and triggers; none for a current one.
static QVector<QString> upgradeStatements(Database& db)
{
    QVector<QString> statements;
    for (const char* sql : kTables) {
        const QString text = QString::fromUtf8(sql);
        const TableDefinition t = parseDefinition(text);
        const QStringList have = db.storedColumns(t.name);
        if (have.isEmpty()) {
            statements << text;
            continue;
        }
        for (int i = 0; i < t.columnNames.size(); ++i) {
            if (have.contains(t.columnNames.at(i))) continue;
            // A counter cannot be added to a table that has rows; an older table keeps its own key.
            QString def = t.columnDefinitions.at(i);
            def.replace(QStringLiteral(" PRIMARY KEY AUTOINCREMENT"), QString());
            if (db.isServer()) {
                // The server keeps each declared type in its domain (see createTableForServer).
                const int cb = def.indexOf(QLatin1Char(']'));
                def = def.left(cb + 1) + QLatin1Char(' ') + serverDomainOf(def.mid(cb + 1).trimmed());
            }
            statements << QStringLiteral("alter table [%1] add column %2").arg(t.name, def);
        }
    }
    const QStringList indexNames = db.indexNames();
    for (const char* sql : kIndexes) {
        const QString text = QString::fromUtf8(sql);
        const int a = text.indexOf(QLatin1Char('[')), b = text.indexOf(QLatin1Char(']'));
        if (!indexNames.contains(text.mid(a + 1, b - a - 1))) statements << text;
    }
    for (const char* name : kRetiredIndexes)
        if (indexNames.contains(QString::fromUtf8(name))) statements << QStringLiteral("drop index [%1]").arg(QString::fromUtf8(name));
    const QStringList triggerNames = db.triggerNames();
    for (const char* sql : kTriggers) {
        const QString text = QString::fromUtf8(sql);
        const int a = text.indexOf(QLatin1Char('[')), b = text.indexOf(QLatin1Char(']'));
        if (!triggerNames.contains(text.mid(a + 1, b - a - 1))) statements << text;
    }
    return statements;
}

bool upgradeSchema(Database& db)
{
    // The domains and the change stamp of a server database made by an earlier build.
    if (db.isServer() && !db.inTransaction()) {
        Transaction tx(db);
        db.createServerSupport();
        tx.commit();
    } else {
        db.createServerSupport();
    }
    if (upgradeStatements(db).isEmpty()) return false;
    // What is missing is asked again under the write lock: another till starting at the same time
    // may have upgraded the database while this one waited for the lock (an index on the bills of
    // a large shop takes a while).
    Transaction tx(db);
    const QVector<QString> statements = upgradeStatements(db);
    for (const QString& sql : statements) db.exec(sql);
    if (db.isServer()) createConnectionTables(db);
    tx.commit();
    return !statements.isEmpty();
}

static const QStringList& baseTables()
{
    // The tables that hold the fixed rows: every database this program made has them from the start.
    static const QStringList names{QStringLiteral("会员信息"), QStringLiteral("储值卡等级"), QStringLiteral("优惠方式"),
                                   QStringLiteral("提醒项目"), QStringLiteral("积分设置"), QStringLiteral("用户信息"),
                                   QStringLiteral("操作人员"), QStringLiteral("工作人员操作权限"), QStringLiteral("操作权限集合表"),
                                   QStringLiteral("商品类别")};
    return names;
}

void checkOurDatabase(Database& db)
{
    const QStringList present = db.tableNames();
    QStringList missing;
    for (const QString& t : baseTables())
        if (!present.contains(t)) missing << t;
    if (missing.isEmpty()) return;
    const QString shown = missing.size() > 3 ? missing.mid(0, 3).join(QStringLiteral("、")) + QStringLiteral("等")
                                             : missing.join(QStringLiteral("、"));
    throw DbError(QStringLiteral("该文件不是本系统完整的数据库（缺少数据表：") + shown + QStringLiteral("）。"));
}

void createSchema(Database& db, const QString& initialSuperPassword)
{
    Transaction tx(db);
    // On a server: the domains the tables are declared with, and the change stamp.
    db.createServerSupport();
    for (const char* sql : kTables) db.exec(QString::fromUtf8(sql));
    for (const char* sql : kIndexes) db.exec(QString::fromUtf8(sql));
    for (const char* sql : kTriggers) db.exec(QString::fromUtf8(sql));

    const QString today = dbDate(qv::today());
    db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],"
                           "[卡内余额],[累计消费],[剩余次数],[是否永久],[自动升级],[单位职业],[加入日期],[介绍人],[会员折扣]) "
                           "values('0000','散客','无卡客户','','不优惠',0,'可用',0,0,0,0,0,'未填',:jrrq,'',1)"),
            {{QStringLiteral("jrrq"), today}});
    // "普通会员" comes first so that the automatic level rule, which takes the first range that
    // holds the points, never lands a member on the walk-in level. Its range ends at 99 so that
    // the levels a shop adds above it are reached.
    db.exec(QStringLiteral("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                           "values('01','普通会员',1,1,0,99)"));
    db.exec(QStringLiteral("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                           "values('00','无卡客户',1,1,0,0)"));
    db.exec(QStringLiteral("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                           "values('0','不优惠','存款优惠',1,0,0,'实际款=所付存款*1',1)"));
    db.exec(QStringLiteral("insert into [商品类别] ([类别编号],[类别名称]) values('00','服务类')"));
    db.exec(QStringLiteral("insert into [操作人员] ([操作人员],[操作密码]) values('超级用户',:mm)"),
            {{QStringLiteral("mm"), hashPassword(initialSuperPassword)}});
    for (int i = 0; i < guardedFunctions().size(); ++i) {
        db.exec(QStringLiteral("insert into [操作权限集合表] ([系统功能类别],[系统功能名称]) values(:lb,:mc)"),
                {{QStringLiteral("lb"), i < 5 ? QStringLiteral("日常操作") : QStringLiteral("系统维护")},
                 {QStringLiteral("mc"), guardedFunctions().at(i)}});
    }
    db.exec(QStringLiteral("insert into [提醒项目] ([每日提醒],[生日提醒],[生日提醒天数],[余额提醒],[余额提醒金额]) values(1,1,0,0,0)"));
    db.exec(QStringLiteral("insert into [积分设置] ([启用积分],[消费积分],[推荐奖励],[推荐分数],[累计积分],[积分规则]) values(0,10,0,0,0,1)"));
    db.exec(QStringLiteral("insert into [用户信息] ([用户名称],[联系地址],[联系电话],[邮政编码],[Email]) values('','','','','')"));
    // A server connection opened on an empty database gets its work tables now.
    if (db.isServer()) createConnectionTables(db);
    tx.commit();
}

} // namespace qv
