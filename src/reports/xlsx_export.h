#pragma once
// Excel workbooks of the statistics grids: the title, the criteria, the grid's column titles, its
// rows as real number and date cells, a sums row and column widths fitted to the contents.
#include "data/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace qv {
class DataSet;
}

struct lxw_datetime;

namespace qv::xlsx {

// A date-time as libxlsxwriter writes it into a cell.
lxw_datetime toLxw(const QDateTime& t);

struct Sheet {
    QString title;     // first row, bold
    QString subtitle;  // second row when set (the criteria)
    QStringList columns;
    QVector<ColumnKind> kinds;
    QVector<QVector<QVariant>> rows;  // stored values, one per column
    QStringList sumColumns;           // columns summed in the last row, under "合计"
};

// Told every so many rows how many of how many are done; returning false stops the work.
using ProgressFn = std::function<bool(qint64 done, qint64 total)>;

// The rows a data set shows (after its row conditions) in the named columns, in that order.
// Stopped through progress, the sheet holds the rows read so far.
Sheet sheetOf(const DataSet& ds, const QStringList& columns, const QString& title, const QString& subtitle,
              const QStringList& sumColumns, const ProgressFn& progress = {});

// Writes the workbook (one sheet, named after the title). On failure returns false with the reason.
// Stopped through progress, it returns false with the reason "导出已取消。" and writes nothing.
// Touches no database: it may run on a worker thread.
bool writeXlsx(const Sheet& sheet, const QString& path, QString* error = nullptr, const ProgressFn& progress = {});

inline const QString kExportCancelled = QStringLiteral("导出已取消。");

} // namespace qv::xlsx
