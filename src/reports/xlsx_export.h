#pragma once
// Excel workbooks of the statistics grids: the title, the criteria, the grid's column titles, its
// rows as real number and date cells, a sums row and column widths fitted to the contents.
#include "data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {
class DataSet;
}

namespace qv::xlsx {

struct Sheet {
    QString title;     // first row, bold
    QString subtitle;  // second row when set (the criteria)
    QStringList columns;
    QVector<ColumnKind> kinds;
    QVector<QVector<QVariant>> rows;  // stored values, one per column
    QStringList sumColumns;           // columns summed in the last row, under "合计"
};

// The rows a data set shows (after its row conditions) in the named columns, in that order.
Sheet sheetOf(const DataSet& ds, const QStringList& columns, const QString& title, const QString& subtitle,
              const QStringList& sumColumns);

// Writes the workbook (one sheet, named after the title). On failure returns false with the reason.
bool writeXlsx(const Sheet& sheet, const QString& path, QString* error = nullptr);

} // namespace qv::xlsx
