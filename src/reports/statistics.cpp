#include "reports/statistics.h"

#include "checkout/commissions.h"
#include "data/values.h"

#include <QHash>

namespace qv::stats {

namespace {

// Appends rows to a work table, many rows per insert statement: one statement per row would cost
// more than reading the period. About 64 values a statement: each is bound by name, and longer
// statements bind more slowly than they save.
void insertRows(Database& db, const QString& table, const QStringList& columns, const QVector<QVector<QVariant>>& rows)
{
    const int perStatement = qMax(1, 64 / int(columns.size()));
    QString head = QStringLiteral("insert into [%1] (").arg(table);
    for (int c = 0; c < columns.size(); ++c) head += (c ? QStringLiteral(",[") : QStringLiteral("[")) + columns[c] + QLatin1Char(']');
    head += QStringLiteral(") values ");
    for (int first = 0; first < rows.size(); first += perStatement) {
        const int n = qMin(perStatement, int(rows.size()) - first);
        QString sql = head;
        Params params;
        params.reserve(n * columns.size());
        for (int r = 0; r < n; ++r) {
            sql += r ? QStringLiteral(",(") : QStringLiteral("(");
            for (int c = 0; c < columns.size(); ++c) {
                const QString name = QStringLiteral("v%1_%2").arg(r).arg(c);
                sql += (c ? QStringLiteral(",:") : QStringLiteral(":")) + name;
                params.append({name, rows[first + r].value(c)});
            }
            sql += QLatin1Char(')');
        }
        db.exec(sql, params);
    }
}

} // namespace

Params Period::dateTimeParams(const QString& fromName, const QString& toName) const
{
    return {{fromName, periodStart(from)}, {toName, periodEnd(to)}};
}

Params Period::dateParams(const QString& fromName, const QString& toName) const
{
    return {{fromName, dbDate(from)}, {toName, dbDate(to)}};
}

QStringList columnTexts(Database& db, const QString& sql)
{
    QVector<QVector<QVariant>> rows;
    db.query(sql, {}, nullptr, &rows);
    QStringList out;
    out.reserve(rows.size());
    for (const auto& r : rows) out << r.value(0).toString();
    return out;
}

// ---- member chart

const QStringList& memberGroupingTexts()
{
    static const QStringList texts{QStringLiteral("按会员卡等级"), QStringLiteral("按出生日期"), QStringLiteral("按优惠方式"),
                                   QStringLiteral("按职业单位")};
    return texts;
}

void rebuildBirthYears(Database& db)
{
    QVector<QVector<QVariant>> members;
    Transaction t(db);
    db.exec(QStringLiteral("delete from [出生日期统计]"));
    db.query(QStringLiteral("select [出生日期] from [会员信息]"), {}, nullptr, &members);
    QHash<QString, int> index;
    QVector<QPair<QString, int>> years;
    for (const auto& m : members) {
        const QDate born = dateOf(m.value(0));
        const QString year = born.isValid() ? QString::number(born.year()).rightJustified(4, QLatin1Char('0')) : QStringLiteral("未填");
        const auto it = index.constFind(year);
        if (it == index.constEnd()) {
            index.insert(year, int(years.size()));
            years.append({year, 1});
        } else {
            ++years[*it].second;
        }
    }
    QVector<QVector<QVariant>> out;
    for (const auto& y : years) out.append({y.first, y.second});
    insertRows(db, QStringLiteral("出生日期统计"), {QStringLiteral("出生日期"), QStringLiteral("人数")}, out);
    t.commit();
}

QVector<QPair<QString, int>> memberCounts(Database& db, MemberGrouping grouping)
{
    QString sql;
    switch (grouping) {
    case MemberGrouping::Level:
        sql = QStringLiteral("select [会员卡等级],count([会员卡号]) as [人数] from [会员信息] group by [会员卡等级]");
        break;
    case MemberGrouping::DiscountMode:
        sql = QStringLiteral("select [优惠方式],count([会员卡号]) as [人数] from [会员信息] group by [优惠方式]");
        break;
    case MemberGrouping::Occupation:
        sql = QStringLiteral("select [单位职业],count([会员卡号]) as [人数] from [会员信息] group by [单位职业]");
        break;
    case MemberGrouping::BirthYear:
        rebuildBirthYears(db);
        sql = QStringLiteral("select [出生日期],[人数] from [出生日期统计] order by [出生日期]");
        break;
    }
    QVector<QVector<QVariant>> rows;
    db.query(sql, {}, nullptr, &rows);
    QVector<QPair<QString, int>> out;
    for (const auto& r : rows) out.append({r.value(0).toString(), r.value(1).toInt()});
    return out;
}

// ---- ranking

void rebuildRanking(Database& db, const Period& p)
{
    struct Entry {
        QString card, name, level;
        int count = 0;
        double total = 0;
    };
    const Params range = p.dateTimeParams(QStringLiteral("begintime"), QStringLiteral("endtime"));
    Transaction t(db);
    db.exec(QStringLiteral("delete from [会员消费排行]"));
    QVector<QVector<QVariant>> bills;
    db.query(QStringLiteral("select [会员卡号],[会员姓名],[会员卡等级],[消费金额] from [会员消费] "
                            "where [消费日期]>=:begintime and [消费日期]<=:endtime"),
             range, nullptr, &bills);
    QHash<QString, int> index;
    QVector<Entry> entries;
    for (const auto& b : bills) {
        const QString card = b.value(0).toString();
        const auto it = index.constFind(card);
        if (it != index.constEnd()) {
            Entry& e = entries[*it];
            ++e.count;
            e.total += b.value(3).toDouble();
            continue;
        }
        index.insert(card, int(entries.size()));
        entries.append({card, b.value(1).toString(), b.value(2).toString(), 1, b.value(3).toDouble()});
    }
    // The member record of every card met, read in one statement; the first record of a card counts.
    struct Member {
        QVariant joined;
        QString mode;
        int points = 0;
    };
    QHash<QString, Member> members;
    if (!entries.isEmpty()) {
        QVector<QVector<QVariant>> rows;
        db.query(QStringLiteral("select [会员卡号],[加入日期],[优惠方式],[会员积分] from [会员信息] where [会员卡号] in "
                                "(select [会员卡号] from [会员消费] where [消费日期]>=:begintime and [消费日期]<=:endtime)"),
                 range, nullptr, &rows);
        for (const auto& r : rows) {
            const QString card = r.value(0).toString();
            if (members.contains(card)) continue;
            const QDate joined = dateOf(r.value(1));
            members.insert(card, {joined.isValid() ? QVariant(dbDate(joined)) : QVariant(), r.value(2).toString(), r.value(3).toInt()});
        }
    }
    QVector<QVector<QVariant>> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) {
        const Member m = members.value(e.card);
        out.append({e.card, e.name, m.joined, m.mode, e.level, m.points, e.count, e.total});
    }
    insertRows(db, QStringLiteral("会员消费排行"),
               {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("加入日期"), QStringLiteral("优惠方式"),
                QStringLiteral("会员卡等级"), QStringLiteral("会员积分"), QStringLiteral("消费次数"), QStringLiteral("消费总额")},
               out);
    t.commit();
}

// ---- goods summary

void rebuildGoodsSummary(Database& db, const Period& p)
{
    struct Entry {
        QString code, name, category;
        double price = 0, quantity = 0, amount = 0;
    };
    Transaction t(db);
    db.exec(QStringLiteral("delete from [商品消费汇总]"));
    QVector<QVector<QVariant>> lines;
    db.query(QStringLiteral("select [商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别] from [消费商品] "
                            "where [消费日期]>=:begintime and [消费日期]<=:endtime"),
             p.dateTimeParams(QStringLiteral("begintime"), QStringLiteral("endtime")), nullptr, &lines);
    QHash<QString, int> index;
    QVector<Entry> entries;
    for (const auto& l : lines) {
        const QString code = l.value(0).toString();
        const double quantity = l.value(3).toDouble();
        const double amount = l.value(5).toDouble();
        const auto it = index.constFind(code);
        if (it == index.constEnd()) {
            index.insert(code, int(entries.size()));
            entries.append({code, l.value(1).toString(), l.value(6).toString(),
                            roundCent(l.value(2).toDouble() * l.value(4).toDouble()), quantity, amount});
            continue;
        }
        Entry& e = entries[*it];
        e.quantity += quantity;
        e.amount += amount;
        // The average price paid; with no quantity left (a return of everything) the amount itself.
        e.price = e.quantity != 0 ? roundCent(e.amount / e.quantity) : e.amount;
    }
    QVector<QVector<QVariant>> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.append({e.code, e.name, e.price, e.quantity, e.amount, e.category});
    insertRows(db, QStringLiteral("商品消费汇总"),
               {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("消费数量"),
                QStringLiteral("合计金额"), QStringLiteral("所属类别")},
               out);
    t.commit();
}

// ---- commissions

void rebuildCommissionSummary(Database& db, const Period& p)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from [员工提成汇总]"));
    QVector<QVector<QVariant>> items;
    db.query(QStringLiteral("select [员工姓名],[提成比例],[数量],[消费金额],[提成类别] from [员工提成] "
                            "where [日期]>=:begintime and [日期]<=:endtime"),
             p.dateParams(QStringLiteral("begintime"), QStringLiteral("endtime")), nullptr, &items);
    QHash<QString, int> index;
    QVector<QPair<QString, double>> totals;
    for (const auto& i : items) {
        const QString employee = i.value(0).toString();
        const double c = commissions::commissionAmount(i.value(4).toInt(), i.value(3).toDouble(), i.value(2).toDouble(),
                                                       i.value(1).toDouble());
        const auto it = index.constFind(employee);
        if (it == index.constEnd()) {
            index.insert(employee, int(totals.size()));
            totals.append({employee, c});
        } else {
            totals[*it].second = roundCent(totals[*it].second + c);
        }
    }
    QVector<QVector<QVariant>> out;
    for (const auto& e : totals) out.append({e.first, e.second});
    insertRows(db, QStringLiteral("员工提成汇总"), {QStringLiteral("员工姓名"), QStringLiteral("提成金额")}, out);
    t.commit();
}

void rebuildCommissionItems(Database& db, const QString& employee, const Period& p)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from [员工提成明细]"));
    if (!employee.isEmpty()) {
        Params params = p.dateParams(QStringLiteral("begintime"), QStringLiteral("endtime"));
        params.append({QStringLiteral("ygxm"), employee});
        QVector<QVector<QVariant>> items;
        db.query(QStringLiteral("select [提成比例],[日期],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别] from [员工提成] "
                                "where [员工姓名]=:ygxm and [日期]>=:begintime and [日期]<=:endtime"),
                 params, nullptr, &items);
        QVector<QVector<QVariant>> out;
        out.reserve(items.size());
        for (const auto& i : items) {
            const double share = i.value(0).toDouble(), quantity = i.value(4).toDouble(), price = i.value(5).toDouble();
            const int mode = i.value(6).toInt();
            out.append({i.value(1), i.value(2), i.value(3),
                        mode == commissions::ByPercentage ? QStringLiteral("按比例提成") : QStringLiteral("按金额提成"),
                        commissions::consumptionValue(price, quantity), commissions::reportedPercentage(mode, share),
                        commissions::commissionAmount(mode, price, quantity, share)});
        }
        insertRows(db, QStringLiteral("员工提成明细"),
                   {QStringLiteral("日期"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("提成类型"),
                    QStringLiteral("消费总额"), QStringLiteral("提成比例"), QStringLiteral("提成金额")},
                   out);
    }
    t.commit();
}

} // namespace qv::stats
