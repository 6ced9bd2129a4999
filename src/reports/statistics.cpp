#include "reports/statistics.h"

#include "checkout/commissions.h"
#include "data/values.h"

#include <QHash>

namespace qv::stats {

namespace {

// Appends rows to a work table: one insert statement, prepared once and run per row.
void insertRows(Database& db, const QString& table, const QStringList& columns, const QVector<QVector<QVariant>>& rows)
{
    QString sql = QStringLiteral("insert into [%1] (").arg(table);
    for (int c = 0; c < columns.size(); ++c) sql += (c ? QStringLiteral(",[") : QStringLiteral("[")) + columns[c] + QLatin1Char(']');
    sql += QStringLiteral(") values (");
    for (int c = 0; c < columns.size(); ++c) sql += (c ? QStringLiteral(",:v") : QStringLiteral(":v")) + QString::number(c);
    sql += QLatin1Char(')');
    db.execRows(sql, rows);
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
    Transaction t(db);
    db.exec(QStringLiteral("delete from [出生日期统计]"));
    QHash<QString, int> index;
    QVector<QPair<QString, int>> years;
    Cursor m(db, QStringLiteral("select [出生日期] from [会员信息]"));
    while (m.next()) {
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

// One statement groups the period's bills by card and joins each card's member record. The bills reach each card's group in the order of the date
// index, as a read of the period returns them (SQLite's sorter keeps rows of equal keys in the
// order they came), so the sum adds the amounts in that order. The name and level are those of the
// first bill met: SQLite reads a plain column beside min() from the row min() keeps, and min()
// keeps the first of equal values. Another engine needs its own form of this statement.
void rebuildRanking(Database& db, const Period& p)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from [会员消费排行]"));
    // The server's form: the first bill by date (then table order) gives name and level, the sum
    // adds in that order.
    static const QString serverForm = QStringLiteral(
        "insert into [会员消费排行] ([会员卡号],[会员姓名],[加入日期],[优惠方式],[会员卡等级],[会员积分],[消费次数],[消费总额]) "
        "select g.[卡号],g.[姓名],m.[加入日期],coalesce(m.[优惠方式],''),g.[等级],coalesce(m.[会员积分],0),g.[次数],g.[总额] from "
        "(select coalesce([会员卡号],'') as [卡号],"
        "(array_agg(coalesce([会员姓名],'') order by [消费日期],rowid))[1] as [姓名],"
        "(array_agg(coalesce([会员卡等级],'') order by [消费日期],rowid))[1] as [等级],count(*) as [次数],"
        "coalesce(sum([消费金额] order by [消费日期],rowid),0) as [总额] from [会员消费] "
        "where [消费日期]>=:begintime and [消费日期]<=:endtime group by coalesce([会员卡号],'')) g "
        "left join [会员信息] m on m.[会员卡号]=g.[卡号] order by g.[卡号]");
    if (db.isServer())
        db.exec(serverForm, p.dateTimeParams(QStringLiteral("begintime"), QStringLiteral("endtime")));
    else
    db.exec(QStringLiteral(
                "insert into [会员消费排行] ([会员卡号],[会员姓名],[加入日期],[优惠方式],[会员卡等级],[会员积分],[消费次数],[消费总额]) "
                "select g.[卡号],g.[姓名],m.[加入日期],coalesce(m.[优惠方式],''),g.[等级],coalesce(m.[会员积分],0),g.[次数],g.[总额] from "
                "(select coalesce([会员卡号],'') as [卡号],min([消费日期]),coalesce([会员姓名],'') as [姓名],"
                "coalesce([会员卡等级],'') as [等级],count(*) as [次数],coalesce(sum([消费金额]),0) as [总额] from [会员消费] "
                "where [消费日期]>=:begintime and [消费日期]<=:endtime group by coalesce([会员卡号],'')) g "
                "left join [会员信息] m on m.[会员卡号]=g.[卡号]"),
            p.dateTimeParams(QStringLiteral("begintime"), QStringLiteral("endtime")));
    // The join date is shown as a date. The program stores dates as "yyyy-MM-dd 00:00:00" or not at
    // all; a value in another form (written by something else) is written again as its date, or
    // left empty when it holds none.
    QHash<QString, QVariant> rewrite;
    {
        Cursor c(db, QStringLiteral("select distinct [加入日期] from [会员消费排行] "
                                    "where [加入日期] is not null and [加入日期] not like '____-__-__ 00:00:00'"));
        while (c.next()) {
            const QString v = c.value(0).toString();
            const QDate d = dateOf(v);
            const QVariant fixed = d.isValid() ? QVariant(dbDate(d)) : QVariant();
            if (fixed != QVariant(v)) rewrite.insert(v, fixed);
        }
    }
    for (auto it = rewrite.cbegin(); it != rewrite.cend(); ++it)
        db.exec(QStringLiteral("update [会员消费排行] set [加入日期]=:fixed where [加入日期]=:stored"),
                {{QStringLiteral("fixed"), it.value()}, {QStringLiteral("stored"), it.key()}});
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
    QHash<QString, int> index;
    QVector<Entry> entries;
    {
        // Stepped line by line: the period's lines are never held all at once.
        Cursor c(db,
                 QStringLiteral("select [商品编号],[商品名称],[单价],[数量],[折扣率],[折后金额],[所属类别] from [消费商品] "
                                "where [消费日期]>=:begintime and [消费日期]<=:endtime order by [消费日期]"),
                 p.dateTimeParams(QStringLiteral("begintime"), QStringLiteral("endtime")));
        while (c.next()) {
            const QString code = c.value(0).toString();
            const double quantity = c.value(3).toDouble();
            const double amount = c.value(5).toDouble();
            const auto it = index.constFind(code);
            if (it == index.constEnd()) {
                index.insert(code, int(entries.size()));
                entries.append({code, c.value(1).toString(), c.value(6).toString(), roundCent(c.value(2).toDouble() * c.value(4).toDouble()),
                                quantity, amount});
                continue;
            }
            Entry& e = entries[*it];
            e.quantity += quantity;
            e.amount += amount;
            // The average price paid; with no quantity left (a return of everything) the amount itself.
            e.price = e.quantity != 0 ? roundCent(e.amount / e.quantity) : e.amount;
        }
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
    QHash<QString, int> index;
    QVector<QPair<QString, double>> totals;
    {
        Cursor i(db,
                 QStringLiteral("select [员工姓名],[提成比例],[数量],[消费金额],[提成类别] from [员工提成] "
                                "where [日期]>=:begintime and [日期]<=:endtime order by [日期]"),
                 p.dateParams(QStringLiteral("begintime"), QStringLiteral("endtime")));
        while (i.next()) {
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
        QVector<QVector<QVariant>> out;
        {
            Cursor i(db,
                     QStringLiteral("select [提成比例],[日期],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别] from [员工提成] "
                                    "where [员工姓名]=:ygxm and [日期]>=:begintime and [日期]<=:endtime order by [日期]"),
                     params);
            while (i.next()) {
                const double share = i.value(0).toDouble(), quantity = i.value(4).toDouble(), price = i.value(5).toDouble();
                const int mode = i.value(6).toInt();
                out.append({i.value(1), i.value(2), i.value(3),
                            mode == commissions::ByPercentage ? QStringLiteral("按比例提成") : QStringLiteral("按金额提成"),
                            commissions::consumptionValue(price, quantity), commissions::reportedPercentage(mode, share),
                            commissions::commissionAmount(mode, price, quantity, share)});
            }
        }
        insertRows(db, QStringLiteral("员工提成明细"),
                   {QStringLiteral("日期"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("提成类型"),
                    QStringLiteral("消费总额"), QStringLiteral("提成比例"), QStringLiteral("提成金额")},
                   out);
    }
    t.commit();
}

} // namespace qv::stats
