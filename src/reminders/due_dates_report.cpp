/*
 * Turns rows already read into a report definition for printing, without touching the database.
 * Each row must hold its texts in the order of dueDateReportColumns(), since titles and widths are
 * matched to them by position.
 */
#include "reminders/due_dates_report.h"

#include "data/values.h"

namespace qv {

const QStringList& dueDateReportColumns()
{
    static const QStringList c{QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("提醒名称"), QStringLiteral("提醒时间"),
                               QStringLiteral("联系电话"), QStringLiteral("联系地址"), QStringLiteral("提醒备注")};
    return c;
}

report::Report dueDatesReport(const QVector<QStringList>& rows, const QDateTime& printed)
{
    report::Report r;
    r.pageWidthMm = 210;
    r.pageHeightMm = 297;
    r.marginTopMm = 10;
    r.marginBottomMm = 10;
    r.marginLeftMm = 9;
    r.marginRightMm = 9;
    r.title = QStringLiteral("到期提醒统计");
    r.titleLines = {{QStringLiteral("打印时间：") + dbDateTime(printed), QString()}};
    // One width per column title: the loop runs over the titles, so a column added there needs a
    // width here.
    const double widths[] = {22, 20, 24, 22, 26, 46, 32};  // 192 mm: the width between the margins
    for (int i = 0; i < dueDateReportColumns().size(); ++i) r.columns << report::Column(dueDateReportColumns()[i], widths[i]);
    // Index 3 is 提醒时间.
    r.columns[3].align = report::Align::Centre;
    r.rows = rows;
    r.textPt = 9;
    r.ruledCells = true;
    r.documentName = QStringLiteral("到期提醒统计");
    return r;
}

} // namespace qv
