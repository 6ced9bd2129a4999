#pragma once
// The statistics runs: member counts for the chart, and the work tables 出生日期统计, 会员消费排行,
// 商品消费汇总, 员工提成汇总 and 员工提成明细, each emptied and refilled in one transaction per run.
// The rows of a period are read with their dates bound in the stored form, in the order of the
// date index, and summed in that order with the rounding of each stored step: here, stepping
// through the rows, or for the ranking (which rounds nothing) by one grouping statement.
#include "data/db.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv::stats {

// A period of whole days, both ends included.
struct Period {
    QDate from;
    QDate to;
    // Bounds for a date-and-time column: from 00:00:00 to 23:59:59.
    Params dateTimeParams(const QString& fromName = QStringLiteral("time1"), const QString& toName = QStringLiteral("time2")) const;
    // Bounds for a bare-date column: from the first date to the last.
    Params dateParams(const QString& fromName = QStringLiteral("time1"), const QString& toName = QStringLiteral("time2")) const;
};

// The text of each row's first column of a select, in order (drop-down lists of master tables).
QStringList columnTexts(Database& db, const QString& sql);

// ---- member chart
enum class MemberGrouping { Level, BirthYear, DiscountMode, Occupation };
// The chart's entries in list order ("按会员卡等级", "按出生日期", "按优惠方式", "按职业单位").
const QStringList& memberGroupingTexts();
// Member counts per group, every member counted. For the birth year the work table 出生日期统计 is
// rebuilt first (a year as four digits, "未填" for no birth date) and read back in ascending order.
QVector<QPair<QString, int>> memberCounts(Database& db, MemberGrouping grouping);
void rebuildBirthYears(Database& db);

// ---- 会员消费排行: one row per card with bills in the period, every payment kind and state.
void rebuildRanking(Database& db, const Period& p);

// ---- 商品消费汇总: one row per item code sold in the period, every line counted.
void rebuildGoodsSummary(Database& db, const Period& p);

// ---- commissions
// 员工提成汇总: the commission of every employee with items in the period.
void rebuildCommissionSummary(Database& db, const Period& p);
// 员工提成明细: the items of one employee in the period (an empty name: the table stays empty).
void rebuildCommissionItems(Database& db, const QString& employee, const Period& p);

} // namespace qv::stats
