#include "app/session.h"
#include "checkout/count_consumption.h"
#include "checkout/settlement.h"
#include "data/clock.h"
#include "data/db.h"
#include "members/member_export.h"
#include "members/member_import.h"
#include "members/member_records.h"
#include "support/test_db.h"
#include "workbook_fixture.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class MemberImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentOperator("收银员甲");
        setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(10, 30, 0)));
        db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values('S01','洗车',30,'服务类'),('S02','打蜡',80,'服务类')");
        db().exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) values('02','金卡',0.8,0.9,100,999)");
    }
    void TearDown() override
    {
        setCurrentOperator(QString());
        setFixedNow(QDateTime());
    }
    Database& db() { return t.db(); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = t.dir() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString csv(const QString& name, const QString& text) { return write(name, "\xEF\xBB\xBF" + text.toUtf8()); }

    struct Loaded {
        ImportSource source;
        QString error;
    };
    Loaded load(const QString& path)
    {
        Loaded l;
        if (!loadImportSource(path, &l.source, &l.error) && l.error.isEmpty()) l.error = "?";
        return l;
    }
    ImportPlan plan(const QString& path, const ImportOptions& o = {})
    {
        const Loaded l = load(path);
        if (!l.error.isEmpty()) {
            ImportPlan p;
            p.error = l.error;
            return p;
        }
        return planImport(db(), l.source, o);
    }
    ImportOutcome import(const QString& path, const ImportOptions& o = {})
    {
        const Loaded l = load(path);
        if (!l.error.isEmpty()) {
            ImportOutcome out;
            out.error = l.error;
            return out;
        }
        return runImport(db(), l.source, o);
    }
    QVariant value(const QString& sql, const Params& p = {}) { return db().scalar(sql, p); }
    QVariant member(const QString& card, const QString& column)
    {
        return value(QStringLiteral("select [%1] from [会员信息] where [会员卡号]=:c").arg(column), {{"c", card}});
    }
    // Everything an import may write, as text: equal snapshots, equal tables.
    QString snapshot()
    {
        QString out;
        for (const char* table : {"会员信息", "会员充值", "会员计次充值", "事件提醒", "储值卡等级", "优惠方式"}) {
            QVector<QVector<QVariant>> rows;
            db().query(QStringLiteral("select * from [%1] order by 1,2").arg(QString::fromUtf8(table)), {}, nullptr, &rows);
            for (const auto& r : rows) {
                for (const QVariant& v : r) out += v.toString() + "|";
                out += "\n";
            }
        }
        return out;
    }
    QString lineOf(const ImportPlan& p, int row, bool item = false)
    {
        for (const ImportLine& l : p.lines)
            if (l.row == row && l.item == item) return actionText(l.action) + ":" + l.note;
        return "none";
    }

    test::TestDb t;
};

} // namespace

TEST_F(MemberImport, MembersWithBalancesAndPointsAreImportedAndTheirDepositsJournalled)
{
    // Titles in another order, short names, a unit in brackets, a column the program does not know.
    const QString path = csv("members.csv",
                             "备注,手机,卡号,姓名,余额（元）,积分,生日,爱好,会员卡等级,介绍人,会员密码\n"
                             "\"常客,周末来\",13800138000,1001,张三,\"1,234.50\",120,1990/5/6,游泳,金卡,,123\n"
                             "\"两行\n备注\",,1002,李四,0,0,,,,1001,\n");
    const ImportPlan p = plan(path);
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_EQ(p.unknownColumns, QStringList({"爱好"}));
    EXPECT_EQ(p.notes, QStringList({"“会员密码”列不导入：导入的会员没有密码，需要时可在会员资料中设置。"}));
    EXPECT_EQ(p.adds, 2);
    EXPECT_EQ(p.refusals, 0);
    EXPECT_DOUBLE_EQ(p.openingBalances, 1234.5);
    EXPECT_EQ(value("select count(*) from [会员信息]").toInt(), 1);  // the preview writes nothing

    const ImportOutcome r = import(path);
    ASSERT_TRUE(r.done) << r.error.toStdString();
    EXPECT_EQ(member("1001", "会员姓名"), "张三");
    EXPECT_EQ(member("1001", "联系电话"), "13800138000");
    EXPECT_DOUBLE_EQ(member("1001", "卡内余额").toDouble(), 1234.5);
    EXPECT_EQ(member("1001", "会员积分").toInt(), 120);
    EXPECT_EQ(member("1001", "出生日期"), "1990-05-06 00:00:00");
    EXPECT_EQ(member("1001", "会员卡等级"), "金卡");
    EXPECT_DOUBLE_EQ(member("1001", "会员折扣").toDouble(), 0.8);  // the level's service rate
    EXPECT_EQ(member("1001", "备注"), "常客,周末来");
    EXPECT_EQ(member("1001", "会员密码"), "");  // never the file's password
    // Defaults as a new member gets them; the level stays as given until the rule is turned on.
    EXPECT_EQ(member("1002", "会员卡等级"), "普通会员");
    EXPECT_EQ(member("1002", "优惠方式"), "不优惠");
    EXPECT_EQ(member("1002", "当前状态"), "可用");
    EXPECT_EQ(member("1002", "单位职业"), "未填");
    EXPECT_EQ(member("1002", "加入日期"), "2024-05-01 00:00:00");
    EXPECT_EQ(member("1002", "自动升级").toInt(), 0);
    EXPECT_EQ(member("1002", "介绍人"), "1001");
    EXPECT_EQ(member("1002", "备注"), "两行\n备注");
    // One opening deposit, for the member with a balance; a birthday reminder for both.
    QVector<QVector<QVariant>> deposits;
    db().query("select [会员卡号],[会员卡等级],[交费日期],[交费金额],[优惠金额],[操作员],[备注] from [会员充值]", {}, nullptr, &deposits);
    ASSERT_EQ(deposits.size(), 1);
    EXPECT_EQ(deposits[0], (QVector<QVariant>{"1001", "金卡", "2024-05-01 10:30:00", 1234.5, 0.0, "收银员甲", "期初余额（导入）"}));
    EXPECT_EQ(value("select [提醒格式] from [事件提醒] where [会员卡号]='1001'"), "0506");
    EXPECT_EQ(value("select count(*) from [事件提醒] where [会员卡号]='1002' and [提醒格式]=''").toInt(), 1);
}

TEST_F(MemberImport, AnImportedMemberBuysAtOnceFromTheImportedBalanceAndCountItems)
{
    csv("m.csv", "会员卡号,会员姓名,卡内余额,剩余次数\n1001,张三,100,10\n");
    csv("m_计次项目.csv", "会员卡号,服务编号,可用次数,交费金额\n1001,S01,10,250\n");
    ASSERT_TRUE(import(t.dir() + "/m.csv").done);
    bill::NewBill b{"1001", "张三", "不优惠", "普通会员", "30", "10", "", {}};
    b.payment.button = bill::PayButton::Card;
    const bill::Settlement s = bill::settleNewBill(db(), b);
    ASSERT_FALSE(s.refusal) << s.refusal->message.toStdString();
    ASSERT_TRUE(s.done);
    EXPECT_DOUBLE_EQ(member("1001", "卡内余额").toDouble(), 70);

    ASSERT_FALSE(bill::startCountConsumption(db(), "1001"));
    QVector<QVector<QVariant>> rows;
    db().query("select [服务编号],[服务项目],[剩余次数],[提成员工],[标记编号] from [临时消费次数]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 1);
    const bill::ServiceRow row{rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toInt(), rows[0][3].toString(), rows[0][4].toInt()};
    const bill::ServiceChoice c = bill::chooseServiceUse(db(), row, true, "2");
    ASSERT_FALSE(c.refusal) << c.refusal->message.toStdString();
    bill::recordServiceUse(db(), row.code, true, c.use->uses, QString(), 0);
    const bill::CountSettlement cs = bill::settleCountConsumption(db(), {"1001", "张三", "不优惠", "普通会员", ""});
    ASSERT_FALSE(cs.refusal) << cs.refusal->message.toStdString();
    EXPECT_EQ(member("1001", "剩余次数").toInt(), 8);
    EXPECT_EQ(value("select [可用次数] from [会员计次充值] where [会员卡号]='1001'").toInt(), 8);
}

TEST_F(MemberImport, RefusedRowsNameTheirRowAndReasonAndBlockTheImport)
{
    db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式]) values('9001','老会员','普通会员','不优惠')");
    const struct {
        const char* row;
        const char* reason;
    } cases[] = {
        {"2001,重复甲,,,,,", "拒绝:会员卡号在文件中重复（第2、3行）"},
        {"2001,重复乙,,,,,", "拒绝:会员卡号在文件中重复（第2、3行）"},
        {",无卡号,,,,,", "拒绝:会员卡号为空"},
        {"2002,,,,,,", "拒绝:会员姓名为空"},
        {"2003,甲,银卡,,,,", "拒绝:会员卡等级“银卡”不存在"},
        {"2004,乙,,八折卡,,,", "拒绝:优惠方式“八折卡”不存在"},
        {"2005,丙,无卡客户,,,,", "拒绝:“无卡客户”只用于默认会员，不能作为会员卡等级"},
        {"2006,丁,,,2024-02-30,,", "拒绝:出生日期“2024-02-30”不是日期"},
        {"2007,戊,,,5/6/2024,,", "拒绝:出生日期“5/6/2024”不是日期"},
        {"2008,己,,,,十元,", "拒绝:卡内余额“十元”不是数字"},
        {"2009,庚,,,,-5,", "拒绝:卡内余额不能是负数"},
        {"2010,辛,,,,99999999999,", "拒绝:卡内余额不能大于9999999999.99"},
        {"2011,壬,,,,,3000", "拒绝:介绍人“3000”在文件和会员资料中都不存在"},
        {"2012,癸,,,,,2012", "拒绝:介绍人不能是会员本人"},
        {"2013,子,,,,,0000", "拒绝:默认会员0000不能作为介绍人"},
        {"2014,丑,,,,,9001", "新增:"},  // an introducer in the database
        {"2015,寅,,,,,2014", "新增:"},  // or in the file
        {"0000,散客,,,,,", "跳过:0000是默认会员，不导入"},
        {"9001,老会员,银卡,,,,", "跳过:会员卡号已存在，跳过"},
        {"2016,卯,银卡,,1990-13-01,x,", "拒绝:卡内余额“x”不是数字；出生日期“1990-13-01”不是日期；会员卡等级“银卡”不存在"},
    };
    QString text = "会员卡号,会员姓名,会员卡等级,优惠方式,出生日期,卡内余额,介绍人\n";
    for (const auto& c : cases) text += QString::fromUtf8(c.row) + "\n";
    const QString path = csv("bad.csv", text);
    const QString before = snapshot();
    const ImportPlan p = plan(path);
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].row);
        EXPECT_EQ(lineOf(p, i + 2), QString::fromUtf8(cases[i].reason));
    }
    EXPECT_FALSE(p.importable());
    const ImportOutcome r = import(path);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.error, "有16行被拒绝，没有导入任何会员：请改正文件后再导入。");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MemberImport, BadFilesAreRefusedWholeWithAClearMessageAndChangeNothing)
{
    QByteArray tooMany = "卡号,姓名\n";
    for (int i = 0; i <= kMaxImportRows; ++i) tooMany += QByteArray::number(100000 + i) + ",名\n";
    QDir(t.dir()).mkdir("folder.csv");
    const QString locked = write("locked.csv", "卡号,姓名\n1,甲\n");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const bool lockedReadable = QFile(locked).open(QIODevice::ReadOnly);  // root reads every file
    const struct {
        const char* what;
        QString path;
        QString message;
    } cases[] = {
        {"empty", write("empty.csv", ""), "文件“" + t.dir() + "/empty.csv”是空的。"},
        {"only a BOM and blanks", write("blank.csv", "\xEF\xBB\xBF\r\n \r\n"), "文件“" + t.dir() + "/blank.csv”是空的。"},
        {"missing", t.dir() + "/nowhere.xlsx", "文件“" + t.dir() + "/nowhere.xlsx”不存在。"},
        {"a folder", t.dir() + "/folder.csv", "“" + t.dir() + "/folder.csv”是文件夹，不是文件。"},
        {"no spreadsheet", write("picture.xlsx", "\x89PNG\r\n\x1a\n....."), "文件不是有效的Excel工作簿（.xlsx），可能已损坏或不是Excel文件。"},
        {"binary as csv", write("data.csv", QByteArray("\x01\x02\0\0\x05", 5)), "文件不是文本格式的CSV文件，也不是Excel工作簿（.xlsx）。"},
        {"another kind", write("list.docx", "卡号,姓名\n1,甲\n"), "只能导入Excel工作簿（.xlsx）或CSV文件（.csv）。"},
        {"old Excel", write("old.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1...."),
         "不支持旧的Excel格式（.xls）：请在Excel中另存为“Excel工作簿（.xlsx）”或CSV文件后再导入。"},
        {"only titles", csv("titles.csv", "会员卡号,会员姓名,卡内余额\n"), "文件中只有标题行，没有会员资料。"},
        {"only titles in a workbook", write("titles.xlsx", test::workbookOf({"<row r=\"1\"><c t=\"inlineStr\"><is><t>卡号</t></is></c>"
                                                                             "<c t=\"inlineStr\"><is><t>姓名</t></is></c></row>"})),
         "文件中只有标题行，没有会员资料。"},
        {"no card column", csv("nocard.csv", "姓名,电话\n张三,139\n"), "文件中没有“会员卡号”列（或“卡号”），无法导入。"},
        {"no name column", csv("noname.csv", "卡号,电话\n1001,139\n"), "文件中没有“会员姓名”列（或“姓名”），无法导入。"},
        {"a column twice", csv("twice.csv", "卡号,姓名,会员卡号\n1,甲,1\n"), "文件中有两列都是“会员卡号”（第1列“卡号”和第3列“会员卡号”），无法确定用哪一列。"},
        {"more rows than one import takes", write("many.csv", tooMany), "文件超过200000行：一次最多导入200000位会员，请把文件分成几个再导入。"},
        {"locked", locked,
         lockedReadable ? QString() : "无法打开文件“" + locked + "”：文件可能正被其他程序使用，或没有读取的权限。"},
    };
    const QString before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.message.isEmpty()) continue;  // a file root can read anyway
        const ImportPlan p = plan(c.path);
        EXPECT_TRUE(p.error.startsWith(c.message)) << p.error.toStdString();
        const ImportOutcome r = import(c.path);
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.error.startsWith(c.message)) << r.error.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MemberImport, CellsAreReadAsTheirColumnsNeedThem)
{
    // Dates as text in the usual forms and as Excel serials, amounts with their signs, yes/no words.
    const struct {
        const char* cell;  // XML of the 出生日期 cell's contents, or the text
        bool number;
        const char* stored;
    } dates[] = {
        {"2024-05-06", false, "2024-05-06 00:00:00"}, {"2024/5/6", false, "2024-05-06 00:00:00"},
        {"2024年5月6日", false, "2024-05-06 00:00:00"}, {"2024.05.06", false, "2024-05-06 00:00:00"},
        {"20240506", false, "2024-05-06 00:00:00"},   {"2024-05-06 13:20:00", false, "2024-05-06 00:00:00"},
        {"45418", true, "2024-05-06 00:00:00"},       {"45418.5", true, "2024-05-06 00:00:00"},
        {"59", true, "1900-02-28 00:00:00"},          {"61", true, "1900-03-01 00:00:00"},
    };
    QByteArray rows = "<row r=\"1\"><c t=\"inlineStr\"><is><t>卡号</t></is></c><c t=\"inlineStr\"><is><t>姓名</t></is></c>"
                      "<c t=\"inlineStr\"><is><t>出生日期</t></is></c><c t=\"inlineStr\"><is><t>余额</t></is></c>"
                      "<c t=\"inlineStr\"><is><t>自动升级</t></is></c><c t=\"inlineStr\"><is><t>积分</t></is></c></row>";
    const char* balances[] = {"¥12.50", "1,000", "+12.30", "0", "3元"};
    const double balanceValues[] = {12.5, 1000, 12.3, 0, 3};
    for (int i = 0; i < int(std::size(dates)); ++i) {
        const QByteArray n = QByteArray::number(i + 2);
        const QByteArray date = dates[i].number ? "<c><v>" + QByteArray(dates[i].cell) + "</v></c>"
                                                : "<c t=\"inlineStr\"><is><t>" + QByteArray(dates[i].cell) + "</t></is></c>";
        const QByteArray balance = i < 5 ? "<c t=\"inlineStr\"><is><t>" + QByteArray(balances[i]) + "</t></is></c>" : "<c><v>7.25</v></c>";
        const QByteArray yes = i % 2 ? "<c t=\"b\"><v>1</v></c>" : "<c t=\"inlineStr\"><is><t>否</t></is></c>";
        rows += "<row r=\"" + n + "\"><c><v>" + QByteArray::number(3000 + i) + "</v></c><c t=\"inlineStr\"><is><t>某</t></is></c>" + date +
                balance + yes + "<c><v>12.0</v></c></row>";
    }
    const ImportOutcome r = import(write("forms.xlsx", test::workbookOf({rows})));
    ASSERT_TRUE(r.done) << r.error.toStdString() << planSummary(r.plan, {}).toStdString();
    for (int i = 0; i < int(std::size(dates)); ++i) {
        SCOPED_TRACE(dates[i].cell);
        const QString card = QString::number(3000 + i);  // a number cell read as the card's text
        EXPECT_EQ(member(card, "出生日期"), dates[i].stored);
        EXPECT_DOUBLE_EQ(member(card, "卡内余额").toDouble(), i < 5 ? balanceValues[i] : 7.25);
        EXPECT_EQ(member(card, "自动升级").toInt(), i % 2);
        EXPECT_EQ(member(card, "会员积分").toInt(), 12);
    }

    const QByteArray bad = rows.left(rows.indexOf("<row r=\"2\"")) +
                           "<row r=\"2\"><c><v>1</v></c><c t=\"inlineStr\"><is><t>甲</t></is></c><c><v>60</v></c><c t=\"e\"><v>#DIV/0!</v></c>"
                           "<c t=\"inlineStr\"><is><t>也许</t></is></c><c><v>1.5</v></c></row>";
    const ImportPlan p = plan(write("bad.xlsx", test::workbookOf({bad})));
    EXPECT_EQ(lineOf(p, 2), "拒绝:会员积分“1.5”不是整数；卡内余额是错误值#DIV/0!；自动升级只能是“是”或“否”；出生日期“60”不是日期");
}

TEST_F(MemberImport, ExistingCardsAreSkippedOrUpdatedToTheFile)
{
    ASSERT_TRUE(import(csv("first.csv", "卡号,姓名,手机,余额,生日\n1001,张三,139,50,1990-05-06\n1002,李四,138,0,\n")).done);
    const QString path = csv("second.csv", "卡号,姓名,手机,余额,生日,积分\n1001,张三,137,80,1991-07-08,\n1002,李四,,0,,\n1003,王五,136,0,,\n");
    const QString before = snapshot();

    ImportPlan p = plan(path);
    EXPECT_EQ(p.skips, 2);
    EXPECT_EQ(lineOf(p, 2), "跳过:会员卡号已存在，跳过");
    ImportOptions update;
    update.existing = ExistingCards::Update;
    p = plan(path, update);
    EXPECT_EQ(lineOf(p, 2), "修改:修改：卡内余额、出生日期、联系电话");
    EXPECT_EQ(lineOf(p, 3), "无变化:");  // empty cells keep what is stored
    EXPECT_EQ(p.adds, 1);
    EXPECT_EQ(snapshot(), before);

    const ImportOutcome r = import(path, update);
    ASSERT_TRUE(r.done) << r.error.toStdString();
    EXPECT_EQ(member("1001", "联系电话"), "137");
    EXPECT_EQ(member("1002", "联系电话"), "138");
    EXPECT_DOUBLE_EQ(member("1001", "卡内余额").toDouble(), 80);
    EXPECT_EQ(value("select [提醒格式] from [事件提醒] where [会员卡号]='1001'"), "0708");
    // The balance change is journalled as the difference.
    EXPECT_EQ(value("select [交费金额] from [会员充值] where [会员卡号]='1001' and [备注]='导入调整余额（原余额50.00）'").toDouble(), 30);
    EXPECT_EQ(member("1003", "会员姓名"), "王五");
    // The same file again changes nothing.
    p = plan(path, update);
    EXPECT_EQ(p.changes, 0);
    EXPECT_EQ(p.same, 3);
}

TEST_F(MemberImport, UnknownLevelsAndModesAreCreatedOnlyWhenAskedFor)
{
    const QString path = csv("levels.csv", "卡号,姓名,等级,优惠方式\n1001,张三,银卡,九五折\n1002,李四,银卡,\n1003,王五,钻石卡,不优惠\n");
    EXPECT_EQ(plan(path).refusals, 3);
    ImportOptions create;
    create.createMissing = true;
    const ImportPlan p = plan(path, create);
    EXPECT_EQ(p.newLevels, QStringList({"银卡", "钻石卡"}));
    EXPECT_EQ(p.newModes, QStringList({"九五折"}));
    const ImportOutcome r = import(path, create);
    ASSERT_TRUE(r.done) << r.error.toStdString();
    QVector<QVector<QVariant>> levels;
    db().query("select [会员卡编号],[会员卡等级],[服务折扣],[产品折扣] from [储值卡等级] where [会员卡等级] in ('银卡','钻石卡') order by [编号]", {}, nullptr, &levels);
    ASSERT_EQ(levels.size(), 2);
    EXPECT_EQ(levels[0], (QVector<QVariant>{"3", "银卡", 1.0, 1.0}));
    EXPECT_EQ(levels[1].value(0), "4");
    EXPECT_EQ(value("select [优惠说明] from [优惠方式] where [优惠名称]='九五折'"), "实际款=所付存款*1");
    EXPECT_EQ(member("1001", "优惠方式"), "九五折");
    EXPECT_EQ(member("1002", "会员卡等级"), "银卡");
}

TEST_F(MemberImport, AFailureACancelOrAChangeSinceThePreviewLeavesTheDatabaseAsItWas)
{
    const QString path = csv("m.csv", "卡号,姓名,余额\n1001,张三,10\n1002,李四,20\n1003,王五,30\n");
    const QString before = snapshot();
    // A failure on the third member's row.
    db().exec("create temp trigger fail_third before insert on [会员信息] when new.[会员卡号]='1003' begin select raise(abort, '磁盘已满'); end");
    ImportOutcome r = import(path);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.error, "磁盘已满");
    EXPECT_EQ(snapshot(), before);
    db().exec("drop trigger fail_third");

    // Cancelled at the last step before the commit.
    const Loaded l = load(path);
    r = runImport(db(), l.source, {}, nullptr, [](int done, int total) { return done < total; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(snapshot(), before);

    // Another till adds one of the cards after the preview.
    const ImportPlan preview = planImport(db(), l.source, {});
    MemberEntry e;
    e.card = "1002"; e.name = "李四"; e.level = "普通会员"; e.mode = "不优惠"; e.joined = "2024-05-01";
    ASSERT_FALSE(addMember(db(), e));
    const QString changed = snapshot();
    r = runImport(db(), l.source, {}, &preview);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.error, "预览之后会员资料有了变动，没有导入任何会员：请重新预览后再导入。");
    EXPECT_EQ(snapshot(), changed);
}

TEST_F(MemberImport, CountItemsComeFromASecondSheetOrTheFileBeside)
{
    const QString members = "会员卡号,会员姓名,剩余次数\n1001,张三,12\n1002,李四,\n";
    const QString items = "卡号,服务编号,次数,金额,交费日期\n1001,S01,10,200,2024-01-02 09:30:00\n1001,S02,2,100,\n1001,S01,0,,\n";
    csv("m.csv", members);
    csv("m_计次项目.csv", items);
    const ImportOutcome r = import(t.dir() + "/m.csv");
    ASSERT_TRUE(r.done) << r.error.toStdString();
    EXPECT_EQ(r.plan.countItems, 2);
    QVector<QVector<QVariant>> rows;
    db().query("select [服务编号],[服务名称],[交费金额],[可用次数],[交费日期] from [会员计次充值] where [会员卡号]='1001' order by [服务编号]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QVector<QVariant>{"S01", "洗车", 200.0, 10, "2024-01-02 09:30:00"}));
    EXPECT_EQ(rows[1], (QVector<QVariant>{"S02", "打蜡", 100.0, 2, "2024-05-01 10:30:00"}));
    EXPECT_EQ(member("1001", "剩余次数").toInt(), 12);
    EXPECT_EQ(value("select count(*) from [会员充值] where [会员卡号]='1001' and [备注]='计次交费，项目：洗车，次数：10' and [交费金额]=200").toInt(), 1);

    // In a workbook: the second sheet; its refusals are listed with their own rows.
    const auto is = [](const char* t) { return "<c t=\"inlineStr\"><is><t>" + QByteArray(t) + "</t></is></c>"; };
    const QByteArray sheet1 = "<row r=\"1\">" + is("卡号") + is("姓名") + is("剩余次数") + "</row><row r=\"2\">" + is("2001") + is("王五") + is("5") + "</row>";
    const QByteArray sheet2 = "<row r=\"1\">" + is("会员卡号") + is("服务编号") + is("可用次数") + "</row>" + "<row r=\"2\">" + is("2001") + is("S09") +
                              "<c><v>5</v></c></row><row r=\"3\">" + is("2002") + is("S01") + "<c><v>1</v></c></row>";
    const ImportPlan p = plan(write("book.xlsx", test::workbookOf({sheet1, sheet2})));
    EXPECT_EQ(lineOf(p, 2), "拒绝:剩余次数（5）与计次项目的可用次数合计（0）不符");
    EXPECT_EQ(lineOf(p, 2, true), "拒绝:服务编号“S09”不是已有的商品或服务项目");
    EXPECT_EQ(lineOf(p, 3, true), "拒绝:会员卡号“2002”不在会员资料中");
    // A second sheet of another kind is only noted.
    const ImportPlan other = plan(write("notes.xlsx", test::workbookOf({QByteArray(sheet1).replace(is("剩余次数"), is("备注")), "<row r=\"1\">" + is("说明") + "</row>"})));
    EXPECT_EQ(other.adds, 1);
    EXPECT_EQ(other.notes, QStringList({"工作表“Sheet2”没有“会员卡号”、“服务编号”和“可用次数”列，不是计次项目，没有读取。"}));
}

TEST_F(MemberImport, AnExportedListImportsAgainUnchanged)
{
    // Members with every kind of value, count items, and the walk-in member in the list.
    ASSERT_TRUE(import(csv("seed.csv",
                           "会员卡号,会员姓名,性别,出生日期,联系电话,联系地址,会员卡等级,卡内余额,会员积分,累计消费,加入日期,是否永久,有效日期,"
                           "自动升级,当前状态,单位职业,电子邮件,证件类型,证件号码,其它信息,会员折扣,备注,备注信息,剩余次数\n"
                           "0012,\"张,三\",男,1990-05-06,13800138000,\"北京\n朝阳\",金卡,1234.5,120,5000.25,2020-01-02,是,2025-12-31,是,可用,"
                           "教师,z@x.cn,身份证,110101199005060011,其它,0.75,\"他说\"\"好\"\"\",长备注,0\n"
                           "0013,李四,女,,,,,0,0,0,2021-03-04,否,,否,不可用,,,,,,,,,0\n"))
                    .done);
    db().exec("insert into [会员计次充值] values('0012','S01','洗车',300,10,'2024-01-02 09:30:00')");
    db().exec("update [会员信息] set [剩余次数]=10 where [会员卡号]='0012'");
    QTemporaryDir out;
    for (const char* suffix : {"xlsx", "csv"}) {
        SCOPED_TRACE(suffix);
        const QString first = out.path() + "/first." + suffix;
        const ExportOutcome e = exportMembers(db(), first, "");
        ASSERT_TRUE(e.done) << e.error.toStdString();
        EXPECT_EQ(e.members, 3);  // with 0000, which the import skips
        EXPECT_EQ(e.items, 1);

        // Into the same database: nothing to change.
        ImportOptions update;
        update.existing = ExistingCards::Update;
        const ImportPlan again = plan(first, update);
        ASSERT_TRUE(again.error.isEmpty()) << again.error.toStdString();
        EXPECT_EQ(again.same, 2);
        EXPECT_EQ(again.changes + again.adds + again.refusals, 0) << planSummary(again, update).toStdString();

        // Into a new database with the same levels and goods: the same members, the same file.
        test::TestDb other;
        other.db().exec("insert into [商品信息] ([商品编号],[商品名称]) values('S01','洗车')");
        other.db().exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣]) values('02','金卡',0.8,0.9)");
        ImportSource source;
        QString error;
        ASSERT_TRUE(loadImportSource(first, &source, &error)) << error.toStdString();
        const ImportOutcome r = runImport(other.db(), source, {});
        ASSERT_TRUE(r.done) << r.error.toStdString() << planSummary(r.plan, {}).toStdString();
        const QString second = out.path() + "/second." + suffix;
        ASSERT_TRUE(exportMembers(other.db(), second, "").done);
        if (QString(suffix) == "csv") {
            for (const QString& f : {QString("first"), QString("second")}) ASSERT_TRUE(QFile::exists(out.path() + "/" + f + "_计次项目.csv"));
            QFile a(first), b(second), ia(out.path() + "/first_计次项目.csv"), ib(out.path() + "/second_计次项目.csv");
            for (QFile* f : {&a, &b, &ia, &ib}) f->open(QIODevice::ReadOnly);
            EXPECT_EQ(a.readAll(), b.readAll());
            EXPECT_EQ(ia.readAll(), ib.readAll());
        }
        const auto rows = [](Database& d) {
            QVector<QVector<QVariant>> members, items;
            d.query("select [" + exportColumns().join("],[") + "] from [会员信息] order by [会员卡号]", {}, nullptr, &members);
            d.query("select [会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期] from [会员计次充值]", {}, nullptr, &items);
            return members + items;
        };
        EXPECT_EQ(rows(db()), rows(other.db()));
    }
    // Only the members the list shows after its search.
    const QString filtered = out.path() + "/filtered.csv";
    const ExportOutcome e = exportMembers(db(), filtered, " 李 ");
    EXPECT_EQ(e.members, 1);
    EXPECT_EQ(e.items, 0);
    QFile f(filtered);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF会员卡号,会员姓名,性别,出生日期"));
    EXPECT_TRUE(lines[1].startsWith("0013,李四,女,,,,,普通会员,不优惠,0.00,0,0.00,0,2021-03-04,否,,否,不可用,,未填,,身份证")) << lines[1].toStdString();
}
