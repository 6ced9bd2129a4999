#pragma once
// 到期提醒统计: the due-date viewer's list as a report, shown in the print preview.
#include "reminders/due_dates_report.h"

class QWidget;
namespace qv { class DataSet; }

class TdqtxreportForm {
public:
    // The rows of the viewer's list as it is filtered, with the print time.
    TdqtxreportForm(const qv::DataSet& dqtx, const QDateTime& printed);

    const qv::report::Report& report() const { return m_report; }
    // Shows the list in a new print preview and returns when the operator has closed it.
    void preview(QWidget* parent = nullptr) const;
    // Writes the list to a PDF file; false with the reason in *error when it cannot.
    bool writePdf(const QString& path, QString* error = nullptr) const;

private:
    qv::report::Report m_report;
};
