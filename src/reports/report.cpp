/*
 * Turns a report description into numbers a painter can follow: column widths, band heights, sums
 * and the rows of each page. The geometry and the sums depend only on the Report passed in and
 * keep no state. Pagination uses the same band heights that the drawing code advances by, so a
 * height changed in one place must change in the other.
 */
#include "reports/report.h"

#include "data/dataset.h"
#include "data/dataset_model.h"
#include "data/values.h"

#include <algorithm>
#include <cmath>

namespace qv::report {

namespace {
// Heights are added up in floating millimetres; a band that fits to a rounding error still fits.
constexpr double kFitSlackMm = 1e-6;
}

QVector<QStringList> rowsOf(const DataSet& ds, const QStringList& columns)
{
    QVector<int> index;
    // Columns are looked up once, before the rows; a negative index marks a missing column, which
    // yields an empty cell and keeps the later cells in place.
    for (const QString& c : columns) index.append(ds.columnIndex(c));
    QVector<QStringList> rows;
    rows.reserve(ds.recordCount());
    for (int i = 0; i < ds.recordCount(); ++i) {
        const QVector<QVariant>& row = ds.row(i);
        QStringList cells;
        for (int c : index) cells << (c < 0 ? QString() : displayText(row.at(c), ds.columnKind(c)));
        rows.append(cells);
    }
    return rows;
}

double TableGeometry::tableWidthMm() const
{
    double w = 0;
    for (double c : widthsMm) w += c;
    return w;
}

TableGeometry tableGeometry(const Report& r)
{
    TableGeometry g;
    const double room = std::max(0.0, r.pageWidthMm - r.marginLeftMm - r.marginRightMm);
    double fixed = 0;
    int open = 0;
    for (const Column& c : r.columns) {
        if (c.widthMm > 0) fixed += c.widthMm;
        else ++open;
    }
    // With 190 mm of room and widths 60, 0 and 0, each open column gets (190 - 60) / 2 = 65 mm;
    // when the fixed widths use up the room, the share is 0.
    const double share = open > 0 ? std::max(0.0, room - fixed) / open : 0;
    for (const Column& c : r.columns) g.widthsMm.append(c.widthMm > 0 ? c.widthMm : share);
    double total = g.tableWidthMm();
    if (total > room && total > 0) {
        // Widths 100 and 140 in 190 mm of room are scaled by 190 / 240, to about 79.2 and 110.8
        // mm.
        const double f = room / total;
        for (double& w : g.widthsMm) w *= f;
        total = room;
    }
    g.leftMm = r.centreTable ? (r.pageWidthMm - total) / 2 : r.marginLeftMm;
    return g;
}

double columnSum(const Report& r, int column)
{
    double s = 0;
    for (const QStringList& row : r.rows) {
        if (column >= row.size()) continue;
        bool ok = false;
        const double v = trimmed(row.at(column)).toDouble(&ok);
        if (ok && std::isfinite(v)) s += v;
    }
    return s;
}

QString summaryCell(const Report& r, int column)
{
    const Column& c = r.columns.at(column);
    if (!c.sum) return c.summaryText;
    const double s = columnSum(r, column);
    // Adding floating numbers can leave a tiny remainder, as 0.1 + 0.2 - 0.3 does; the short form
    // would print it in exponent notation, so a sum that rounds to zero cents is shown as 0.
    return c.sumForm == Column::SumForm::Money ? money2(s) : shortNumber(roundCent(s) == 0 ? 0 : s);
}

bool hasSumLine(const Report& r)
{
    return std::any_of(r.columns.begin(), r.columns.end(),
                       [](const Column& c) { return c.sum || !c.summaryText.isEmpty(); });
}

double titleBandHeightMm(const Report& r)
{
    return r.titleHeightMm + r.titleLineHeightMm * r.titleLines.size();
}

double summaryBandHeightMm(const Report& r)
{
    return (hasSumLine(r) ? r.summaryHeightMm : 0) + r.summaryLineHeightMm * r.summaryLines.size();
}

QVector<PageLayout> paginate(const Report& r)
{
    const double bottom = r.pageHeightMm - r.marginBottomMm + kFitSlackMm;
    const double summary = summaryBandHeightMm(r);
    const int rowCount = int(r.rows.size());
    QVector<PageLayout> pages;
    int next = 0;
    bool summaryPlaced = false;
    while (!summaryPlaced) {
        PageLayout p;
        p.title = pages.isEmpty();
        // With the default sizes and no title lines, rows start at 10 + 12 + 8 = 30 mm and 36 of
        // them end at 282 of the 287 mm available. An 8 mm summary no longer fits there, so 36
        // rows alone already make two pages.
        p.firstRow = next;
        double y = r.marginTopMm + (p.title ? titleBandHeightMm(r) : 0) + r.headerHeightMm;
        // At least one row per page, so that rows taller than a page still come to an end.
        while (next < rowCount && (y + r.rowHeightMm <= bottom || p.rowCount == 0)) {
            y += r.rowHeightMm;
            ++next;
            ++p.rowCount;
        }
        // The summary goes under the last row when it fits there; a page holding nothing but
        // the header takes it in any case.
        if (next == rowCount && (y + summary <= bottom || p.rowCount == 0)) {
            p.summary = true;
            summaryPlaced = true;
        }
        pages.append(p);
    }
    return pages;
}

} // namespace qv::report
