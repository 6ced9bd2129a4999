/*
 * Registers, modifies and deletes members and applies the count items they pay for. addMember and
 * modifyMember open a transaction, let checkEntry turn the typed texts into a CheckedMember, and
 * build their SQL from commonParams plus a few parameters of their own; a refusal returns before
 * the first write. Registration then hands the rows of the work table 临时计次充值 to applyCountItems,
 * adds the birthday reminder and rewards the introducer. It reads the work table without emptying
 * it, which is what clearWorkCountItems is for. The writes count only once the commit at the end
 * of each function is reached.
 */
#include "members/member_records.h"

#include "app/session.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/password.h"
#include "data/values.h"
#include "members/levels.h"
#include "reminders/reminder_settings.h"

namespace qv {

namespace {
// The bytes must be UTF-8, as the Chinese literals of this code are expected to be.
QString s(const char* text) { return QString::fromUtf8(text); }
// Text columns keep an empty text, never a null, so later comparisons with '' hold.
QVariant txt(const QString& v) { return v.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(v); }

// The member's values after the checks, ready to be written.
struct CheckedMember {
    // The defaults are what an empty field means: 0 points, discount 1, no deposit. The deposit
    // also keeps its 0 when a member is modified. An empty date stays a null QVariant and is
    // written as null; birthDate repeats birth as a QDate for the reminder and is invalid when
    // there is none.
    QString card, name, level, password, mode;
    int points = 0;
    double discount = 1;
    double deposit = 0;
    QVariant expiry, birth, joined;
    QDate birthDate;
};

// A typed date: empty is no date; anything else must be a real date.
bool readDate(const QString& text, QVariant* out, QDate* date = nullptr)
{
    const QString t = trimmed(text);
    // An empty field succeeds and leaves *date as the caller had it, here an invalid QDate. A text
    // that is no date returns false and leaves both outputs untouched.
    if (t.isEmpty()) { *out = QVariant(); return true; }
    const auto d = parseDate(t);
    if (!d) return false;
    *out = *d;
    if (date) *date = *d;
    return true;
}

// The checks both modes share, in the window's order, then the conversions of numbers and dates.
Check checkEntry(Database& db, const MemberEntry& e, bool adding, CheckedMember* m)
{
    // The texts are trimmed into m first, so that the checks and the later writes see the same
    // values. The first failed check ends the function and names its field; m is then only partly
    // filled and must not be used.
    m->card = trimmed(e.card);
    m->name = trimmed(e.name);
    m->level = trimmed(e.level);
    m->mode = trimmed(e.mode);
    m->password = trimmed(e.password);
    if (m->card.isEmpty()) return refuseError(s("会员卡号不能为空！"), memberField::card);
    if (m->name.isEmpty()) return refuseError(s("会员姓名不能为空！"), memberField::name);
    // Two empty passwords pass: addMember then stores an empty password, and modifyMember keeps
    // the present one.
    if (m->password != trimmed(e.confirm)) return refuseNotice(s("两次输入的会员密码不相同，请重新输入！"), memberField::password);
    if (m->level.isEmpty()) return refuseError(s("会员卡等级不能为空！"), memberField::level);
    if (m->mode.isEmpty()) return refuseError(s("优惠方式不能为空！"), memberField::mode);
    // Only for a new member; when modifying, the count would find the member's own row and refuse
    // every save.
    if (adding && db.scalar(QStringLiteral("select count(*) from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), m->card}}).toInt() > 0)
        return refuseError(s("重复的会员卡号！"), memberField::card);

    const auto points = readCount(e.points, s("会员积分"));
    if (!points.ok()) return refuseError(points.refusal, memberField::points);
    m->points = points.value;
    const QString discount = trimmed(e.discount);
    if (!discount.isEmpty()) {
        const auto v = parseNumber(discount);
        // A text that cannot be read counts as 1 and is not refused, since the user could not
        // correct it: "0.85" gives 0.85, an unreadable text gives 1.
        m->discount = v ? *v : 1;  // read-only box filled from the level
    }
    // The deposit text is ignored when modifying, because the balance is not written there.
    // Rounding happens before addMember tests for zero, so an amount that rounds to nothing leaves
    // no recharge row.
    if (adding) {
        const auto deposit = readAmount(e.deposit, s("储值金额"));
        if (!deposit.ok()) return refuseError(deposit.refusal, memberField::deposit);
        m->deposit = roundCent(deposit.value);
    }
    // The expiry text must be a date or empty even when hasExpiry is off, because the column is
    // written in both cases.
    if (!readDate(e.expiry, &m->expiry)) return refuseError(notADate(s("有效日期")), memberField::expiry);
    if (!readDate(e.birth, &m->birth, &m->birthDate)) return refuseError(notADate(s("出生日期")), memberField::birth);
    if (!readDate(e.joined, &m->joined)) return refuseError(notADate(s("加入日期")), memberField::joined);
    return std::nullopt;
}

QString occupationOf(const MemberEntry& e)
{
    // Unlike the other text columns, an empty occupation is stored as 未填 and not as an empty text.
    const QString t = trimmed(e.occupation);
    return t.isEmpty() ? kNotFilled : t;
}

// The columns both modes write, named as in the update and insert statements.
Params commonParams(const MemberEntry& e, const CheckedMember& m)
{
    // The names must match the placeholders of both statements. modifyMember may leave :hyjf out
    // of its SQL while the value stays in this list, so exec has to accept a parameter the
    // statement does not use.
    return {{QStringLiteral("hyxm"), m.name},
            {QStringLiteral("hykjb"), m.level},
            {QStringLiteral("yhfs"), m.mode},
            {QStringLiteral("hyjf"), m.points},
            {QStringLiteral("dqzt"), e.usable ? s("可用") : s("不可用")},
            {QStringLiteral("sfyj"), e.hasExpiry},
            {QStringLiteral("yxrq"), m.expiry},
            {QStringLiteral("zdsj"), e.autoUpgrade},
            {QStringLiteral("bz"), txt(trimmed(e.remark))},
            {QStringLiteral("xb"), txt(trimmed(e.sex))},
            {QStringLiteral("csrq"), m.birth},
            {QStringLiteral("dwzy"), occupationOf(e)},
            {QStringLiteral("lxdh"), txt(trimmed(e.mobile))},
            {QStringLiteral("gddh"), txt(trimmed(e.phone))},
            {QStringLiteral("dzyj"), txt(trimmed(e.email))},
            {QStringLiteral("zjlx"), txt(trimmed(e.idKind))},
            {QStringLiteral("zjhm"), txt(trimmed(e.idNumber))},
            {QStringLiteral("lxdz"), txt(trimmed(e.address))},
            {QStringLiteral("qtxx"), txt(trimmed(e.other))},
            {QStringLiteral("jrrq"), m.joined},
            {QStringLiteral("jsr"), txt(trimmed(e.introducer))},
            {QStringLiteral("hyzp"), txt(trimmed(e.photo))},
            {QStringLiteral("hyzk"), m.discount}};
}
} // namespace

// For 7 March 1990 this gives "0307". The year is dropped, so the text fits every year.
QString birthdayFormat(const QDate& birth) { return birth.isValid() ? birth.toString(QStringLiteral("MMdd")) : QString(); }

QVector<CountItem> workCountItems(Database& db)
{
    QVector<QVector<QVariant>> rows;
    // Ordering by rowid keeps the items in table order, and applyCountItems writes its log rows in
    // that same order.
    db.query(QStringLiteral("select [服务编号],[服务名称],[交费金额],[可用次数],[交费日期] from [临时计次充值] order by rowid"), {}, nullptr, &rows);
    QVector<CountItem> out;
    for (const auto& r : rows) {
        CountItem c;
        c.serviceCode = r.value(0).toString();
        c.serviceName = r.value(1).toString();
        c.paid = r.value(2).toDouble();
        c.uses = r.value(3).toInt();
        c.paidAt = dateTimeOf(r.value(4));
        out.append(c);
    }
    return out;
}

// Removes every row: the table is emptied as a whole, not for one member.
void clearWorkCountItems(Database& db) { db.exec(QStringLiteral("delete from [临时计次充值]")); }

// With previousTotal 5 and two items of one service, 10 and 3 uses, the first creates the member's
// item with 10, the second finds it and makes it 13, and the total becomes 18. Two log rows are
// written. previousTotal is taken from the caller and not read again, so it must be the member's
// current 剩余次数.
int applyCountItems(Database& db, const QString& card, const QString& name, const QString& level, int previousTotal,
                    const QVector<CountItem>& items)
{
    // addMember calls this inside its own transaction, so Transaction has to allow nesting; called
    // alone, this one keeps log, items and total together.
    Transaction tx(db);
    int sum = 0;
    for (const CountItem& c : items) {
        // The log gets a row for each item even when the service is already there, so separate
        // payments stay visible after their uses have been added up. An invalid paidAt is stored
        // as null.
        db.exec(QStringLiteral("insert into [会员充值] ([会员卡号],[会员姓名],[会员卡等级],[交费日期],[交费金额],[优惠金额],[操作员],[备注]) "
                               "values(:hykh,:hyxm,:hyjb,:jfrq,:jfje,:yhje,:czy,:bz)"),
                {{QStringLiteral("hykh"), card},
                 {QStringLiteral("hyxm"), name},
                 {QStringLiteral("hyjb"), level},
                 {QStringLiteral("jfrq"), c.paidAt.isValid() ? QVariant(c.paidAt) : QVariant()},
                 {QStringLiteral("jfje"), c.paid},
                 {QStringLiteral("yhje"), 0.0},
                 {QStringLiteral("czy"), currentOperator()},
                 {QStringLiteral("bz"), s("计次交费，项目：") + c.serviceName + s("，次数：") + QString::number(c.uses)}});
        // Card and service code together identify a member's item. The lookup runs anew for each
        // item, so it also sees a row inserted earlier in this loop.
        const Params key{{QStringLiteral("hykh"), card}, {QStringLiteral("fwbh"), c.serviceCode}};
        QVector<QVector<QVariant>> rows;
        db.query(QStringLiteral("select [可用次数] from [会员计次充值] where [会员卡号]=:hykh and [服务编号]=:fwbh"), key, nullptr, &rows);
        if (!rows.isEmpty()) {
            // Only the uses change on an existing item; its name, amount and date remain those of
            // the first payment, and the new payment is found in 会员充值.
            Params p = key;
            p.prepend({QStringLiteral("kycs"), rows.first().value(0).toInt() + c.uses});
            db.exec(QStringLiteral("update [会员计次充值] set [可用次数]=:kycs where [会员卡号]=:hykh and [服务编号]=:fwbh"), p);
        } else {
            db.exec(QStringLiteral("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) "
                                   "values(:hykh,:fwbh,:fwmc,:jfje,:kycs,:jfrq)"),
                    {{QStringLiteral("hykh"), card},
                     {QStringLiteral("fwbh"), c.serviceCode},
                     {QStringLiteral("fwmc"), c.serviceName},
                     {QStringLiteral("jfje"), c.paid},
                     {QStringLiteral("kycs"), c.uses},
                     {QStringLiteral("jfrq"), c.paidAt.isValid() ? QVariant(c.paidAt) : QVariant()}});
        }
        sum += c.uses;
    }
    const int total = previousTotal + sum;
    // Runs even without items and then writes previousTotal back unchanged. The member row must
    // already exist, or the update changes nothing.
    db.exec(QStringLiteral("update [会员信息] set [剩余次数]=:sycs where [会员卡号]=:hykh"),
            {{QStringLiteral("sycs"), total}, {QStringLiteral("hykh"), card}});
    tx.commit();
    return total;
}

Check addMember(Database& db, const MemberEntry& e)
{
    // Checked in the transaction: another till may take the card number or remove the level or
    // introducer between the check and the write.
    Transaction tx(db);
    CheckedMember m;
    if (auto refusal = checkEntry(db, e, true, &m)) return refusal;

    Params p = commonParams(e, m);
    // An empty password is stored as an empty text, not as the hash of one, so a card without a
    // password can be told apart.
    p << QPair<QString, QVariant>{QStringLiteral("hykh"), m.card}
      << QPair<QString, QVariant>{QStringLiteral("hymm"), m.password.isEmpty() ? QStringLiteral("") : hashPassword(m.password)}
      << QPair<QString, QVariant>{QStringLiteral("knye"), m.deposit};
    // The member row comes first, because applyCountItems later updates 剩余次数 on it. That column
    // and 累计消费 start at 0 here.
    db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
                           "[累计消费],[剩余次数],[是否永久],[有效日期],[自动升级],[备注],[性别],[出生日期],[单位职业],[联系电话],[固定电话],"
                           "[电子邮件],[证件类型],[证件号码],[联系地址],[其它信息],[加入日期],[介绍人],[会员照片],[备注信息],[会员折扣]) "
                           "values(:hykh,:hyxm,:hykjb,:hymm,:yhfs,:hyjf,:dqzt,:knye,0,0,:sfyj,:yxrq,:zdsj,:bz,:xb,:csrq,:dwzy,:lxdh,:gddh,"
                           ":dzyj,:zjlx,:zjhm,:lxdz,:qtxx,:jrrq,:jsr,:hyzp,'',:hyzk)"),
            p);

    // The opening stored value is logged as paid, without a bonus from the discount mode.
    if (m.deposit != 0) {
        // Written in the same transaction as the balance it explains, so neither can be saved
        // without the other. A deposit of 0 gets no row.
        db.exec(QStringLiteral("insert into [会员充值] ([会员卡号],[会员姓名],[会员卡等级],[交费日期],[交费金额],[优惠金额],[操作员],[备注]) "
                               "values(:hykh,:hyxm,:hyjb,:jfrq,:jfje,:yhje,:czy,:bz)"),
                {{QStringLiteral("hykh"), m.card},
                 {QStringLiteral("hyxm"), m.name},
                 {QStringLiteral("hyjb"), m.level},
                 {QStringLiteral("jfrq"), now()},
                 {QStringLiteral("jfje"), m.deposit},
                 {QStringLiteral("yhje"), 0.0},
                 {QStringLiteral("czy"), currentOperator()},
                 {QStringLiteral("bz"), txt(QString())}});
    }

    // The previous total is 0 because the row inserted above says so. With an empty work table
    // this only writes that 0 again.
    applyCountItems(db, m.card, m.name, m.level, 0, workCountItems(db));

    const int daysAhead = db.scalar(QStringLiteral("select [生日提醒天数] from [提醒项目]")).toInt();
    // The reminder is added even without a birth date, with an empty 提醒格式, because modifyMember
    // only updates this row and would have nothing to fill in when the date is supplied later.
    db.exec(QStringLiteral("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) "
                           "values(:hykh,:hyxm,:txzt,:txfs,:txgs,:txsj,:txnr,:lxjg)"),
            {{QStringLiteral("hykh"), m.card},
             {QStringLiteral("hyxm"), m.name},
             {QStringLiteral("txzt"), s("1:未联系")},
             {QStringLiteral("txfs"), kBirthdayMethod},
             {QStringLiteral("txgs"), txt(birthdayFormat(m.birthDate))},
             {QStringLiteral("txsj"), birthdayWording(daysAhead)},
             {QStringLiteral("txnr"), s("生日提醒")},
             {QStringLiteral("lxjg"), txt(QString())}});

    const QString introducer = trimmed(e.introducer);
    if (!introducer.isEmpty()) {
        QVector<QVector<QVariant>> settings;
        db.query(QStringLiteral("select [推荐奖励],[推荐分数] from [积分设置]"), {}, nullptr, &settings);
        // No reward without a settings row or with 推荐奖励 switched off; the member is registered all
        // the same.
        if (!settings.isEmpty() && settings.first().value(0).toBool()) {
            const int reward = settings.first().value(1).toInt();
            QVector<QVector<QVariant>> intro;
            db.query(QStringLiteral("select [会员积分],[自动升级] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), introducer}},
                     nullptr, &intro);
            // An introducer with 120 points and a reward of 50 gets 170. A card that is not found
            // counts as 0, but then the update below matches no row and the level rule is skipped,
            // so no points are created.
            const int points = (intro.isEmpty() ? 0 : intro.first().value(0).toInt()) + reward;
            db.exec(QStringLiteral("update [会员信息] set [会员积分]=:hyjf where [会员卡号]=:hykh"),
                    {{QStringLiteral("hyjf"), points}, {QStringLiteral("hykh"), introducer}});
            // Runs after the new points are stored and receives that same total, and only for an
            // introducer whose own 自动升级 is on.
            if (!intro.isEmpty() && intro.first().value(1).toBool())
                applyAutomaticLevel(db, introducer, points, LevelRuleForm::AfterConsumption);
        }
    }
    tx.commit();
    return std::nullopt;
}

Check modifyMember(Database& db, const MemberEntry& e)
{
    // Checked in the transaction: another till may take the card number or remove the level or
    // introducer between the check and the write.
    Transaction tx(db);
    CheckedMember m;
    if (auto refusal = checkEntry(db, e, false, &m)) return refusal;

    Params p = commonParams(e, m);
    // The card number only selects the row in the where clause; it is not among the columns that
    // are set.
    p << QPair<QString, QVariant>{QStringLiteral("hykh"), m.card};
    QString pointsSet = QStringLiteral("[会员积分]=:hyjf,");
    // Opened at 100 points and typed as 120, the save adds 20: if another till has raised the
    // stored value to 130 meanwhile, the result is 150 and not 120. Untouched points add 0. The
    // difference is taken in 64 bits so that it cannot overflow. Without shownPoints the typed
    // value replaces the stored one.
    if (e.shownPoints) {
        pointsSet = QStringLiteral("[会员积分]=[会员积分]+:hyjfd,");
        p << QPair<QString, QVariant>{QStringLiteral("hyjfd"), qint64(m.points) - *e.shownPoints};
    }
    // An empty field leaves the column out of the statement, so the stored password stays.
    QString passwordSet;
    if (!m.password.isEmpty()) {
        passwordSet = QStringLiteral("[会员密码]=:hymm,");
        p << QPair<QString, QVariant>{QStringLiteral("hymm"), hashPassword(m.password)};
    }
    // The optional pieces end with their own comma, so the statement stays valid with or without
    // them. Balance, 累计消费 and 剩余次数 are left out on purpose: writing them from the window could
    // undo what was booked meanwhile.
    db.exec(QStringLiteral("update [会员信息] set [会员姓名]=:hyxm,[会员卡等级]=:hykjb,") + passwordSet +
                QStringLiteral("[优惠方式]=:yhfs,") + pointsSet + QStringLiteral("[当前状态]=:dqzt,[是否永久]=:sfyj,[有效日期]=:yxrq,[自动升级]=:zdsj,"
                               "[备注]=:bz,[性别]=:xb,[出生日期]=:csrq,[单位职业]=:dwzy,[联系电话]=:lxdh,[固定电话]=:gddh,[电子邮件]=:dzyj,"
                               "[证件类型]=:zjlx,[证件号码]=:zjhm,[联系地址]=:lxdz,[其它信息]=:qtxx,[加入日期]=:jrrq,[介绍人]=:jsr,"
                               "[会员照片]=:hyzp,[会员折扣]=:hyzk where [会员卡号]=:hykh"),
            p);
    // Only the birthday reminder is touched, chosen by 提醒方式; the member's other reminders stay.
    // Removing the birth date empties its 提醒格式.
    db.exec(QStringLiteral("update [事件提醒] set [提醒格式]=:txgs where [会员卡号]=:hykh and [提醒方式]=:txfs"),
            {{QStringLiteral("txgs"), txt(birthdayFormat(m.birthDate))}, {QStringLiteral("hykh"), m.card}, {QStringLiteral("txfs"), kBirthdayMethod}});
    tx.commit();
    return std::nullopt;
}

// modifyMember does not repeat this test, so it has to be asked before the member is changed. The
// card is compared exactly, without trimming.
Check refuseMemberModify(const QString& card)
{
    if (card == kWalkInCard) return refuseNotice(s("0000会员为默认会员，不能修改！"));
    return std::nullopt;
}

// Lets the caller show the reason before asking for confirmation; deleteMember makes the same test
// again but gives no message.
Check refuseMemberDelete(const QString& card)
{
    if (card == kWalkInCard) return refuseNotice(s("0000会员为默认会员，不能删除！"));
    return std::nullopt;
}

const QStringList& memberKeyedTables()
{
    // Built on the first call and shared afterwards. The names go straight into SQL, so each must
    // be a real table with a 会员卡号 column; a table added here is cleared by deleteMember too.
    static const QStringList tables{s("到期提醒"), s("兑换商品记录"), s("会员充值"), s("会员计次充值"),
                                    s("会员消费"), s("事件提醒"), s("消费商品"), s("员工提成")};
    return tables;
}

void deleteMember(Database& db, const QString& card)
{
    // Returns quietly for the walk-in card, so a caller that needs to tell the user must ask
    // refuseMemberDelete first.
    if (card == kWalkInCard) return;
    Transaction tx(db);
    const Params key{{QStringLiteral("hykh"), card}};
    // A table name cannot be a bound parameter, so it is put into the text from the fixed list,
    // while the card number is bound. A table without rows for this card is no error.
    for (const QString& t : memberKeyedTables()) db.exec(QStringLiteral("delete from [%1] where [会员卡号]=:hykh").arg(t), key);
    // The member row goes last, after the rows that refer to its card number.
    db.exec(QStringLiteral("delete from [会员信息] where [会员卡号]=:hykh"), key);
    tx.commit();
}

} // namespace qv
