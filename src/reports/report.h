#pragma once
// A printed report as plain data: page in millimetres, a title band (first page), a column header
// band (every page), one detail line per row and a summary band (last page, after the rows).
// Callers fill the rows from any query as display texts; the engine (report_engine_ui.h) draws it.
// Layout in millimetres and pagination live here, so they can be checked without a paint device.
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {
class DataSet;
}

namespace qv::report {

enum class Align { Left, Centre, Right };

struct Column {
    Column() = default;
    Column(const QString& caption, double widthMm = 0, Align align = Align::Left)
        : caption(caption), widthMm(widthMm), align(align) {}

    QString caption;
    double widthMm = 0;  // 0: an equal share of the width the other columns leave
    Align align = Align::Left;
    // Summary cell under this column: the sum of the column's numbers when sum is set,
    // otherwise summaryText (a caption such as "合计：", a dash, or nothing).
    bool sum = false;
    QString summaryText;
    // How a sum is printed: two decimals ("0.00") or the shortest general form.
    enum class SumForm { Money, Short } sumForm = SumForm::Money;
};

// A line of the title band under the title: one text at the left, one at the right.
struct TitleLine {
    QString left;
    QString right;
};

struct Report {
    // Page: width and length, margins. With centreTable the left and right margins are made
    // equal so that the table stands in the middle of the page (marginLeft/Right are then the least).
    double pageWidthMm = 210;
    double pageHeightMm = 297;
    double marginTopMm = 10;
    double marginBottomMm = 10;
    double marginLeftMm = 10;
    double marginRightMm = 10;
    bool centreTable = true;

    // Title band, first page only: the title centred, then its lines.
    QString title;
    double titlePt = 16;
    bool titleBold = true;
    double titleHeightMm = 12;
    QVector<TitleLine> titleLines;
    double titleLineHeightMm = 7;
    bool dottedRuleUnderTitle = false;

    QVector<Column> columns;
    QVector<QStringList> rows;  // display texts, one per column
    double textPt = 10;
    double headerHeightMm = 8;
    double rowHeightMm = 7;
    bool ruledCells = true;  // header and detail cells each in a ruled rectangle

    // Summary band: the sum line when any column has a sum or a summary text, then free lines.
    bool dottedRuleOverSummary = false;
    double summaryHeightMm = 8;
    QStringList summaryLines;
    double summaryLineHeightMm = 7;

    // The document's name: the PDF title and the suggested file name.
    QString documentName;
};

// The rows a data set shows (after its filter), in the named columns and in the grid's display
// form (money "0.00", dates "yyyy-MM-dd"), so a report prints what its grid shows. A column the
// data set does not have prints empty.
QVector<QStringList> rowsOf(const DataSet& ds, const QStringList& columns);

// Width of each column in millimetres and the left margin, after filling the 0 widths and
// shrinking all columns alike when the table is wider than the page between its margins.
struct TableGeometry {
    double leftMm = 0;
    QVector<double> widthsMm;
    double tableWidthMm() const;
};
TableGeometry tableGeometry(const Report& r);

// The sum of a column's numbers (a text that is not a number counts as 0), printed in its form.
double columnSum(const Report& r, int column);
QString summaryCell(const Report& r, int column);
bool hasSumLine(const Report& r);

double titleBandHeightMm(const Report& r);
double summaryBandHeightMm(const Report& r);

// One printed page: whether it carries the title band and the summary, and its rows.
struct PageLayout {
    bool title = false;
    int firstRow = 0;
    int rowCount = 0;
    bool summary = false;
};
// Pages in order. Every page carries the column header; the title only the first; the summary
// follows the last row, on a page of its own (with the header) when it does not fit under it.
// A report without rows is one page with its title, header and summary.
QVector<PageLayout> paginate(const Report& r);

} // namespace qv::report
