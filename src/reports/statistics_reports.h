#pragma once
// The printed statistics reports: each takes the rows its grid shows (the data set after its row
// conditions) and prints them A4 portrait with the title band, ruled cells and the summary sums.
#include "reports/report.h"

namespace qv {
class DataSet;
}

namespace qv::stats {

// "start 至 end".
QString periodText(const QString& from, const QString& to);

report::Report memberReport(const DataSet& members);
report::Report billSummaryReport(const DataSet& bills, const QString& levelText, const QString& period);
report::Report billLinesReport(const DataSet& lines, const QString& levelText, const QString& period);
report::Report rankingReport(const DataSet& ranking, const QString& levelText, const QString& period);
report::Report rechargeReport(const DataSet& recharges, const QString& period);
report::Report goodsSummaryReport(const DataSet& summary, const QString& period);
report::Report goodsLinesReport(const DataSet& lines, const QString& period);
report::Report stockReport(const DataSet& stock);
report::Report movementsReport(const DataSet& movements, const QString& period);
report::Report redemptionReport(const DataSet& redemptions, const QString& period);
report::Report commissionReport(const DataSet& summary, const QString& period);

} // namespace qv::stats
