#pragma once
// 到期提醒统计: the printed list of the due-date viewer, as a report definition.
#include "reports/report.h"

#include <QDateTime>

namespace qv {

// The columns the list prints, as the viewer's list (ADOQ_dqtx) names them.
const QStringList& dueDateReportColumns();
// A4 portrait, margins 10 mm top and bottom and 9 mm left and right; the title band with the
// print-time line "打印时间：yyyy-MM-dd HH:mm:ss", the boxed column titles and one boxed row per
// reminder. Printed even without rows.
report::Report dueDatesReport(const QVector<QStringList>& rows, const QDateTime& printed);

} // namespace qv
