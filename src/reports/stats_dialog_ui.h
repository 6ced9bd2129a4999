#pragma once
// What every statistics window shares: the filter row's flat buttons 查询/打印/导出/退出, the busy
// cursor of a run, reading a date range from two date edits, the drop-down lists from the master
// tables, printing through the preview and exporting a grid to Excel; leaving the window removes
// the row conditions and closes its data sets, so the next opening starts from its priming.
#include "data/dataset.h"
#include "reports/report.h"
#include "reports/statistics.h"
#include "widgets/dialog_base.h"

#include <optional>

class DataGrid;
class DateEdit;
class FlowLayout;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace qv::ui {

// The hourglass while a work table is rebuilt or a period is read.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The period of two date edits. An empty or invalid date is refused with "<caption>不是正确的日期！"
// and the focus goes to that edit.
std::optional<stats::Period> readPeriod(DateEdit* from, DateEdit* to, const QString& caption);

// Refills a drop-down list: the entry meaning "all", then the texts; the first entry chosen.
void fillChoices(QComboBox* combo, const QString& all, const QStringList& texts);
// The chosen text, or empty when the first entry ("all") is chosen.
QString chosenValue(const QComboBox* combo);

// The save dialog (object name objectName) for a file with the suffix: the proposed name in the
// folder last used for that suffix; a missing suffix is added and replacing a file is asked first.
// Empty when the operator cancels.
QString askSavePath(QWidget* parent, const QString& title, const QString& objectName, const QString& filter,
                    const QString& suffix, const QString& proposedName);

// Row conditions of the filters that are set, combined with AND: a chosen list entry tests
// equality, typed text is a literal substring (trimmed; empty means no condition).
class Conditions {
public:
    void equals(const QString& column, const QString& value);
    void contains(const QString& column, const QString& typed);
    // The typed text in either column.
    void containsInEither(const QString& column1, const QString& column2, const QString& typed);
    void add(const RowFilter& f);
    void applyTo(DataSet& ds) const;

private:
    RowFilter m_f;
};

// Opens a data set afresh without row conditions; a database error is shown.
bool reopen(DataSet& ds);

} // namespace qv::ui

// The filter row's buttons of one tab.
struct StatsButtons {
    QPushButton* queryButton = nullptr;   // 查询 (统计 in some windows)
    QPushButton* printButton = nullptr;   // 打印
    QPushButton* exportButton = nullptr;  // 导出
    QPushButton* exitButton = nullptr;    // 退出
};

class StatsDialog : public QvDialog {
    Q_OBJECT
public:
    explicit StatsDialog(const QString& title, QWidget* parent = nullptr);

    // Fills the lists, sets the dates, runs today's queries or empties the work tables, first tab.
    virtual void prime() = 0;
    // Primes and shows the window modally.
    int openWindow();

    // 退出 and the close box: row conditions removed, data sets closed, window closed.
    void reject() override;

protected:
    // The data sets this window opens; each is cleared of its conditions and closed on leaving.
    virtual QList<qv::DataSet*> dataSets() const = 0;

    // A caption and its field appended to a filter row.
    void addField(QHBoxLayout* row, QWidget* field, const QString& caption);
    // "caption" date "至" date appended to a filter row; the edits are created here.
    void addDateRange(QHBoxLayout* row, DateEdit*& from, DateEdit*& to, const QString& caption);
    // The same on a filter row that wraps onto a second line on a small screen; each caption stays
    // with its field.
    void addField(FlowLayout* row, QWidget* field, const QString& caption);
    void addDateRange(FlowLayout* row, DateEdit*& from, DateEdit*& to, const QString& caption);
    // The buttons of buttonRow at the right end of a wrapping filter row.
    void addButtons(FlowLayout* row, StatsButtons& b, const QString& queryText = QStringLiteral("查询"));
    // A drop-down list and a text edit of a filter row, created here.
    QComboBox* newChoice();
    QLineEdit* newTextFilter(int width = 110);

    // Flat buttons 查询, 打印, 导出, 退出 in a row after a stretch; 退出 closes the window.
    QHBoxLayout* buttonRow(StatsButtons& b, const QString& queryText = QStringLiteral("查询"));
    // Shows a report in the print preview; returns when the preview is closed.
    void printReport(const qv::report::Report& r);
    // Saves the rows the grid shows (its shown columns) as an Excel workbook chosen by the operator.
    void exportGrid(DataGrid* grid, const QString& title, const QString& subtitle, const QStringList& sumColumns);
    // Reopens a data set of a period with its bounds bound and the row conditions applied, under the
    // hourglass; a database error is shown.
    bool queryPeriod(qv::DataSet& ds, const qv::Params& bounds, const qv::ui::Conditions& c);
    // Rebuilds a work table for the period under the hourglass and shows it with the row conditions.
    // Without a valid period the table is only emptied, and stays empty until the next run.
    bool showWorkTable(qv::DataSet& ds, const QString& table, const std::optional<qv::stats::Period>& p,
                       const std::function<void(const qv::stats::Period&)>& rebuild, const qv::ui::Conditions& c);
    // Runs a statistics step that only reads and writes the database (a work table's rebuild, a
    // count) on a worker, with the progress window and its 取消; false when it was stopped (a
    // table it was filling is then as before). A database error is passed on.
    bool rebuildWithProgress(const std::function<void()>& rebuild);
    // Runs a step that reads or writes the database; a database error is shown. True when it ran.
    bool run(const std::function<void()>& step);
};
