/*
 * Builds one report from the due-date rows and the print time at construction; the preview and the
 * PDF output both use that stored report.
 */
#include "reminders/TdqtxreportForm.h"

#include "reports/TVarnPreview.h"
#include "reports/report_engine_ui.h"

TdqtxreportForm::TdqtxreportForm(const qv::DataSet& dqtx, const QDateTime& printed)
    : m_report(qv::dueDatesReport(qv::report::rowsOf(dqtx, qv::dueDateReportColumns()), printed))
{
}

void TdqtxreportForm::preview(QWidget* parent) const { qv::ui::showReportPreview(m_report, parent); }

bool TdqtxreportForm::writePdf(const QString& path, QString* error) const { return qv::report::writePdf(m_report, path, error); }
