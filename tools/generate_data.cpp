// Writes a large, realistic shop database for measurements: members with levels, discount modes,
// introducers, deposits and count cards; goods in categories; two years of consumption bills with
// their lines, payments, points and commissions; reminders. The shop is simulated day by day so the
// stored balances, points, stock and levels agree with the rows that produced them.
//
//   quorvia_generate <file> [--key K] [--password P] [--members N] [--bills N] [--lines N]
//                    [--goods N] [--seed S] [--today yyyy-MM-dd] [--layer] [--force]
//
// The same seed and --today give the same file contents. --layer writes every row through
// qv::Database::exec instead of reused prepared statements (to compare the two).
#include "data/clock.h"
#include "data/db.h"
#include "data/install_settings.h"
#include "data/password.h"
#include "data/schema.h"
#include "data/values.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

// ---------------------------------------------------------------------------------------------
// Random numbers: our own mapping on top of the 64-bit Mersenne twister, so the output does not
// depend on how a standard library implements its distributions.
class Random {
public:
    // The same seed gives the same sequence of raw values, so each added, removed or reordered
    // draw shifts the values that all later draws see.
    explicit Random(quint64 seed) : m_gen(seed) {}
    quint64 raw() { return m_gen(); }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
    // result is 1 - 2^-53, so 1.0 is never returned.
    double unit() { return double(m_gen() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    // For n of 1 or less the answer is 0 and the generator does not advance, so such a call uses
    // up no draw.
    int below(int n) { return n <= 1 ? 0 : int(m_gen() % quint64(n)); }
    // between(5, 20) is 5 + below(16), that is 5 to 20. When hi is not above lo the result is lo,
    // without a draw.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }  // inclusive
    bool chance(double p) { return unit() < p; }
    // The vector must not be empty, since below(0) gives 0 and element 0 is then read. The
    // returned reference points into v and lives no longer than it.
    template <class T> const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

private:
    std::mt19937_64 m_gen;
};

// ---------------------------------------------------------------------------------------------
// Row writer: one insert statement per table, prepared once and reused with positional values.
struct Value {
    // Tells which of i, d and s holds the value. The default, Null, is bound as SQL NULL, which is
    // not the same as the empty text made by Value("").
    enum Kind { Null, Int, Dbl, Txt } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray s;
    Value() = default;
    // The converting constructors are implicit so that one braced row can mix numbers and texts.
    // Where a row has a ternary whose arms differ in type, both arms are wrapped in Value.
    Value(int v) : kind(Int), i(v) {}
    Value(qint64 v) : kind(Int), i(v) {}
    Value(double v) : kind(Dbl), d(v) {}
    Value(const QString& v) : kind(Txt), s(v.toUtf8()) {}
    Value(const QByteArray& v) : kind(Txt), s(v) {}
    Value(const char* v) : kind(Txt), s(v) {}
};

// Read both when an Inserter is constructed and on each insert. It has to be settled before the
// first Inserter exists: one built while it was true has no prepared statement to bind to.
// parseArgs sets it, before the database is opened.
bool g_useLayer = false;

class Inserter {
public:
    // For columns a and b of table t the text becomes insert into [t] ([a],[b]) values(:p0,:p1).
    // The brackets are needed because some column names hold characters that a bare SQL name may
    // not, such as the slash in 提成比例/金额. Parameters are numbered in column order, so :p0 is
    // position 1 when binding by position.
    Inserter(qv::Database& db, const QString& table, const QStringList& columns) : m_db(db)
    {
        QStringList names, marks;
        for (int c = 0; c < columns.size(); ++c) {
            names << QLatin1Char('[') + columns[c] + QLatin1Char(']');
            marks << QStringLiteral(":p%1").arg(c);
        }
        m_sql = QStringLiteral("insert into [%1] (%2) values(%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        m_columns = int(columns.size());
        // With the layer in use no statement is prepared here and m_st stays null, which the
        // destructor checks for.
        if (!g_useLayer) {
            const QByteArray text = m_sql.toUtf8();
            if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_st, nullptr) != SQLITE_OK)
                throw qv::DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
        }
    }
    ~Inserter() { if (m_st) sqlite3_finalize(m_st); }
    // The object owns its statement; a copy would finalize the same one twice.
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    // Values must come in the order of the columns given to the constructor. Only their number is
    // checked, so two swapped columns go unnoticed here.
    void insert(std::initializer_list<Value> values)
    {
        // Without this check a row that is too short would silently reuse the last row's values,
        // because sqlite3_reset keeps the old bindings.
        if (int(values.size()) != m_columns) throw qv::DbError(QStringLiteral("列数不符：") + m_sql);
        ++m_count;
        if (g_useLayer) {
            qv::Params params;
            int c = 0;
            for (const Value& v : values) {
                // Names are passed without the colon that they carry in the SQL text.
                const QString name = QStringLiteral("p%1").arg(c++);
                switch (v.kind) {
                case Value::Null: params.append({name, QVariant()}); break;
                case Value::Int: params.append({name, QVariant(v.i)}); break;
                case Value::Dbl: params.append({name, QVariant(v.d)}); break;
                case Value::Txt: params.append({name, QString::fromUtf8(v.s)}); break;
                }
            }
            m_db.exec(m_sql, params);
            return;
        }
        // SQLite counts bind positions from 1, not 0.
        int c = 1;
        for (const Value& v : values) {
            switch (v.kind) {
            case Value::Null: sqlite3_bind_null(m_st, c); break;
            case Value::Int: sqlite3_bind_int64(m_st, c, v.i); break;
            case Value::Dbl: sqlite3_bind_double(m_st, c, v.d); break;
            // SQLITE_TRANSIENT makes SQLite take its own copy. The binding outlives this call,
            // while the Value that owns the bytes does not.
            case Value::Txt: sqlite3_bind_text(m_st, c, v.s.constData(), int(v.s.size()), SQLITE_TRANSIENT); break;
            }
            ++c;
        }
        const int rc = sqlite3_step(m_st);
        // Reset comes before the result is judged, so the statement can be used again even after a
        // failed insert. The connection still holds the error text that is read below.
        sqlite3_reset(m_st);
        if (rc != SQLITE_DONE) throw qv::DbError(QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
    }
    qint64 count() const { return m_count; }

private:
    qv::Database& m_db;
    QString m_sql;
    int m_columns = 0;
    sqlite3_stmt* m_st = nullptr;
    qint64 m_count = 0;
};

// Splits at commas without trimming, so the lists must have no spaces around the commas, and a
// column name cannot contain a comma.
QStringList cols(const char* list) { return QString::fromUtf8(list).split(QLatin1Char(',')); }

// ---------------------------------------------------------------------------------------------
// Word lists.
const std::vector<QString>& surnames()
{
    static const std::vector<QString> v = [] {
        std::vector<QString> r;
        for (const QString& s : QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 "
                                               "彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 "
                                               "石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 "
                                               "万 钱 严 覃 武 戴 莫 孔 向 汤 欧阳 司马 诸葛")
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts))
            r.push_back(s);
        return r;
    }();
    return v;
}

const std::vector<QString>& givenChars(bool female)
{
    // Built once, on the first call, and kept for the life of the program, so references to it
    // stay valid. A character listed twice, such as 军, is drawn twice as often as the others.
    static const std::vector<QString> m = [] {
        std::vector<QString> r;
        // Walks UTF-16 units, so each character listed must fit in a single unit.
        for (const QChar c : QStringLiteral("伟强磊军勇杰涛明超刚平辉鹏华飞鑫波斌宇浩凯健俊帆帅旭宁龙林欢阳建国峰亮成志文博军晨昊然睿泽轩皓"))
            r.push_back(QString(c));
        return r;
    }();
    static const std::vector<QString> f = [] {
        std::vector<QString> r;
        for (const QChar c : QStringLiteral("芳娜敏静丽艳娟霞秀玲桂英慧莉燕红梅琳雪婷颖倩晶玉兰萍洁琴云莹瑶欣怡婉佳蕾薇悦涵梓诗雨"))
            r.push_back(QString(c));
        return r;
    }();
    return female ? f : m;
}

// Splits a list at its spaces and remembers the result under the address of the text, not its
// contents. Pass only string literals or constant arrays: a buffer refilled with other words would
// get back the list made from its first contents.
const std::vector<QString>& words(const char* list)
{
    // Map nodes do not move when more entries are added, so callers may hold several returned
    // lists at once, as goodsTables() does.
    static std::map<const char*, std::vector<QString>> cache;
    auto it = cache.find(list);
    if (it == cache.end()) {
        std::vector<QString> r;
        for (const QString& s : QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts)) r.push_back(s);
        it = cache.emplace(list, std::move(r)).first;
    }
    return it->second;
}

const char kCities[] = "杭州市 宁波市 温州市 绍兴市 嘉兴市 湖州市 金华市 台州市";
const char kDistricts[] = "上城区 拱墅区 西湖区 滨江区 萧山区 余杭区 临平区 钱塘区 富阳区";
const char kRoads[] = "文一路 文二路 文三路 学院路 教工路 莫干山路 延安路 庆春路 解放路 凤起路 体育场路 天目山路 古墩路 秋涛路 江南大道 建国路";
const char kJobs[] = "教师 医生 护士 公务员 工程师 会计 销售 设计师 个体经营 学生 律师 程序员 司机 厨师 退休 自由职业 银行职员 企业管理";
const char kEmployers[] = "未填 市第一医院 杭州银行 浙江大学 阿里巴巴 海康威视 个体 市教育局 华数传媒 娃哈哈 吉利汽车 网易";

// ---------------------------------------------------------------------------------------------
// The shop's tables in memory.
struct Level {
    QString code, name;
    // Factors applied to the price of services and products: 0.95 means the member pays 95
    // percent, 1 means no discount.
    double service, product;
    // Points range of the level, both ends included.
    int low, high;
};

// How a member is rewarded. Kind 1 multiplies later deposits by factor, in deposit(); kind 2 gives
// back cash for each full step, in moneyBill(). The fields of the kind not in use are 0, and the
// mode without a benefit is kind 1 with factor 1.
struct Mode {
    int code;
    QString name, kindText, note;
    double factor;      // kind 1
    double step, cash;  // kind 2
    int kind;
};

struct Item {
    QString code, name, category, unit;
    // minRate is the lowest rate a discount may reach: 0 sets no floor and 1 means the item is
    // always sold at full price. pool is the commission for all employees on a line together, read
    // according to poolKind.
    double price, cost, minRate, pool;
    int poolKind;       // 0 none, 1 percent, 2 yuan per unit
    // The current stock while bills are simulated; sales lower it and restock() raises it.
    // Services keep 0.
    double stock = 0;
    bool service = false;
    int pointsPerUnit = 0;
};

// Prepaid uses of one service. A member has at most one entry per service, because buyCountCard()
// adds to an existing one.
struct CountCard {
    int item;  // index into goods
    // Uses still left. An entry that reaches 0 stays in the list, so a later purchase of the same
    // service tops it up.
    int uses;
    double paid;  // amount of the first purchase
    QString bought;
};

struct RedeemItem {
    QString code, name;
    int stock, points;
};

// A member's running state. It is changed by the simulation and written as a row only afterwards,
// so the row carries the final figures.
struct Member {
    QString card, name, sex, level, mode, phone, address;
    QDate birth, join;
    // Index into Generator::m_members, or -1 without an introducer. Index 0, the walk-in, is never
    // used here.
    int introducer = -1;
    bool autoLevel = true;
    double balance = 0, accum = 0;
    qint64 points = 0;
    // Equals the sum of uses over counts. buyCountCard() and countBill() change both together;
    // keep it so, since this total is what goes into the member row.
    int usesLeft = 0;
    std::vector<CountCard> counts;
};

QString mmdd(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MMdd")) : QString(); }

// Expects seconds from midnight, below 86400, because hours are not wrapped. 34230 gives 34230 /
// 3600 = 9 hours, 570 % 60 = 30 minutes and 30 seconds: 09:30:30.
QString dateTimeText(const QDate& d, int secondsOfDay)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), secondsOfDay / 3600,
                  secondsOfDay / 60 % 60, secondsOfDay % 60);
    return QString::fromLatin1(buf);
}

// Whole numbers of points: an exact half goes to the even neighbour, like money to the cent.
qint64 roundHalfEven(double v) { return qint64(std::nearbyint(v)); }

struct Options {
    QString path;
    QString key = qv::InstallSettings().databasePassword;
    QString password = qv::InstallSettings().initialSuperPassword;
    int members = 100000;
    int bills = 300000;
    int lines = 1000000;
    int goods = 2000;
    quint64 seed = 20240501;
    // Stays invalid unless --today is given; main() then fills in the current day before the
    // generator starts.
    QDate today;
    bool force = false;
};

// Returns false for an unknown option, a missing value, a second path or sizes out of range, and
// main() then prints the usage. Options and path may come in any order, and a repeated option
// overwrites the earlier value.
bool parseArgs(const QStringList& args, Options* o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Fetches the value after an option and moves i past it, so the loop does not take that
        // value for an argument of its own.
        auto next = [&](QString* v) {
            if (i + 1 >= args.size()) return false;
            *v = args[++i];
            return true;
        };
        QString v;
        // Sizes that are not numbers turn into 0 in toInt() and are caught by the minimum checks
        // after the loop.
        if (a == QLatin1String("--key")) { if (!next(&o->key)) return false; }
        else if (a == QLatin1String("--password")) { if (!next(&o->password)) return false; }
        else if (a == QLatin1String("--members")) { if (!next(&v)) return false; o->members = v.toInt(); }
        else if (a == QLatin1String("--bills")) { if (!next(&v)) return false; o->bills = v.toInt(); }
        else if (a == QLatin1String("--lines")) { if (!next(&v)) return false; o->lines = v.toInt(); }
        else if (a == QLatin1String("--goods")) { if (!next(&v)) return false; o->goods = v.toInt(); }
        else if (a == QLatin1String("--seed")) { if (!next(&v)) return false; o->seed = v.toULongLong(); }
        else if (a == QLatin1String("--today")) {
            if (!next(&v)) return false;
            o->today = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            if (!o->today.isValid()) return false;
        }
        else if (a == QLatin1String("--layer")) g_useLayer = true;
        else if (a == QLatin1String("--force")) o->force = true;
        else if (a.startsWith(QLatin1String("--"))) return false;
        else if (o->path.isEmpty()) o->path = a;
        else return false;
    }
    // Each bill has at least one line, hence lines may not be below bills. Goods start at 40
    // because at least 20 of them become services, and products must remain for stock and points.
    if (o->members < 10 || o->goods < 40 || o->bills < 1 || o->lines < o->bills || o->path.isEmpty()) return false;
    if (o->key.size() != 12) {
        err << "数据库密码须为12个字符\n";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
class Generator {
public:
    // Keeps references to the options and the database, so both must outlive the generator.
    Generator(const Options& o, qv::Database& db) : m_o(o), m_db(db), m_rnd(o.seed) {}
    void run();

private:
    void settings();
    void levelsAndModes();
    void operatorsAndEmployees();
    void goodsTables();
    void planMembers();
    void simulate();
    void writeMembers();
    void reminders();
    void writeGoods();
    void redeem(Member& m, const QDate& day);

    QString personName(bool female);
    QString phone();
    const Level& levelByName(const QString& name) const;
    const Mode& modeByName(const QString& name) const;
    QString levelForPoints(qint64 points) const;
    int pickMember(int eligible, bool allowWalkIn);
    int pickItem(bool serviceOnly);
    void deposit(Member& m, int memberIndex, const QDate& day, int sec, double paid, bool opening);
    void buyCountCard(Member& m, const QDate& day, int sec);
    void restock(Item& it, const QDate& day, double qty, const char* note);
    QString nextBillNumber(const QDate& day);
    void moneyBill(int memberIndex, const QDate& day, int sec, int lineCount);
    void countBill(int memberIndex, const QDate& day, int sec);
    void commission(const Item& it, double qty, const QDate& day, const QString& bill, const Member& m, qint64 mark);

    const Options& m_o;
    qv::Database& m_db;
    Random m_rnd;
    QDate m_firstBillDay;

    // The order matters: levelForPoints() takes the first match and levelByName() falls back to
    // the first entry.
    std::vector<Level> m_levels;   // stored order of 储值卡等级
    std::vector<Mode> m_modes;
    std::vector<QString> m_operators;
    std::vector<QString> m_employees;
    std::vector<Item> m_goods;
    // Positions in m_goods, split by kind. Services take the first positions, products the rest.
    std::vector<int> m_serviceItems, m_productItems;
    // Running totals, one per item, so a random number below the last total can be turned into an
    // item by binary search in pickItem().
    std::vector<double> m_itemWeight;  // cumulative popularity
    std::vector<double> m_serviceWeight;
    std::vector<Member> m_members;     // [0] is the walk-in member "0000"
    // One entry shorter than m_members, as the walk-in has no weight: entry i belongs to
    // m_members[i + 1].
    std::vector<double> m_memberWeight;  // cumulative activity, by card order
    QString m_passwordHash;

    std::vector<RedeemItem> m_redeemItems;
    // Kept open across the whole simulation so each statement is prepared once. m_stock is made in
    // goodsTables(), since the opening stock is written before the simulation; the others are made
    // at the start of simulate().
    std::unique_ptr<Inserter> m_bill, m_line, m_pay, m_commission, m_stock, m_hang, m_redeem;
    // Last number given to a sold line. A line and its commission rows carry the same number,
    // which ties them together.
    qint64 m_mark = 0;
    QDate m_seqDay;
    int m_seq = 0;
    // Index into m_operators of whoever is on duty on the simulated day; chosen once a day in
    // simulate().
    int m_activeOperator = 0;
};

// Surname plus one given character, or two in 70 percent of cases. Nothing keeps names unique;
// members are told apart by card number.
QString Generator::personName(bool female)
{
    QString n = m_rnd.pick(surnames());
    const auto& g = givenChars(female);
    n += m_rnd.pick(g);
    if (m_rnd.chance(0.7)) n += m_rnd.pick(g);
    return n;
}

QString Generator::phone()
{
    static const int prefixes[] = {130, 131, 132, 135, 136, 137, 138, 139, 150, 151, 152, 158, 159, 177, 180, 186, 188, 189, 199};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%08d", prefixes[m_rnd.below(int(std::size(prefixes)))], m_rnd.below(100000000));
    return QString::fromLatin1(buf);
}

// An unknown name yields the first level, so levelsAndModes() must have filled the list before
// this is called.
const Level& Generator::levelByName(const QString& name) const
{
    for (const Level& l : m_levels) if (l.name == name) return l;
    return m_levels.front();
}

const Mode& Generator::modeByName(const QString& name) const
{
    for (const Mode& m : m_modes) if (m.name == name) return m;
    return m_modes.front();
}

// The automatic level rule: the first level in stored order whose range holds the points.
QString Generator::levelForPoints(qint64 points) const
{
    // Ranges are inclusive and adjoin: 999 points give 普通会员, 1000 give 银卡会员. At 0 points both
    // fixed levels match and 普通会员 wins by coming first. Above the top range the result is empty,
    // and moneyBill() then leaves the level as it is.
    for (const Level& l : m_levels)
        if (l.low <= points && points <= l.high) return l.name;
    return {};
}

void Generator::settings()
{
    // Updates, not inserts, so they act on the rows createSchema() left. The 50 points for an
    // introducer are also written out in simulate(); change both together or the stored points
    // stop agreeing with the settings.
    m_db.exec(QStringLiteral("update [积分设置] set [启用积分]=1,[消费积分]=1,[推荐奖励]=1,[推荐分数]=50,[累计积分]=0,[积分规则]=1"));
    // The three days of the birthday reminder also appear as text in the rows that reminders()
    // writes.
    m_db.exec(QStringLiteral("update [提醒项目] set [每日提醒]=1,[生日提醒]=1,[生日提醒天数]=3,[余额提醒]=1,[余额提醒金额]=50"));
    m_db.exec(QStringLiteral("update [用户信息] set [用户名称]=:mc,[联系地址]=:dz,[联系电话]=:dh,[邮政编码]=:yb,[Email]=:em"),
              {{QStringLiteral("mc"), QStringLiteral("星河美容美发会所")},
               {QStringLiteral("dz"), QStringLiteral("杭州市西湖区文三路88号")},
               {QStringLiteral("dh"), QStringLiteral("0571-88886666")},
               {QStringLiteral("yb"), QStringLiteral("310012")},
               {QStringLiteral("em"), QStringLiteral("shop@example.com")}});
}

void Generator::levelsAndModes()
{
    // Fixed rows: 普通会员 (first) and 无卡客户. 普通会员 gets the lowest points range.
    m_db.exec(QStringLiteral("update [储值卡等级] set [积分区间（上）]=0,[积分区间（下）]=999 where [会员卡等级]='普通会员'"));
    // Mirrors the two rows already in the table, with the range set just above, so that the
    // simulation sees the same levels as the database. They are not inserted again.
    m_levels = {{QStringLiteral("01"), QStringLiteral("普通会员"), 1, 1, 0, 999},
                {QStringLiteral("00"), QStringLiteral("无卡客户"), 1, 1, 0, 0}};
    const std::vector<Level> added = {{QStringLiteral("02"), QStringLiteral("银卡会员"), 0.95, 0.98, 1000, 4999},
                                      {QStringLiteral("03"), QStringLiteral("金卡会员"), 0.9, 0.95, 5000, 19999},
                                      {QStringLiteral("04"), QStringLiteral("钻石会员"), 0.8, 0.9, 20000, 999999}};
    Inserter ins(m_db, QStringLiteral("储值卡等级"), cols("会员卡编号,会员卡等级,服务折扣,产品折扣,积分区间（上）,积分区间（下）"));
    for (const Level& l : added) {
        ins.insert({l.code, l.name, l.service, l.product, l.low, l.high});
        m_levels.push_back(l);
    }

    // Held in memory only; no row is inserted for it here. It has to stay at index 0, where
    // planMembers() takes the default mode and modeByName() its fallback.
    m_modes = {{0, QStringLiteral("不优惠"), QStringLiteral("存款优惠"), QStringLiteral("实际款=所付存款*1"), 1, 0, 0, 1}};
    // The factor is kept as text because it is used twice: parsed as a number for the sums and
    // copied as typed into the note. It is null for kind 2, which does not read it.
    struct Def { int code; const char* name; int kind; const char* factorTyped; double step, cash; };
    const Def defs[] = {{1, "存一千送一百", 1, "1.1", 0, 0},
                        {2, "存款送二成", 1, "1.2", 0, 0},
                        {3, "消费满500返20", 2, nullptr, 500, 20},
                        {4, "消费满1000返50", 2, nullptr, 1000, 50}};
    Inserter modes(m_db, QStringLiteral("优惠方式"), cols("编号,优惠名称,优惠种类,优惠量,累计消费,转换现金,优惠说明,优惠编号"));
    for (const Def& d : defs) {
        Mode m;
        m.code = d.code;
        m.name = QString::fromUtf8(d.name);
        m.kind = d.kind;
        if (d.kind == 1) {
            m.kindText = QStringLiteral("存款优惠");
            m.factor = QString::fromLatin1(d.factorTyped).toDouble();
            m.step = m.cash = 0;
            m.note = QStringLiteral("实际款=所付存款*") + QString::fromLatin1(d.factorTyped);
        } else {
            m.kindText = QStringLiteral("消费金额转现金");
            m.factor = 0;
            m.step = d.step;
            m.cash = d.cash;
            m.note = QStringLiteral("累计消费") + qv::shortNumber(d.step) + QStringLiteral("元，转换现金") + qv::shortNumber(d.cash) + QStringLiteral("元");
        }
        modes.insert({m.code, m.name, m.kindText, m.factor, m.step, m.cash, m.note, m.kind});
        m_modes.push_back(m);
    }
}

void Generator::operatorsAndEmployees()
{
    // Two cashiers besides the super user, with the daily rights and none of the maintenance ones.
    m_operators = {QStringLiteral("超级用户"), QStringLiteral("王丽"), QStringLiteral("陈晓")};
    Inserter ops(m_db, QStringLiteral("操作人员"), cols("操作人员,操作密码"));
    Inserter rights(m_db, QStringLiteral("工作人员操作权限"), cols("操作人员,系统功能类别,系统功能名称,操作权限"));
    const QStringList& fns = qv::guardedFunctions();
    for (size_t i = 1; i < m_operators.size(); ++i) {
        ops.insert({m_operators[i], qv::hashPassword(m_o.password)});
        // The first five guarded functions are granted as daily work, the rest are listed as
        // maintenance and denied. This depends on the order in which guardedFunctions() returns
        // them.
        for (int f = 0; f < fns.size(); ++f)
            rights.insert({m_operators[i], f < 5 ? "日常操作" : "系统维护", fns[f], f < 5 ? 1 : 0});
    }

    const char* staff[][2] = {{"张美玲", "店长"}, {"刘建华", "高级发型师"}, {"赵婷婷", "发型师"}, {"孙浩", "发型师"},
                              {"周雪", "美容师"}, {"吴敏", "美容师"}, {"郑凯", "技师"}, {"何佳", "收银员"}};
    Inserter emp(m_db, QStringLiteral("员工信息"), cols("员工姓名,职务,联系电话,联系地址,备注"));
    for (const auto& s : staff) {
        emp.insert({s[0], s[1], phone(), QStringLiteral("杭州市") + m_rnd.pick(words(kDistricts)) + m_rnd.pick(words(kRoads)), ""});
        // Kept for commission(), which needs at least two employees to split a pool.
        m_employees.push_back(QString::fromUtf8(s[0]));
    }
    Inserter ev(m_db, QStringLiteral("事件名称"), cols("事件名称"));
    // reminders() draws from the same five names for the due dates; keep the two lists equal so
    // that each due row names an existing event.
    for (const char* n : {"会员卡到期", "疗程到期", "续费提醒", "回访客户", "产品到货"}) ev.insert({n});
}

void Generator::goodsTables()
{
    // 商品类别 already holds 服务类; 19 more categories.
    // Each category with the products it holds.
    const char* catalogue[][3] = {
        {"洗护用品", "洗发水 护发素 沐浴露 洗手液", "200ml 400ml 750ml"},
        {"美发产品", "发膜 啫喱 发蜡 定型喷雾 护发精油", "50ml 100ml 250ml"},
        {"护肤品", "面霜 乳液 爽肤水 精华液 面膜 洗面奶 防晒霜", "30ml 50ml 100ml 礼盒装"},
        {"彩妆", "口红 粉底液 眼影 睫毛膏 腮红", "单支 30ml 套装"},
        {"香水", "淡香水 香精 香氛喷雾", "30ml 50ml 100ml"},
        {"美甲用品", "指甲油 甲油胶 护甲油 美甲贴", "单瓶 10ml 套装"},
        {"毛巾浴品", "毛巾 浴巾 浴帽 浴盐", "单条 两件套 500g"},
        {"日用品", "牙膏 牙刷 湿巾 纸巾 梳子", "单支 10包 家庭装"},
        {"饮料", "矿泉水 果汁 咖啡 奶茶 苏打水", "330ml 500ml 1L"},
        {"零食", "饼干 坚果 薯片 巧克力 果干", "100g 250g 500g"},
        {"茶叶", "绿茶 红茶 乌龙茶 普洱茶 花茶", "100g 250g 礼盒装"},
        {"酒水", "葡萄酒 啤酒 黄酒 米酒", "330ml 500ml 750ml"},
        {"保健品", "维生素 蛋白粉 鱼油 钙片", "60粒 100粒 400g"},
        {"礼品", "香薰 礼品卡 玩偶 摆件", "小号 大号 礼盒装"},
        {"小家电", "吹风机 卷发棒 直发器 美容仪", "标准款 专业款"},
        {"服饰配件", "发夹 丝巾 发圈 头箍", "单个 三件套"},
        {"母婴用品", "婴儿润肤露 婴儿湿巾 奶瓶", "100ml 80片 240ml"},
        {"宠物用品", "宠物香波 宠物零食 猫砂", "500ml 200g 5kg"},
        {"文具", "笔记本 签字笔 便签", "单本 10支装 3本装"}};
    Inserter cat(m_db, QStringLiteral("商品类别"), cols("类别编号,类别名称"));
    int n = 1;
    // Numbers the categories from 01, zero-padded to two digits.
    for (const auto& c : catalogue) cat.insert({QStringLiteral("%1").arg(n++, 2, 10, QLatin1Char('0')), c[0]});

    // 15 percent of the goods, but at least 20: 2000 goods give 300 services, 40 goods give 20
    // rather than 6.
    const int services = std::max(20, m_o.goods * 3 / 20);
    const std::vector<QString>& serviceBase = words("洗剪吹 洗发 剪发 造型 烫发 染发 离子烫 护发 头皮护理 面部护理 补水护理 美白护理 "
                                                    "眼部护理 背部按摩 全身按摩 足疗 修眉 化妆 美甲 手部护理 SPA 刮痧 拔罐 艾灸");
    const std::vector<QString>& serviceGrade = words("（普通） （资深） （总监） （男士） （女士） （儿童） （套餐） （加长）");
    const std::vector<QString>& brands = words("雅诗 欧兰 丝蓓 海之蓝 雪颜 花语 清扬 悦容 润泽 碧泉 美思 青禾 暖阳 优品 金橡");
    const std::vector<QString>& units = words("瓶 盒 支 袋 个 套 包 罐");

    for (int i = 0; i < m_o.goods; ++i) {
        Item it;
        // The code is the position plus one, padded to five digits, so m_goods[0] is 00001.
        it.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        it.service = i < services;
        if (it.service) {
            it.category = QStringLiteral("服务类");
            // Runs through all 24 services for one grade before going on to the next. Item 30
            // takes service 30 % 24 = 6, 离子烫, and grade 30 / 24 = 1, （资深）.
            it.name = serviceBase[size_t(i) % serviceBase.size()] + serviceGrade[size_t(i / int(serviceBase.size())) % serviceGrade.size()];
            // 24 services times 8 grades give 192 different names. From item 192 on a number is
            // added, starting with 192 / 192 + 1 = 2, so service names stay distinct.
            if (i >= int(serviceBase.size() * serviceGrade.size())) it.name += QString::number(i / int(serviceBase.size() * serviceGrade.size()) + 1);
            it.unit = QStringLiteral("次");
            // Price by kind of service and grade: a wash costs less than a perm, a director more than a junior.
            static const int basePrice[] = {40, 25, 30, 60, 280, 220, 380, 80, 60, 160, 180, 220,
                                            120, 150, 260, 120, 20, 150, 90, 60, 320, 80, 60, 100};
            static const double gradeFactor[] = {1.0, 1.5, 2.5, 0.9, 1.0, 0.6, 3.0, 1.3};
            const size_t b = size_t(i) % serviceBase.size(), g = size_t(i / int(serviceBase.size())) % serviceGrade.size();
            // Base price times grade, varied by up to a tenth either way and rounded to a multiple
            // of 5. A 40 yuan service at grade factor 1.5 with a draw of 0.5 costs 60. The
            // cheapest case, 20 × 0.6 × 0.9 = 10.8, still rounds to 10, so no service is free.
            it.price = 5.0 * std::round(basePrice[b % std::size(basePrice)] * gradeFactor[g % std::size(gradeFactor)] * (0.9 + 0.2 * m_rnd.unit()) / 5.0);
            it.cost = 0;
            // Commission on services: 60 percent of them pay a percentage, 30 percent a fixed
            // amount per unit, the rest nothing.
            const double r = m_rnd.unit();
            if (r < 0.6) { it.poolKind = 1; it.pool = m_rnd.between(5, 20); }
            else if (r < 0.9) { it.poolKind = 2; it.pool = m_rnd.between(2, 30); }
            else { it.poolKind = 0; it.pool = 0; }
        } else {
            const auto& c = catalogue[m_rnd.below(int(std::size(catalogue)))];
            it.category = QString::fromUtf8(c[0]);
            // Two products may end up with the same name; the code tells them apart.
            it.name = m_rnd.pick(brands) + m_rnd.pick(words(c[1])) + m_rnd.pick(words(c[2]));
            it.unit = m_rnd.pick(units);
            // Half-yuan steps from 2.5 to 300, with 0.1 taken off in 40 percent of cases, so 99.5
            // may become 99.4.
            it.price = qv::roundCent(m_rnd.between(5, 600) * 0.5 - (m_rnd.chance(0.4) ? 0.1 : 0.0));
            // Bought for 45 to 70 percent of the selling price.
            it.cost = qv::roundCent(it.price * (0.45 + 0.25 * m_rnd.unit()));
            if (m_rnd.chance(0.2)) { it.poolKind = 1; it.pool = m_rnd.between(2, 5); }
            else { it.poolKind = 0; it.pool = 0; }
            // This is the opening stock. run() writes it as a movement before any sale changes it.
            it.stock = m_rnd.between(20, 200);
        }
        const double r = m_rnd.unit();
        // 70 percent have no floor, 15 percent are never discounted, and the rest stop at 0.8 or
        // 0.9.
        it.minRate = r < 0.7 ? 0.0 : r < 0.85 ? 1.0 : (m_rnd.chance(0.5) ? 0.8 : 0.9);
        m_goods.push_back(it);
        (it.service ? m_serviceItems : m_productItems).push_back(i);
    }
    // Popularity: a few items sell a lot.
    double sum = 0, ssum = 0;
    for (size_t i = 0; i < m_goods.size(); ++i) {
        // A random rank sets the weight: rank 1 weighs 1, rank 400 about 0.008, so some items sell
        // over a hundred times as often as others.
        sum += 1.0 / std::pow(double(m_rnd.between(1, 400)), 0.8);
        m_itemWeight.push_back(sum);
    }
    for (int i : m_serviceItems) {
        // Gets the item's own weight back from the running total by subtracting the total before
        // it, then adds it to a total over services alone. Entry k of m_serviceWeight belongs to
        // entry k of m_serviceItems.
        ssum += m_itemWeight[size_t(i)] - (i ? m_itemWeight[size_t(i) - 1] : 0.0);
        m_serviceWeight.push_back(ssum);
    }
    // Items that earn points per unit sold (some of the products).
    Inserter pts(m_db, QStringLiteral("积分商品"), cols("商品编号,商品名称,所得积分"));
    for (int k = 0; k < 12; ++k) {
        // Steps through the products 37 apart, wrapping round, to spread the choice. Depending on
        // the number of products a step can land on one already chosen: with exactly 37 products
        // each step hits the first.
        Item& it = m_goods[size_t(m_productItems[size_t(k * 37) % m_productItems.size()])];
        // A product already chosen is skipped, so it gets one row and keeps the points of that
        // row. Fewer than 12 items may result.
        if (it.pointsPerUnit) continue;
        it.pointsPerUnit = m_rnd.between(2, 20);
        pts.insert({it.code, it.name, it.pointsPerUnit});
    }
    // Goods rows are written after the simulation with their final stock; the opening stock is a movement.
    m_stock = std::make_unique<Inserter>(m_db, QStringLiteral("商品进退单"), cols("日期,商品编号,数量,操作员,备注"));
}

void Generator::planMembers()
{
    // Members joined over the three years before today, in card order; card "0000" is the walk-in.
    Member walkIn;
    walkIn.card = QStringLiteral("0000");
    walkIn.name = QStringLiteral("散客");
    walkIn.level = QStringLiteral("无卡客户");
    walkIn.mode = QStringLiteral("不优惠");
    walkIn.join = m_o.today;
    // Keeps the walk-in on 无卡客户; moneyBill() also gives this member no points.
    walkIn.autoLevel = false;
    m_members.push_back(walkIn);

    const QDate firstJoin = m_o.today.addDays(-3 * 365);
    // Offsets stay within this span, so everyone joins before today and the day loop in
    // simulate(), which stops before today, reaches every member.
    const int span = int(firstJoin.daysTo(m_o.today)) - 1;
    std::vector<int> joinOffsets(size_t(m_o.members));
    // The square root pushes dates towards the end: a draw of 0.25 already lands halfway, so only
    // a quarter of the members join in the first half.
    for (int& j : joinOffsets) {
        // More members join in later years: the shop grows.
        j = int(span * std::sqrt(m_rnd.unit()));
    }
    // Sorting makes card order equal to joining order. simulate() relies on this to admit members
    // with one moving index, and pickMember() to treat the first members as those already present.
    std::sort(joinOffsets.begin(), joinOffsets.end());

    // 普通会员 is listed twice, so it is drawn for two in five of the members whose level is fixed by
    // hand.
    const std::vector<QString> fixedLevels = {QStringLiteral("普通会员"), QStringLiteral("普通会员"), QStringLiteral("银卡会员"),
                                              QStringLiteral("金卡会员"), QStringLiteral("钻石会员")};
    double cum = 0;
    for (int i = 0; i < m_o.members; ++i) {
        Member m;
        m.card = QString::number(100001 + i);
        const bool female = m_rnd.chance(0.62);
        m.sex = female ? QStringLiteral("女") : QStringLiteral("男");
        m.name = personName(female);
        m.join = firstJoin.addDays(joinOffsets[size_t(i)]);
        // Days stop at 28 so that each month gives a valid date. One member in five has no birth
        // date, which later means a null column and an empty birthday format.
        if (m_rnd.chance(0.8)) m.birth = QDate(m_rnd.between(1950, 2008), m_rnd.between(1, 12), m_rnd.between(1, 28));
        // This member will sit at index i + 1, and the draw gives 1 to i, so the introducer is
        // always already in the list. The first 21 members get none, and for them no draw is made.
        if (i > 20 && m_rnd.chance(0.15)) m.introducer = 1 + m_rnd.below(i);  // an earlier member
        m.autoLevel = m_rnd.chance(0.7);
        m.level = m.autoLevel ? QStringLiteral("普通会员") : m_rnd.pick(fixedLevels);
        const double r = m_rnd.unit();
        // 60 percent get the mode without a benefit; the others are spread evenly over the
        // remaining modes.
        m.mode = r < 0.6 ? m_modes[0].name : m_modes[size_t(1 + m_rnd.below(int(m_modes.size()) - 1))].name;
        m.phone = phone();
        m.address = m_rnd.pick(words(kCities)) + m_rnd.pick(words(kDistricts)) + m_rnd.pick(words(kRoads)) +
                    QString::number(m_rnd.between(1, 999)) + QStringLiteral("号");
        m_members.push_back(m);
        // Activity: most members come now and then, a few very often.
        cum += std::min(40.0, std::pow(std::max(m_rnd.unit(), 1e-6), -0.6));
        // Weights run from about 1 to a cap of 40: a draw of 0.01 gives roughly 16. The lower
        // bound on the draw keeps a zero from producing infinity.
        m_memberWeight.push_back(cum);
    }
}

// Takes the number of members present, which are the first in card order, and returns an index
// into m_members, with 0 for the walk-in.
int Generator::pickMember(int eligible, bool allowWalkIn)
{
    // With nobody eligible the walk-in is returned even when allowWalkIn is false, so a caller
    // that needs a real member must check first, as simulate() does for count bills.
    if (eligible <= 0 || (allowWalkIn && m_rnd.chance(0.08))) return 0;
    // Scaling by the total of the eligible members alone keeps later joiners out. With totals 1,
    // 3, 4 and a draw of 0.5, r is 2; the first total above it is the second, so member 2 is
    // returned.
    const double r = m_rnd.unit() * m_memberWeight[size_t(eligible) - 1];
    const auto it = std::upper_bound(m_memberWeight.begin(), m_memberWeight.begin() + eligible, r);
    // The limit covers the case where rounding brings r up to the last total and the search runs
    // off the end.
    return 1 + int(std::min<ptrdiff_t>(it - m_memberWeight.begin(), eligible - 1));
}

// Same search as in pickMember(), over all goods or over services alone. Either way the result is
// a position in m_goods; for services it is looked up through m_serviceItems.
int Generator::pickItem(bool serviceOnly)
{
    const std::vector<double>& w = serviceOnly ? m_serviceWeight : m_itemWeight;
    const double r = m_rnd.unit() * w.back();
    const size_t k = size_t(std::min<ptrdiff_t>(std::upper_bound(w.begin(), w.end(), r) - w.begin(), ptrdiff_t(w.size()) - 1));
    return serviceOnly ? m_serviceItems[k] : int(k);
}

// Writes the payment row and raises the balance by the same amounts, so the two agree. Under a
// mode with factor 1.1, a later deposit of 500 is booked as 500 paid and 50 bonus, and adds 550.
void Generator::deposit(Member& m, int memberIndex, const QDate& day, int sec, double paid, bool opening)
{
    Q_UNUSED(memberIndex);
    const Mode& mode = modeByName(m.mode);
    // Opening value at registration earns no bonus; later deposits are credited paid × factor.
    const double bonus = (!opening && mode.kind == 1) ? qv::roundCent(paid * mode.factor) - paid : 0.0;
    m_pay->insert({m.card, m.name, m.level, dateTimeText(day, sec), paid, qv::roundCent(bonus), m_operators[size_t(m_activeOperator)], ""});
    m.balance = qv::roundCent(m.balance + paid + bonus);
}

// Sells prepaid uses of a random service. The payment row is written each time, but the card
// balance is not touched, since the money buys uses and not stored value.
void Generator::buyCountCard(Member& m, const QDate& day, int sec)
{
    const int item = pickItem(true);
    const Item& it = m_goods[size_t(item)];
    // Half of the purchases are for 10 uses, a quarter for 5 and a quarter for 20.
    const int uses = m_rnd.chance(0.5) ? 10 : (m_rnd.chance(0.5) ? 5 : 20);
    // Ten percent off the single price: 10 uses at 60 yuan cost 540.
    const double paid = qv::roundCent(it.price * uses * 0.9);
    m_pay->insert({m.card, m.name, m.level, dateTimeText(day, sec), paid, 0.0, m_operators[size_t(m_activeOperator)],
                   QStringLiteral("计次交费，项目：") + it.name + QStringLiteral("，次数：") + QString::number(uses)});
    for (CountCard& c : m.counts) {
        if (c.item == item) {  // a top-up keeps the first purchase's amount and date
            c.uses += uses;
            m.usesLeft += uses;
            return;
        }
    }
    m.counts.push_back({item, uses, paid, dateTimeText(day, sec)});
    m.usesLeft += uses;
}

// Records the movement and adds to the stock in one place, so that the movements explain the stock
// that writeGoods() stores.
void Generator::restock(Item& it, const QDate& day, double qty, const char* note)
{
    m_stock->insert({qv::dbDate(day), it.code, qty, m_operators[0], note});
    it.stock += qty;
}

// Date followed by a counter that starts again each day: the seventh bill of 2024-05-01 is
// 20240501007. Past 999 the counter simply grows a digit. Money bills and count bills share it,
// and it needs days to come in order, because going back to an earlier day would repeat numbers.
QString Generator::nextBillNumber(const QDate& day)
{
    if (day != m_seqDay) {
        m_seqDay = day;
        m_seq = 0;
    }
    ++m_seq;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%03d", day.year(), day.month(), day.day(), m_seq);
    return QString::fromLatin1(buf);
}

// Writes one or two rows for a sold line, or none when the item pays no commission. The rows hold
// the rate or amount from the item, not a computed payout.
void Generator::commission(const Item& it, double qty, const QDate& day, const QString& bill, const Member& m, qint64 mark)
{
    if (it.poolKind == 0 || it.pool <= 0) return;
    const int first = m_rnd.below(int(m_employees.size()));
    if (m_rnd.chance(0.7)) {
        m_commission->insert({m_employees[size_t(first)], it.pool, qv::dbDate(day), bill, m.card, m.name, qty, it.price, it.poolKind, mark});
        return;
    }
    // Two employees share the pool; their shares never exceed it.
    const double share = std::floor(it.pool * 0.6);
    // The step from the first employee is 1 up to the number of employees less one, so wrapping
    // round can never come back to the same person.
    const int second = (first + 1 + m_rnd.below(int(m_employees.size()) - 1)) % int(m_employees.size());
    m_commission->insert({m_employees[size_t(first)], share, qv::dbDate(day), bill, m.card, m.name, qty, it.price, it.poolKind, mark});
    m_commission->insert({m_employees[size_t(second)], it.pool - share, qv::dbDate(day), bill, m.card, m.name, qty, it.price, it.poolKind, mark});
}

// Simulates one sale: it writes the lines with their commissions, settles the payment, writes the
// bill, and then updates the member. The level and mode in force at the start apply to the whole
// bill, and each row shows the level from before any promotion.
void Generator::moneyBill(int memberIndex, const QDate& day, int sec, int lineCount)
{
    Member& m = m_members[size_t(memberIndex)];
    const bool walkIn = memberIndex == 0;
    const Level& lv = levelByName(m.level);
    const Mode& mode = modeByName(m.mode);
    const bool points = !walkIn;  // points are on, earned when consuming, base 1 yuan per point
    const QString bill = nextBillNumber(day);
    const QString when = dateTimeText(day, sec);
    const QString& op = m_operators[size_t(m_activeOperator)];

    double sum = 0;
    qint64 earned = 0;
    for (int l = 0; l < lineCount; ++l) {
        Item& it = m_goods[size_t(pickItem(false))];
        const double qty = it.service ? (m_rnd.chance(0.9) ? 1 : 2) : (m_rnd.chance(0.7) ? 1 : (m_rnd.chance(0.66) ? 2 : 3));
        // The item's floor wins over the member's level: a level rate of 0.8 on an item with floor
        // 0.9 is charged at 0.9.
        const double rate = std::max(it.service ? lv.service : lv.product, it.minRate);
        const double total = it.price * qty;
        // Each line is rounded before it is summed, so the bill amount equals the total of the
        // stored lines.
        const double after = qv::roundCent(total * rate);
        sum += after;
        const int u = points ? it.pointsPerUnit : 0;
        if (points) earned += roundHalfEven(u * qty);
        if (!it.service) {
            it.stock -= qty;
            // At most 3 units go out at a time and stock is refilled to over 100 as soon as it
            // falls below 5, so it never becomes negative.
            if (it.stock < 5) restock(it, day, 100.0 + 50 * m_rnd.below(5), "进货");
        }
        // Taken before the line is written, because the commission rows need the same number.
        const qint64 mark = ++m_mark;
        m_line->insert({bill, m.card, m.name, m.mode, m.level, when, it.code, it.name, it.price, qty, total, rate, after, u, op, mark, it.category});
        commission(it, qty, day, bill, m, mark);
    }
    const double amount = qv::roundCent(sum);
    // Fractions of a yuan earn nothing: 88.60 gives 88 points, on top of the points of the items.
    if (points) earned += qint64(std::trunc(amount / 1.0));

    // Payment.
    double card = 0, cash = 0, credit = 0;
    QString kind = QStringLiteral("现金");
    QString state = QStringLiteral("已结帐");
    // One draw decides the payment. For members it is 55 percent card, 25 cash, 10 credit card and
    // 7 mixed; the last 3 percent are hung, but only within the latest 45 days, and older ones
    // count as mixed.
    const double r = m_rnd.unit();
    if (walkIn) {
        if (r < 0.75) cash = amount;
        else { credit = amount; kind = QStringLiteral("信用卡"); }
    } else if (r < 0.55) {
        if (m.balance < amount) {
            const double need = amount - m.balance;
            // The card is topped up two minutes before the bill, in multiples of 500 that cover
            // the shortfall without any bonus. Missing 620 means 1000, 1500 or 2000.
            deposit(m, memberIndex, day, std::max(0, sec - 120), 500.0 * (std::ceil(need / 500.0) + m_rnd.below(3)), false);
        }
        card = amount;
        kind = QStringLiteral("储值卡");
    } else if (r < 0.80) {
        cash = amount;
    } else if (r < 0.90) {
        credit = amount;
        kind = QStringLiteral("信用卡");
    } else if (r < 0.97 || day < m_o.today.addDays(-45)) {
        // The card pays 30 to 80 percent of the amount but no more than it holds. Cash and credit
        // card share the rest, so the three parts add up to the bill.
        card = qv::roundCent(std::min(m.balance, amount * (0.3 + 0.5 * m_rnd.unit())));
        if (card < 0) card = 0;
        const double rest = qv::roundCent(amount - card);
        cash = qv::roundCent(rest * m_rnd.unit());
        credit = qv::roundCent(rest - cash);
        kind = QStringLiteral("联合");
    } else {
        // Hung recently and not yet taken back.
        state = QStringLiteral("挂单");
        // A hung bill keeps 0 in all three payment columns and gets a row of its own with the
        // contact details. Its amount still counts towards the points and total consumption below.
        m_hang->insert({bill, when, amount, m.card, m.name, m.phone, m.address, ""});
    }

    // Cash-back of a "消费金额转现金" mode, from the card balance the cashier front showed.
    double back = 0;
    if (mode.kind == 2 && mode.step > 0) {
        // Only the part of the balance beyond full steps is carried over. With step 500, cash 20,
        // balance 1230 and a bill of 400: k is 2, y is 230 + 400 = 630, one full step, so 20 comes
        // back. A top-up made above for this bill is already in the balance.
        const double b = m.balance;
        const double k = std::trunc(b / mode.step);
        const double y = std::trunc(b - k * mode.step + amount);
        back = std::trunc(y / mode.step) * mode.cash;
    }
    m_bill->insert({bill, m.card, m.name, m.level, when, amount, earned, op, "", kind, state, card, cash, credit, 0});

    m.balance = qv::roundCent(m.balance - card + back);
    m.accum = qv::roundCent(m.accum + amount);
    m.points += earned;
    // Runs after the rows are written, so a new level applies from the next bill. The rule looks
    // at the present points, so a member who has redeemed some can also drop a level here.
    if (!walkIn && m.autoLevel) {
        const QString lvName = levelForPoints(m.points);
        if (!lvName.isEmpty()) m.level = lvName;
    }
    // Comes last because it spends points that include those just earned. The level is not worked
    // out again until the member's next bill.
    if (!walkIn && m.points >= 3000 && m_rnd.chance(0.03)) redeem(m, day);
}

// Simulates a visit paid with prepaid uses: one line and one bill with amounts of 0 and the number
// of uses. Points, balance and total consumption stay as they are.
void Generator::countBill(int memberIndex, const QDate& day, int sec)
{
    Member& m = m_members[size_t(memberIndex)];
    CountCard* c = nullptr;
    // Points into m.counts, so it must be looked up again after buyCountCard(), which may move the
    // entries when it adds one.
    for (CountCard& k : m.counts) if (k.uses > 0) { c = &k; break; }
    if (!c) {
        // Without any uses left the member buys a card five minutes earlier. Each purchase adds at
        // least 5 uses, so the second search always finds an entry.
        buyCountCard(m, day, std::max(0, sec - 300));
        for (CountCard& k : m.counts) if (k.uses > 0) { c = &k; break; }
    }
    const Item& it = m_goods[size_t(c->item)];
    // One use, or two in 15 percent of cases, but never more than the entry holds.
    const int uses = std::min(c->uses, m_rnd.chance(0.85) ? 1 : 2);
    const QString bill = nextBillNumber(day);
    const QString when = dateTimeText(day, sec);
    const QString& op = m_operators[size_t(m_activeOperator)];
    const qint64 mark = ++m_mark;
    m_line->insert({bill, m.card, m.name, m.mode, m.level, when, it.code, it.name, 0.0, double(uses), 0.0, 1.0, 0.0, 0, op, mark, it.category});
    commission(it, uses, day, bill, m, mark);
    m_bill->insert({bill, m.card, m.name, m.level, when, 0.0, 0, op, "", "计次", "已结帐", 0.0, 0.0, 0.0, uses});
    c->uses -= uses;
    m.usesLeft -= uses;
}

void Generator::redeem(Member& m, const QDate& day)
{
    RedeemItem& g = m_redeemItems[size_t(m_rnd.below(int(m_redeemItems.size())))];
    const int qty = 1;
    // Nothing happens, and no row is written, when the gift is out of stock or costs more than the
    // member has; gift stock is not refilled.
    if (g.stock < qty || m.points < qint64(g.points) * qty) return;
    m.points -= qint64(g.points) * qty;
    g.stock -= qty;
    // The points are taken off first, so the last column shows what remains afterwards.
    m_redeem->insert({m.card, m.name, qv::dbDate(day), g.code, g.name, qty, g.points * qty, m.points});
}

void Generator::simulate()
{
    m_bill = std::make_unique<Inserter>(m_db, QStringLiteral("会员消费"),
        cols("消费编号,会员卡号,会员姓名,会员卡等级,消费日期,消费金额,所得积分,操作员,消费备注,收款方式,结帐状态,储值卡,现金,信用卡,消费次数"));
    m_line = std::make_unique<Inserter>(m_db, QStringLiteral("消费商品"),
        cols("消费编号,会员卡号,会员姓名,优惠方式,会员卡等级,消费日期,商品编号,商品名称,单价,数量,合计金额,折扣率,折后金额,所得积分,操作员,标记编号,所属类别"));
    m_pay = std::make_unique<Inserter>(m_db, QStringLiteral("会员充值"), cols("会员卡号,会员姓名,会员卡等级,交费日期,交费金额,优惠金额,操作员,备注"));
    m_commission = std::make_unique<Inserter>(m_db, QStringLiteral("员工提成"),
        cols("员工姓名,提成比例,日期,消费编号,会员卡号,会员姓名,数量,消费金额,提成类别,标记编号"));
    m_hang = std::make_unique<Inserter>(m_db, QStringLiteral("挂帐单"), cols("挂帐单号,挂帐时间,挂帐金额,会员卡号,会员姓名,联系电话,联系地址,备注信息"));
    m_redeem = std::make_unique<Inserter>(m_db, QStringLiteral("兑换商品记录"),
        cols("会员卡号,会员姓名,兑换日期,商品编号,商品名称,兑换数量,兑换分数,剩余积分"));
    {
        const char* gifts[] = {"保温杯", "雨伞", "毛巾礼盒", "护手霜", "香薰蜡烛", "洗护套装", "面膜10片", "电动牙刷", "充电宝", "帆布袋", "化妆镜", "按摩梳"};
        int k = 0;
        for (const char* g : gifts) {
            ++k;
            // Gifts start with 200 to 650 pieces and cost 1000 to 6000 points. Their stock falls
            // in redeem() and the remainder is stored by writeGoods().
            m_redeemItems.push_back({QStringLiteral("DH%1").arg(k, 3, 10, QLatin1Char('0')), QString::fromUtf8(g), 200 + 50 * m_rnd.below(10), 500 * m_rnd.between(2, 12)});
        }
    }

    // Bills: days drawn over the two years before today, count bills chosen at random, and the lines
    // spread so that every bill has at least one and the total is exact.
    m_firstBillDay = m_o.today.addDays(-730);
    const int days = 730;
    std::vector<int> perDay(size_t(days), 0);
    // Fixes the number of bills per day in advance. The counts add up to the requested number, so
    // the index running through isCount and lines ends exactly there.
    for (int b = 0; b < m_o.bills; ++b) ++perDay[size_t(m_rnd.below(days))];
    std::vector<quint8> isCount(size_t(m_o.bills), 0);
    // Each bill starts with one line, count bills too; just the lines beyond that are handed out
    // below.
    std::vector<quint16> lines(size_t(m_o.bills), 1);
    int countBills = 0;
    for (auto& c : isCount) if (m_rnd.chance(0.03)) { c = 1; ++countBills; }
    // At least one money bill has to remain, because the next loop gives extra lines to money
    // bills alone and would otherwise never end.
    if (countBills == m_o.bills) { isCount[0] = 0; --countBills; }
    for (qint64 extra = qint64(m_o.lines) - m_o.bills; extra > 0;) {
        const size_t b = size_t(m_rnd.below(m_o.bills));
        if (isCount[b]) continue;
        ++lines[b];
        --extra;
    }

    // Members are sorted by joining date, so the first real one is the earliest. Starting no later
    // than that day lets every join be met in turn.
    const QDate firstDay = m_members.size() > 1 ? std::min(m_members[1].join, m_firstBillDay) : m_firstBillDay;
    size_t nextJoin = 1;
    int billIndex = 0;
    // Rows are committed every 30 simulated days, which avoids a commit per insert and keeps a
    // single transaction from growing over the whole run.
    const int chunkDays = 30;
    std::unique_ptr<qv::Transaction> tx;
    int dayInChunk = 0;
    std::vector<int> times;
    for (QDate day = firstDay; day < m_o.today; day = day.addDays(1)) {
        if (!tx) tx = std::make_unique<qv::Transaction>(m_db);
        // Half of the days go to the super user, the others are split between the cashiers.
        m_activeOperator = m_rnd.chance(0.5) ? 0 : 1 + m_rnd.below(int(m_operators.size()) - 1);

        // New members of the day: opening value, count cards, the introducer's reward.
        const size_t eligible = nextJoin - 1;  // members who joined before today
        // Works because members are sorted and days advance one at a time: the loop stops at the
        // first member who joins later. Newcomers can appear on bills from the next day, so no
        // bill precedes their registration.
        while (nextJoin < m_members.size() && m_members[nextJoin].join == day) {
            Member& m = m_members[nextJoin];
            const int sec = m_rnd.between(9 * 3600, 21 * 3600);
            // 70 percent open with 100 to 5000 yuan, booked without a bonus.
            if (m_rnd.chance(0.7)) deposit(m, int(nextJoin), day, sec, 100.0 * m_rnd.between(1, 50), true);
            if (m_rnd.chance(0.15)) buyCountCard(m, day, sec + 60);
            // The introducer's level is not touched here; it follows at that member's next money
            // bill.
            if (m.introducer > 0) m_members[size_t(m.introducer)].points += 50;
            ++nextJoin;
        }
        if (day >= m_firstBillDay) {
            // Runs from 0 to 729, since the loop ends the day before today; this matches the size
            // of perDay.
            const int d = int(m_firstBillDay.daysTo(day));
            times.assign(size_t(perDay[size_t(d)]), 0);
            for (int& t : times) t = m_rnd.between(9 * 3600, 21 * 3600 + 1800);
            // With the times in order, bill numbers rise with the time of day.
            std::sort(times.begin(), times.end());
            for (int t : times) {
                // A count bill needs a real member. When nobody has joined yet it becomes a money
                // bill instead; its single line keeps the total number of lines exact.
                if (isCount[size_t(billIndex)] && eligible > 0) countBill(pickMember(int(eligible), false), day, t);
                else moneyBill(pickMember(int(eligible), true), day, t, lines[size_t(billIndex)]);
                ++billIndex;
            }
        }
        // The pointer is emptied after the commit, so the next day opens a new transaction.
        if (++dayInChunk == chunkDays) {
            tx->commit();
            tx.reset();
            dayInChunk = 0;
        }
    }
    // Commits the last stretch when it is shorter than 30 days.
    if (tx) tx->commit();
}

// Has to run after simulate(), whose final balances, points, levels and remaining uses go into the
// rows.
void Generator::writeMembers()
{
    Inserter ins(m_db, QStringLiteral("会员信息"),
        cols("会员卡号,会员姓名,会员卡等级,会员密码,优惠方式,会员积分,当前状态,卡内余额,累计消费,剩余次数,是否永久,有效日期,自动升级,备注,"
             "性别,出生日期,单位职业,联系电话,固定电话,电子邮件,证件类型,证件号码,联系地址,其它信息,加入日期,介绍人,会员照片,备注信息,会员折扣"));
    Inserter counts(m_db, QStringLiteral("会员计次充值"), cols("会员卡号,服务编号,服务名称,交费金额,可用次数,交费日期"));
    // One hash, reused: a few members carry a password (hashing each one would take minutes).
    m_passwordHash = qv::hashPassword(m_o.password);
    qv::Transaction tx(m_db);
    const Member& w = m_members[0];
    // The walk-in's row is updated rather than inserted, and the loop below starts at index 1 for
    // that reason.
    m_db.exec(QStringLiteral("update [会员信息] set [累计消费]=:ljxf where [会员卡号]='0000'"), {{QStringLiteral("ljxf"), w.accum}});
    for (size_t i = 1; i < m_members.size(); ++i) {
        const Member& m = m_members[i];
        const bool expires = m_rnd.chance(0.3);
        const bool idCard = m_rnd.chance(0.85);
        QString idNumber;
        if (idCard) {
            char buf[24];
            // Puts the member's own birth date into the number, or a fixed date when none is
            // known. The parts 3 + 3 + 8 + 3 + 1 make 18 characters. The last one is drawn at
            // random, not computed from the others.
            const QDate b = m.birth.isValid() ? m.birth : QDate(1980, 1, 1);
            std::snprintf(buf, sizeof buf, "330%03d%04d%02d%02d%03d%c", m_rnd.below(1000), b.year(), b.month(), b.day(), m_rnd.below(1000),
                          "0123456789X"[m_rnd.below(11)]);
            idNumber = QString::fromLatin1(buf);
        } else if (m_rnd.chance(0.3)) {
            idNumber = QString::number(m_rnd.between(10000000, 99999999));
        }
        const Level& lv = levelByName(m.level);
        // Values in a braced list are evaluated from left to right, so the draws happen in column
        // order; inserting one changes all that follow. Value() stores NULL for a missing date,
        // Value("") an empty text.
        ins.insert({m.card, m.name, m.level, m_rnd.chance(0.01) ? Value(m_passwordHash) : Value(""), m.mode, m.points,
                    m_rnd.chance(0.02) ? "不可用" : "可用", m.balance, m.accum, m.usesLeft, expires ? 1 : 0,
                    expires ? Value(qv::dbDate(m.join.addYears(1))) : Value(), m.autoLevel ? 1 : 0,
                    m_rnd.chance(0.05) ? Value(QStringLiteral("老客户")) : Value(""), m.sex,
                    m.birth.isValid() ? Value(qv::dbDate(m.birth)) : Value(), m_rnd.pick(words(kJobs)), m.phone,
                    m_rnd.chance(0.2) ? Value(QStringLiteral("0571-8%1").arg(m_rnd.below(10000000), 7, 10, QLatin1Char('0'))) : Value(""),
                    m_rnd.chance(0.25) ? Value(QStringLiteral("hy%1@example.com").arg(m.card)) : Value(""),
                    idCard ? "身份证" : (idNumber.isEmpty() ? "其它证件" : "学生证"), idNumber, m.address,
                    m_rnd.pick(words(kEmployers)), qv::dbDate(m.join),
                    m.introducer > 0 ? Value(m_members[size_t(m.introducer)].card) : Value(""), "",
                    m_rnd.chance(0.03) ? Value(QStringLiteral("喜欢安静，预约请提前一天电话确认。")) : Value(""), lv.product});
        // Entries with no uses left are written too, with 0 available.
        for (const CountCard& c : m.counts)
            counts.insert({m.card, m_goods[size_t(c.item)].code, m_goods[size_t(c.item)].name, c.paid, c.uses, c.bought});
    }
    tx.commit();
}

// Stores the goods and gifts with the stock left at the end, so it must follow simulate(). Sales
// refer to goods by code and copy the name and price, so their rows do not need these to exist
// first.
void Generator::writeGoods()
{
    qv::Transaction tx(m_db);
    Inserter goods(m_db, QStringLiteral("商品信息"), cols("商品编号,商品名称,预售单价,进货单价,单位,数量,最低折扣,提成比例/金额,所属类别,提成类别"));
    for (const Item& it : m_goods)
        goods.insert({it.code, it.name, it.price, it.cost, it.unit, it.stock, it.minRate, it.pool, it.category, it.poolKind});
    Inserter gifts(m_db, QStringLiteral("兑换商品"), cols("商品编号,商品名称,库存数量,兑换积分"));
    for (const RedeemItem& g : m_redeemItems) gifts.insert({g.code, g.name, g.stock, g.points});
    tx.commit();
}

void Generator::reminders()
{
    qv::Transaction tx(m_db);
    Inserter ev(m_db, QStringLiteral("事件提醒"), cols("会员卡号,会员姓名,提醒状态,提醒方式,提醒格式,提醒时间,提醒内容,联系结果"));
    // Every member has a birthday reminder, written when the member was added (empty format without a birth date).
    for (size_t i = 1; i < m_members.size(); ++i) {
        const Member& m = m_members[i];
        // mmdd() gives an empty text for an invalid date, which is how a missing birth date shows
        // up in the format column.
        ev.insert({m.card, m.name, m_rnd.chance(0.1) ? "2:已联系" : "1:未联系", "5:生日提醒", mmdd(m.birth), "生日前3天", "生日提醒", ""});
    }
    static const char* const weekDays[] = {"一", "二", "三", "四", "五", "六", "七"};
    const std::vector<QString>& contents = words("回访满意度 提醒续卡 新品推荐 护理疗程复诊 预约确认 节日问候 积分兑换提醒 活动通知");
    // About one reminder for every 16 members, never fewer than 10: 100001 entries, walk-in
    // included, give 6250.
    const int others = std::max(10, int(m_members.size() / 16));
    for (int k = 0; k < others; ++k) {
        // Adding 1 keeps the walk-in out of the draw.
        const Member& m = m_members[size_t(1 + m_rnd.below(int(m_members.size()) - 1))];
        const int kind = 1 + m_rnd.below(4);
        QString format, when;
        switch (kind) {
        case 1: {
            const QDate d = m_o.today.addDays(m_rnd.between(-60, 90));
            format = when = qv::showDate(d);
            break;
        }
        case 2:
            // Seven flags, Monday first: Monday and Wednesday give 1010000, with 一三 as the
            // readable text. If no day is drawn the format is all zeros and the text stays empty.
            for (int wd = 0; wd < 7; ++wd) {
                const bool on = m_rnd.chance(0.3);
                format += on ? QLatin1Char('1') : QLatin1Char('0');
                if (on) when += QString::fromUtf8(weekDays[wd]);
            }
            break;
        case 3: {
            const int day = m_rnd.between(1, 31);
            format = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
            when = format + QStringLiteral("号");
            break;
        }
        default: {
            // Day 28 at most, so the date exists in any month: 15 March gives 0315 and 03月15号.
            const int mo = m_rnd.between(1, 12), day = m_rnd.between(1, 28);
            format = QStringLiteral("%1%2").arg(mo, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
            when = QStringLiteral("%1月%2号").arg(mo, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
        }
        }
        // Slot 0 is a filler, because kind starts at 1.
        static const char* const kinds[] = {"", "1:一次性", "2:每周", "3:每月", "4:每年"};
        ev.insert({m.card, m.name, m_rnd.chance(0.3) ? "2:已联系" : "1:未联系", kinds[kind], format, when, m_rnd.pick(contents),
                   m_rnd.chance(0.3) ? Value(QStringLiteral("已电话联系")) : Value("")});
    }

    Inserter due(m_db, QStringLiteral("到期提醒"), cols("会员卡号,事件名称,到期时间,备注"));
    const std::vector<QString>& events = words("会员卡到期 疗程到期 续费提醒 回访客户 产品到货");
    const int dues = std::max(10, int(m_members.size() / 10));
    // Entry 0 and every 200th after it are set to today, so at least one is due today: 10000
    // entries give 50, besides those that happen to be drawn for that day.
    for (int k = 0; k < dues; ++k) {
        const Member& m = m_members[size_t(1 + m_rnd.below(int(m_members.size()) - 1))];
        // A few fall on today, so the daily reminders have something to show.
        const QDate d = k % 200 == 0 ? m_o.today : m_o.today.addDays(m_rnd.between(-90, 180));
        due.insert({m.card, m_rnd.pick(events), qv::dbDate(d), m_rnd.chance(0.3) ? Value(QStringLiteral("请提前电话通知")) : Value("")});
    }
    tx.commit();
}

// The order of the steps is fixed by what they need: members draw from the modes, the simulation
// from goods, employees and members, and the member and goods rows from its results. Changing the
// order also changes the random sequence and with it the contents of the file.
void Generator::run()
{
    {
        qv::Transaction tx(m_db);
        settings();
        levelsAndModes();
        operatorsAndEmployees();
        goodsTables();
        // Dated one day before the first possible bill. At this point the stock still has its
        // opening value; the simulation changes it in place.
        for (const int i : m_productItems)
            m_stock->insert({qv::dbDate(m_o.today.addDays(-731)), m_goods[size_t(i)].code, m_goods[size_t(i)].stock, m_operators[0], "期初库存"});
        // Committed before simulate() starts transactions of its own.
        tx.commit();
    }
    planMembers();
    simulate();
    writeMembers();
    writeGoods();
    reminders();
}

} // namespace

// Exit codes: 0 when the file is complete, 1 for a database error, 2 for wrong arguments or an
// existing file without --force.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parseArgs(app.arguments(), &o)) {
        err << "用法: quorvia_generate <数据库文件> [--key 密码] [--password 初始操作密码] [--members N] [--bills N]"
               " [--lines N] [--goods N] [--seed N] [--today yyyy-MM-dd] [--layer] [--force]\n";
        return 2;
    }
    // Without --today the dates depend on the day of the run, so the seed alone does not reproduce
    // a file on another day.
    if (!o.today.isValid()) o.today = qv::today();
    if (QFileInfo::exists(o.path)) {
        if (!o.force) {
            err << "文件已存在（用 --force 覆盖）: " << o.path << '\n';
            return 2;
        }
        QFile::remove(o.path);
        // A leftover rollback journal belongs to the old file; SQLite could take it for the new
        // file's own and try to roll it back into it.
        QFile::remove(o.path + QStringLiteral("-journal"));
    }

    QElapsedTimer timer;
    timer.start();
    try {
        qv::Database db;
        db.open(o.path, o.key, true);
        // A negative cache_size is counted in KiB, so this is 128 MiB.
        db.execScript(QStringLiteral("pragma cache_size=-131072;"));
        // Must come before the generator, which updates fixed rows and inserts into tables that it
        // does not create.
        qv::createSchema(db, o.password);
        Generator g(o, db);
        g.run();
        out << "文件: " << o.path << "  (" << (g_useLayer ? "qv::Database::exec" : "复用的预编译语句") << ")\n";
        for (const QString& t : qv::schemaTables()) {
            const qint64 n = db.scalar(QStringLiteral("select count(*) from [%1]").arg(t)).toLongLong();
            // Tables without rows are left out of the summary.
            if (n) out << QStringLiteral("  %1").arg(t, -10) << ' ' << n << '\n';
        }
        db.close();
    } catch (const qv::DbError& e) {
        err << "数据库错误: " << e.text() << '\n';
        return 1;
    }
    // The size is read after the database has been closed.
    out << "用时 " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " 秒, 文件大小 "
        << QString::number(QFileInfo(o.path).size() / 1048576.0, 'f', 1) << " MB\n";
    return 0;
}
