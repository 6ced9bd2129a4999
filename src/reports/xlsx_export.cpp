/*
 * Copies the rows of a data set into a plain Sheet and writes that Sheet as a workbook with one
 * worksheet through libxlsxwriter. sheetOf does the reading and settles a kind for each column;
 * writeXlsx works from the Sheet alone and lets the kind choose cell type, number format and
 * width. Column names, kinds and the cells of a row run in parallel, so one index serves them all.
 */
#include "reports/xlsx_export.h"

#include "data/dataset.h"
#include "data/values.h"

#include <QDateTime>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace qv::xlsx {

namespace {

// Column width in Excel's units (the width of a digit): a CJK character takes two.
double textWidth(const QString& s)
{
    double w = 0;
    // Ten digits give 11 and ten ideographs 21. Code units are counted, so a surrogate pair counts
    // as two wide characters.
    for (const QChar c : s) w += c.unicode() >= 0x2E80 ? 2.1 : 1.1;
    return w;
}

bool isNumeric(ColumnKind k) { return k == ColumnKind::Integer || k == ColumnKind::Number || k == ColumnKind::Money; }
bool isDate(ColumnKind k) { return k == ColumnKind::Date || k == ColumnKind::DateTime; }


} // namespace

Sheet sheetOf(const DataSet& ds, const QStringList& columns, const QString& title, const QString& subtitle,
              const QStringList& sumColumns, const ProgressFn& progress)
{
    Sheet s;
    s.title = title;
    s.subtitle = subtitle;
    s.columns = columns;
    s.sumColumns = sumColumns;
    QVector<int> index;
    for (const QString& c : columns) {
        // A column with a negative index keeps its place as Text with null cells; dropping it
        // would shift the kinds and cells against the column names.
        const int i = ds.columnIndex(c);
        index.append(i);
        ColumnKind k = i >= 0 ? ds.columnKind(i) : ColumnKind::Text;
        s.kinds.append(k);
    }
    const int count = ds.recordCount();
    s.rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        // With 1200 rows this reports at 0, 500 and 1000. It breaks instead of returning, so the
        // kinds below are still settled from the rows already copied.
        if (progress && r % 500 == 0 && !progress(r, count)) break;
        const QVector<QVariant>& row = ds.row(r);
        QVector<QVariant> cells;
        cells.reserve(index.size());
        for (int i : index) cells.append(i >= 0 ? row.at(i) : QVariant());
        s.rows.append(cells);
    }
    // A computed column (a product in the statement) carries no declared type: numbers make it numeric.
    for (int c = 0; c < s.kinds.size(); ++c) {
        if (s.kinds[c] != ColumnKind::Other) continue;
        // Nulls do not count against a column, so one holding nothing but nulls, or a sheet
        // without rows, becomes Number. A single value of another type makes the whole column
        // Text.
        const bool numbers = std::all_of(s.rows.begin(), s.rows.end(), [c](const QVector<QVariant>& row) {
            const QVariant& v = row.at(c);
            return v.isNull() || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
        });
        s.kinds[c] = numbers ? ColumnKind::Number : ColumnKind::Text;
    }
    return s;
}

bool writeXlsx(const Sheet& sheet, const QString& path, QString* error, const ProgressFn& progress)
{
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("无法创建文件“%1”！").arg(path);
        return false;
    }
    // Sheet names: at most 31 characters, none of []:*?/\ .
    QString name = sheet.title.isEmpty() ? QStringLiteral("Sheet1") : sheet.title.left(31);
    // The replacement is one for one, so the name stays within the 31 characters cut above: "A/B"
    // becomes "A_B".
    for (const QChar bad : QStringLiteral("[]:*?/\\")) name.replace(bad, QLatin1Char('_'));
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.toUtf8().constData());

    // Formats belong to the workbook and are released with it, so no path frees them one by one.
    lxw_format* titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 16);
    lxw_format* headerFormat = workbook_add_format(wb);
    format_set_bold(headerFormat);
    format_set_align(headerFormat, LXW_ALIGN_CENTER);
    format_set_border(headerFormat, LXW_BORDER_THIN);
    lxw_format* moneyFormat = workbook_add_format(wb);
    format_set_num_format(moneyFormat, "0.00");
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    lxw_format* sumFormat = workbook_add_format(wb);
    format_set_bold(sumFormat);
    format_set_top(sumFormat, LXW_BORDER_THIN);
    lxw_format* sumMoneyFormat = workbook_add_format(wb);
    format_set_bold(sumMoneyFormat);
    format_set_top(sumMoneyFormat, LXW_BORDER_THIN);
    format_set_num_format(sumMoneyFormat, "0.00");

    const int n = int(sheet.columns.size());
    QVector<double> widths(n, 0);
    // Rows count from 0. With a subtitle the column titles land in row 2 and the data starts in
    // row 3; without one, in rows 1 and 2.
    lxw_row_t row = 0;
    worksheet_write_string(ws, row++, 0, sheet.title.toUtf8().constData(), titleFormat);
    if (!sheet.subtitle.isEmpty()) worksheet_write_string(ws, row++, 0, sheet.subtitle.toUtf8().constData(), nullptr);
    for (int c = 0; c < n; ++c) {
        worksheet_write_string(ws, row, lxw_col_t(c), sheet.columns[c].toUtf8().constData(), headerFormat);
        // Widths come from column titles and cells; the sheet title is not measured, so a long one
        // does not stretch the first column.
        widths[c] = textWidth(sheet.columns[c]) + 2;
    }
    ++row;
    QVector<double> sums(n, 0);
    const qint64 total = sheet.rows.size();
    qint64 done = 0;
    for (const QVector<QVariant>& cells : sheet.rows) {
        // done is raised before the call, so done - 1 is the number of rows already handled: 0,
        // 500, 1000.
        if (progress && done++ % 500 == 0 && !progress(done - 1, total)) {
            lxw_workbook_free(wb);  // nothing was written to the file yet
            if (error) *error = kExportCancelled;
            return false;
        }
        for (int c = 0; c < n; ++c) {
            const QVariant& v = cells.at(c);
            if (v.isNull() || !v.isValid()) continue;
            const ColumnKind k = sheet.kinds[c];
            if (isNumeric(k)) {
                const double d = v.toDouble();
                // Numeric columns are summed whether or not a sum was asked for; the sums row
                // picks from them by name.
                sums[c] += d;
                worksheet_write_number(ws, row, lxw_col_t(c), d, k == ColumnKind::Money ? moneyFormat : nullptr);
                // The formatted text is only measured; the cell stores the double itself.
                widths[c] = std::max(widths[c], textWidth(k == ColumnKind::Money ? money2(d) : shortNumber(d)) + 1);
            } else if (isDate(k) && dateTimeOf(v).isValid()) {
                lxw_datetime d = toLxw(dateTimeOf(v));
                // A Date column also stores any time of day the value has; its format just does
                // not show it.
                worksheet_write_datetime(ws, row, lxw_col_t(c), &d, k == ColumnKind::Date ? dateFormat : dateTimeFormat);
                // The formats give 10 and 19 characters whatever the value, so nothing needs
                // measuring.
                widths[c] = std::max(widths[c], k == ColumnKind::Date ? 11.0 : 20.0);
            } else {
                // Date columns come here too when their value gives no valid date-time, so it is
                // kept as text and not lost.
                const QString t = v.toString();
                worksheet_write_string(ws, row, lxw_col_t(c), t.toUtf8().constData(), nullptr);
                widths[c] = std::max(widths[c], textWidth(t) + 1);
            }
        }
        ++row;
    }
    if (!sheet.sumColumns.isEmpty()) {
        for (int c = 0; c < n; ++c) {
            if (sheet.sumColumns.contains(sheet.columns[c])) {
                const bool money = sheet.kinds[c] == ColumnKind::Money;
                // Adding doubles leaves small errors (0.1 + 0.2 is not exactly 0.3), so a money
                // total goes through roundCent once, after the last row.
                const double s = money ? roundCent(sums[c]) : sums[c];
                worksheet_write_number(ws, row, lxw_col_t(c), s, money ? sumMoneyFormat : sumFormat);
            } else {
                // The empty string still matters: it gives the cell its top border, so the line
                // runs across all columns. The label appears only if the first column is not
                // itself summed.
                worksheet_write_string(ws, row, lxw_col_t(c), c == 0 ? "合计" : "", sumFormat);
            }
        }
    }
    // A text of 100 digits asks for 111 and gets 60.
    for (int c = 0; c < n; ++c) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], 60.0), nullptr);

    // libxlsxwriter assembles and writes the file here, so an unwritable path shows up now and not
    // in workbook_new. The call frees the workbook even when it fails; wb must not be used
    // afterwards.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error) *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

// Copies the fields as t states them, without time zone conversion, and drops milliseconds. t must
// be valid; writeXlsx checks that first.
lxw_datetime toLxw(const QDateTime& t)
{
    lxw_datetime d;
    d.year = t.date().year();
    d.month = t.date().month();
    d.day = t.date().day();
    d.hour = t.time().hour();
    d.min = t.time().minute();
    d.sec = t.time().second();
    return d;
}

} // namespace qv::xlsx
