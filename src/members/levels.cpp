/*
 * Reads, checks and writes card levels and discount modes, and works out the checkout rates, bonus
 * credit and automatic level changes that follow from them. A save takes the texts as typed, trims
 * and parses them, and returns the first Refusal with its field key; an empty Check means the row
 * was written and committed. The refuse functions go by name and are not called by the save and
 * delete functions here, so a caller asks them first. For the automatic rule, loadLevels supplies
 * the ordered list, pickLevel chooses from it and applyAutomaticLevel stores the choice on the
 * member.
 */
#include "members/levels.h"

#include "data/db.h"
#include "data/values.h"

#include <QStringList>
#include <variant>

namespace qv {

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
}

// Fields are filled by position, so the select list and the indexes below must change together. A
// null bound reads as 0.
QVector<Level> loadLevels(Database& db)
{
    QStringList cols;
    QVector<QVector<QVariant>> rows;
    // The order decides the automatic level: pickLevel takes the first match, so where ranges
    // overlap the lower 编号 wins.
    db.query(QStringLiteral("select [编号],[会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）] from [储值卡等级] order by [编号]"),
             {}, &cols, &rows);
    QVector<Level> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        Level l;
        l.id = r.value(0).toInt();
        l.code = r.value(1).toString();
        l.name = r.value(2).toString();
        l.serviceRate = r.value(3).toDouble();
        l.productRate = r.value(4).toDouble();
        l.low = r.value(5).toInt();
        l.high = r.value(6).toInt();
        out.append(l);
    }
    return out;
}

// Every check comes before the transaction, so a refused entry never reaches the database. Only
// one refusal is reported at a time, in field order.
Check saveLevel(Database& db, const LevelEntry& e, std::optional<int> id)
{
    const QString code = trimmed(e.code);
    const QString name = trimmed(e.name);
    if (code.isEmpty()) return refuseError(s("会员卡编号不能为空！"), levelField::code);
    if (name.isEmpty()) return refuseError(s("会员卡等级不能为空！"), levelField::name);

    // Gives either the parsed rate or the refusal to return. Blank and zero share one message,
    // while text that readAmount rejects keeps the message from there; each carries the key of the
    // field being checked.
    auto rate = [](const QString& text, const QString& field) -> std::variant<double, Refusal> {
        const QString t = trimmed(text);
        if (t.isEmpty()) return refuseError(s("折扣率不能为空或零！"), field);
        const auto v = readAmount(t, s("折扣率"));
        if (!v.ok()) return refuseError(v.refusal, field);
        if (v.value == 0) return refuseError(s("折扣率不能为空或零！"), field);
        return v.value;
    };
    const auto service = rate(e.serviceRate, levelField::serviceRate);
    // These early returns guarantee that both variants hold a double by the time std::get<double>
    // is used below, which would throw otherwise.
    if (auto* r = std::get_if<Refusal>(&service)) return *r;
    const auto product = rate(e.productRate, levelField::productRate);
    if (auto* r = std::get_if<Refusal>(&product)) return *r;

    const auto low = readCount(e.low, s("积分区间"));
    if (!low.ok()) return refuseError(low.refusal, levelField::low);
    const auto high = readCount(e.high, s("积分区间"));
    if (!high.ok()) return refuseError(high.refusal, levelField::high);
    // Equal bounds are accepted and cover a single value: 100 to 100 matches only 100, while 100
    // to 99 is refused.
    if (high.value < low.value) return refuseNotice(s("积分下区间值不能小于上区间值！"), levelField::high);

    // The names follow the column captions: jfqjs is the lower bound in （上）, jfqjx the upper bound
    // in （下）. Swapping them would leave pickLevel with ranges that match nothing unless both
    // bounds are equal.
    Params p{{QStringLiteral("hykbh"), code},
             {QStringLiteral("hykjb"), name},
             {QStringLiteral("fwzk"), std::get<double>(service)},
             {QStringLiteral("cpzk"), std::get<double>(product)},
             {QStringLiteral("jfqjs"), low.value},
             {QStringLiteral("jfqjx"), high.value}};
    Transaction tx(db);
    if (id) {
        // Bound only for the update, since the insert has no :bh placeholder.
        p.append({QStringLiteral("bh"), *id});
        db.exec(QStringLiteral("update [储值卡等级] set [会员卡编号]=:hykbh,[会员卡等级]=:hykjb,[服务折扣]=:fwzk,[产品折扣]=:cpzk,"
                               "[积分区间（上）]=:jfqjs,[积分区间（下）]=:jfqjx where [编号]=:bh"),
                p);
    } else {
        db.exec(QStringLiteral("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                               "values(:hykbh,:hykjb,:fwzk,:cpzk,:jfqjs,:jfqjx)"),
                p);
    }
    tx.commit();
    return std::nullopt;
}

// Compares the stored name exactly. Pass the name the level has now, not the newly typed one, or
// renaming the built-in level would get past the check.
Check refuseLevelModify(const QString& levelName)
{
    if (levelName == kWalkInLevel) return refuseNotice(s("该级别是系统默认方式，不能修改！"));
    return std::nullopt;
}

Check refuseLevelDelete(const QString& levelName)
{
    if (levelName == kWalkInLevel || levelName == kDefaultLevel) return refuseNotice(s("该级别是系统默认方式，不能删除！"));
    return std::nullopt;
}

// Deletes by id without looking at the name, so refuseLevelDelete has to be asked beforehand.
void deleteLevel(Database& db, int id)
{
    Transaction tx(db);
    db.exec(QStringLiteral("delete from [储值卡等级] where [编号]=:bh"), {{QStringLiteral("bh"), id}});
    tx.commit();
}

// The rates start at 1, meaning full price, and are replaced together from the first row found.
Rates levelRates(Database& db, const QString& levelName)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [服务折扣],[产品折扣] from [储值卡等级] where [会员卡等级]=:hykjb"), {{QStringLiteral("hykjb"), levelName}},
             nullptr, &rows);
    Rates r;
    if (!rows.isEmpty()) {
        r.service = rows.first().value(0).toDouble();
        r.product = rows.first().value(1).toDouble();
    }
    return r;
}

// A larger rate means a higher price, so the item's minimum acts as a floor. With a service rate
// of 0.8, a minimum of 0.9 gives 0.9 and a minimum of 0.5 gives 0.8.
double lineRate(const Rates& rates, const QString& category, double minimumRate)
{
    // Only the exact service category takes the service rate; an empty or unknown category counts
    // as product.
    const double rate = category == kServiceCategory ? rates.service : rates.product;
    return minimumRate > rate ? minimumRate : rate;
}

// Queries the level on each call. For several lines of one sale, read the rates once and use the
// other overload.
double lineRate(Database& db, const QString& levelName, const QString& category, double minimumRate)
{
    return lineRate(levelRates(db, levelName), category, minimumRate);
}

// Both bounds are inclusive. With levels A 0–100 and B 100–500 in that order, n = 100 picks A;
// after a recharge by a member already at A, it picks B.
std::optional<QString> pickLevel(const QVector<Level>& levels, int n, const QString& currentLevel, LevelRuleForm form)
{
    for (const Level& l : levels) {
        if (l.low > n || n > l.high) continue;
        // Passing over the current level continues the search instead of ending it, so a later
        // overlapping level can still be chosen. If there is none, the result is empty and nothing
        // is written.
        if (form == LevelRuleForm::AfterRecharge && l.name == currentLevel) continue;
        return l.name;
    }
    return std::nullopt;
}

// The rule uses n as given and does not read the member's points, so the caller must pass the
// value it has just stored.
std::optional<QString> applyAutomaticLevel(Database& db, const QString& card, int n, LevelRuleForm form)
{
    if (card == kWalkInCard) return std::nullopt;
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [自动升级],[会员卡等级] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}}, nullptr,
             &rows);
    // An unknown card and a member with 自动升级 off end the same way, without a change.
    if (rows.isEmpty() || !rows.first().value(0).toBool()) return std::nullopt;
    const auto level = pickLevel(loadLevels(db), n, rows.first().value(1).toString(), form);
    if (!level) return std::nullopt;
    Transaction tx(db);
    db.exec(QStringLiteral("update [会员信息] set [会员卡等级]=:hydj where [会员卡号]=:hykh"),
            {{QStringLiteral("hydj"), *level}, {QStringLiteral("hykh"), card}});
    tx.commit();
    // With AfterConsumption this can be the level the member already had, so a returned name does
    // not prove a change.
    return level;
}

// ---- Discount modes ----

std::optional<DiscountMode> findMode(Database& db, const QString& name)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号] from [优惠方式] where [优惠名称]=:yhmc"),
             {{QStringLiteral("yhmc"), name}}, nullptr, &rows);
    if (rows.isEmpty()) return std::nullopt;
    const auto& r = rows.first();
    DiscountMode m;
    // Two columns look alike: 编号 is the mode's own code, while 优惠编号 further down holds the kind
    // number.
    m.code = r.value(0).toString();
    m.name = r.value(1).toString();
    m.kindText = r.value(2).toString();
    m.factor = r.value(3).toDouble();
    m.step = r.value(4).toDouble();
    m.cash = r.value(5).toDouble();
    m.description = r.value(6).toString();
    m.kind = r.value(7).toInt();
    return m;
}

QStringList modeNames(Database& db)
{
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [优惠名称] from [优惠方式]"), {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) out << r.value(0).toString();
    return out;
}

// Any kind other than ConsumptionToCash reads as a deposit bonus, the same fallback saveMode uses,
// so the stored text and number agree.
QString modeKindText(int kind) { return kind == ConsumptionToCash ? s("消费金额转现金") : s("存款优惠"); }

// The factor is joined in as text to keep the typed digits: "1.10" gives 实际款=所付存款*1.10. Only the
// arguments of the given kind are used.
QString modeDescription(int kind, const QString& factorAsTyped, double step, double cash)
{
    if (kind == ConsumptionToCash)
        return s("累计消费") + shortNumber(step) + s("元，转换现金") + shortNumber(cash) + s("元");
    return s("实际款=所付存款*") + factorAsTyped;
}

Check saveMode(Database& db, const ModeEntry& e, bool modify)
{
    const QString code = trimmed(e.code);
    const QString name = trimmed(e.name);
    if (code.isEmpty()) return refuseError(s("优惠编号不能为空！"), modeField::code);
    if (name.isEmpty()) return refuseError(s("优惠名称不能为空！"), modeField::name);
    // Checked and saved in one transaction: two tills cannot add the same code or name.
    Transaction tx(db);
    // These checks are for new modes only. A modified mode's code is already in the table and
    // would be counted as its own duplicate. A refusal from here on leaves the transaction without
    // a commit.
    if (!modify) {
        if (db.scalar(QStringLiteral("select count(*) from [优惠方式] where [编号]=:bh"), {{QStringLiteral("bh"), code}}).toInt() > 0)
            return refuseError(s("重复的优惠编号！"), modeField::code);
        if (db.scalar(QStringLiteral("select count(*) from [优惠方式] where [优惠名称]=:yhmc"), {{QStringLiteral("yhmc"), name}}).toInt() > 0)
            return refuseError(s("重复的优惠名称！"), modeField::name);
    }
    const int kind = e.kind == ConsumptionToCash ? ConsumptionToCash : DepositBonus;
    double factor = 0, step = 0, cash = 0;
    QString factorText = trimmed(e.factor);
    // Only the numbers of the chosen kind are read and checked. Those of the other kind stay 0 and
    // are stored so, even if something was typed in their boxes.
    if (kind == ConsumptionToCash) {
        const auto st = readAmount(e.step, s("累计消费"));
        if (!st.ok()) return refuseError(st.refusal, modeField::step);
        if (st.value == 0) return refuseError(s("数据不能为零！"), modeField::step);
        const auto ca = readAmount(e.cash, s("转换现金"));
        if (!ca.ok()) return refuseError(ca.refusal, modeField::cash);
        if (ca.value == 0) return refuseError(s("数据不能为零！"), modeField::cash);
        step = st.value;
        cash = ca.value;
    } else {
        // A blank factor counts as 0 and is accepted, unlike the step and the cash amount, which
        // must not be zero.
        if (factorText.isEmpty()) factorText = QStringLiteral("0");
        const auto f = readAmount(factorText, s("优惠量"));
        if (!f.ok()) return refuseError(f.refusal, modeField::factor);
        factor = f.value;
        // The description keeps the factor as typed, but a "-0" is written as the 0 it stands for.
        if (factorText.startsWith(QLatin1Char('-'))) factorText = shortNumber(factor);
    }

    // Both statements use all eight parameters. In the update :bh finds the row, so a mode's code
    // cannot be changed by modifying it.
    const Params p{{QStringLiteral("bh"), code},
                   {QStringLiteral("yhmc"), name},
                   {QStringLiteral("yhzl"), modeKindText(kind)},
                   {QStringLiteral("yhl"), factor},
                   {QStringLiteral("ljxf"), step},
                   {QStringLiteral("zhxj"), cash},
                   {QStringLiteral("yhsm"), modeDescription(kind, factorText, step, cash)},
                   {QStringLiteral("yhbh"), kind}};
    if (modify) {
        db.exec(QStringLiteral("update [优惠方式] set [优惠名称]=:yhmc,[优惠种类]=:yhzl,[优惠量]=:yhl,[累计消费]=:ljxf,[转换现金]=:zhxj,"
                               "[优惠说明]=:yhsm,[优惠编号]=:yhbh where [编号]=:bh"),
                p);
    } else {
        db.exec(QStringLiteral("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                               "values(:bh,:yhmc,:yhzl,:yhl,:ljxf,:zhxj,:yhsm,:yhbh)"),
                p);
    }
    tx.commit();
    return std::nullopt;
}

Check refuseModeModify(const QString& modeName)
{
    if (modeName == kNoDiscountMode) return refuseNotice(s("“不优惠”为系统默认，不能修改！"));
    return std::nullopt;
}

Check refuseModeDelete(const QString& modeName)
{
    if (modeName == kNoDiscountMode) return refuseNotice(s("“不优惠”为系统默认，不能删除！"));
    return std::nullopt;
}

// Deletes by code, whereas refuseModeDelete goes by name; the caller needs both values of the
// chosen mode.
void deleteMode(Database& db, const QString& code)
{
    Transaction tx(db);
    db.exec(QStringLiteral("delete from [优惠方式] where [编号]=:bh"), {{QStringLiteral("bh"), code}});
    tx.commit();
}

// The result is the whole credit, not the extra on top: paying 200 with factor 1.1 credits 220,
// and factor 0 credits nothing.
double depositCredit(double factor, double paid) { return roundCent(paid * factor); }

} // namespace qv
