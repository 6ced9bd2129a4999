/*
 * Carries out the work common to the statistics windows: reading filters, running queries and
 * rebuilds, exporting and closing. Filter inputs become a Period and a Conditions object, which
 * queryPeriod() or showWorkTable() apply to a closed data set before opening it again. Both go
 * through run(), the place where a database error turns into a message and a false result. Long
 * work reports through a ProgressWindow, and a cancelled run is kept apart from a failed one so
 * that stopping shows no error.
 */
#include "reports/stats_dialog_ui.h"

#include "data/OstrelDM.h"
#include "data/dataset.h"
#include "data/values.h"
#include "reports/TVarnPreview.h"
#include "reports/xlsx_export.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_runner.h"
#include "widgets/edits.h"
#include "widgets/file_dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/messages.h"
#include "widgets/progress_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace qv::ui {

// Qt stacks override cursors, so each one set here needs exactly one restore; that is why the
// class cannot be copied.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
// Also runs when a DbError leaves the step, so the normal cursor is back before run() shows its
// message.
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

// The edits are checked in order and the first bad one ends the check, so the operator sees one
// message at a time.
std::optional<stats::Period> readPeriod(DateEdit* from, DateEdit* to, const QString& caption)
{
    for (DateEdit* e : {from, to}) {
        if (!e->date()) {
            showError(notADate(caption));
            e->setFocus();
            return std::nullopt;
        }
    }
    return stats::Period{*from->date(), *to->date()};
}

void fillChoices(QComboBox* combo, const QString& all, const QStringList& texts)
{
    combo->clear();
    combo->addItem(all);
    combo->addItems(texts);
    combo->setCurrentIndex(0);
}

// Goes by position, not text, so the wording of the first entry does not matter; a list with
// nothing chosen (index -1) also gives an empty text, which Conditions::equals() takes as no
// condition.
QString chosenValue(const QComboBox* combo) { return combo->currentIndex() > 0 ? combo->currentText() : QString(); }

QString askSavePath(QWidget* parent, const QString& title, const QString& objectName, const QString& filter,
                    const QString& suffix, const QString& proposedName)
{
    static QHash<QString, QString> lastFolder;  // by suffix, for the rest of the run
    QFileDialog dlg(parent, title);
    dlg.setObjectName(objectName);
    qv::ui::prepareFileDialog(dlg);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, through the message boxes
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(filter);
    dlg.setDefaultSuffix(suffix);
    // The folder falls back in steps: last used for this suffix, then the documents folder, then
    // home if the result is empty or no longer exists.
    QString folder = lastFolder.value(suffix);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    dlg.setDirectory(folder);
    QString name = proposedName;
    // These characters cannot stand in a Windows file name, apart from the space, which is
    // replaced as well: "a b/c" becomes "a_b_c".
    for (const QChar bad : QStringLiteral("\\/:*?\"<>| ")) name.replace(bad, QLatin1Char('_'));
    dlg.selectFile(name + QLatin1Char('.') + suffix);
    if (runModal(&dlg) != QDialog::Accepted) return {};
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return {};
    QString path = files.first();
    // The dialog's default suffix helps only names without any suffix. A typed "list.v1" has the
    // suffix "v1", so it becomes "list.v1.xlsx" here.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0) path += QLatin1Char('.') + suffix;
    // Asked after the suffix is settled, so the question concerns the file that will really be
    // written. Declining ends the whole save, as cancelling does.
    if (QFileInfo::exists(path) && !askOkCancel(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(path))) return {};
    lastFolder.insert(suffix, QFileInfo(path).absolutePath());
    return path;
}

void Conditions::equals(const QString& column, const QString& value)
{
    if (!value.isEmpty()) add(RowFilter::equals(column, value));
}

void Conditions::contains(const QString& column, const QString& typed)
{
    const QString t = trimmed(typed);
    if (!t.isEmpty()) add(RowFilter::contains(column, t));
}

// The two tests are joined with OR into one filter first, so add() combines them as a unit with
// the other conditions.
void Conditions::containsInEither(const QString& column1, const QString& column2, const QString& typed)
{
    const QString t = trimmed(typed);
    if (!t.isEmpty()) add(RowFilter::contains(column1, t) || RowFilter::contains(column2, t));
}

// The first condition replaces the empty filter, which stands for "no condition", instead of being
// combined with it.
void Conditions::add(const RowFilter& f) { m_f = m_f.isEmpty() ? f : (m_f && f); }

// An empty set must clear the filter, or the data set would keep the conditions of the query
// before.
void Conditions::applyTo(DataSet& ds) const
{
    if (m_f.isEmpty()) ds.clearFilter();
    else ds.setFilter(m_f);
}

bool reopen(DataSet& ds)
{
    try {
        ds.close();
        ds.clearFilter();
        ds.open();
        return true;
    } catch (const DbError& e) {
        showError(e.text());
        return false;
    }
}

} // namespace qv::ui


namespace {
// Rows beyond which reading or filtering a list is felt (about half a second on a large file).
constexpr int kLongList = 20000;
} // namespace

StatsDialog::StatsDialog(const QString& title, QWidget* parent) : QvDialog(title, parent) {}

// prime() is virtual, so it runs here and not in the constructor, where the derived window does
// not exist yet.
int StatsDialog::openWindow()
{
    prime();
    return showModal();
}

void StatsDialog::reject()
{
    for (qv::DataSet* ds : dataSets()) {
        ds->clearFilter();
        ds->close();
    }
    QvDialog::reject();
}

void StatsDialog::addField(QHBoxLayout* row, QWidget* field, const QString& caption)
{
    row->addWidget(qv::ui::captionFor(field, caption, this));
    row->addWidget(field);
}

// The edits come back through the reference parameters and belong to this window. The second one
// has only 至 as its visible label, so its accessible name repeats the caption.
void StatsDialog::addDateRange(QHBoxLayout* row, DateEdit*& from, DateEdit*& to, const QString& caption)
{
    from = new DateEdit(this);
    to = new DateEdit(this);
    for (DateEdit* e : {from, to}) e->setFixedWidth(96);
    addField(row, from, caption);
    auto* until = new QLabel(QStringLiteral("至"), this);
    until->setBuddy(to);
    to->setAccessibleName(caption + QStringLiteral("至"));
    row->addWidget(until);
    row->addWidget(to);
}

void StatsDialog::addField(FlowLayout* row, QWidget* field, const QString& caption)
{
    row->addCaptioned(qv::ui::captionFor(field, caption, this), field);
}

// The horizontal version builds the range in a layout of its own, which is added as one group so
// that the two dates are not separated by a wrap.
void StatsDialog::addDateRange(FlowLayout* row, DateEdit*& from, DateEdit*& to, const QString& caption)
{
    auto* range = new QHBoxLayout;
    addDateRange(range, from, to, caption);
    row->addGroup(range);
}

void StatsDialog::addButtons(FlowLayout* row, StatsButtons& b, const QString& queryText)
{
    row->addStretch();
    row->addGroup(buttonRow(b, queryText));
}

QComboBox* StatsDialog::newChoice()
{
    auto* c = new QComboBox(this);
    c->setMinimumWidth(100);
    return c;
}

QLineEdit* StatsDialog::newTextFilter(int width)
{
    auto* e = new QLineEdit(this);
    e->setFixedWidth(width);
    qv::ui::registerInputMethodField(e);
    return e;
}

// Only 退出 is connected here; the window connects the other three through b.
QHBoxLayout* StatsDialog::buttonRow(StatsButtons& b, const QString& queryText)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    b.queryButton = new QPushButton(queryText, this);
    b.printButton = new QPushButton(QStringLiteral("打印"), this);
    b.exportButton = new QPushButton(QStringLiteral("导出"), this);
    b.exitButton = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* p : {b.queryButton, b.printButton, b.exportButton, b.exitButton}) {
        p->setFlat(true);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a filter field
        // could then press one of them.
        p->setAutoDefault(false);
        p->setMinimumWidth(64);
        row->addWidget(p);
    }
    b.exportButton->setToolTip(QStringLiteral("导出为Excel文件"));
    connect(b.exitButton, &QPushButton::clicked, this, &StatsDialog::reject);
    return row;
}

void StatsDialog::printReport(const qv::report::Report& r) { qv::ui::showReportPreview(r, this); }

void StatsDialog::exportGrid(DataGrid* grid, const QString& title, const QString& subtitle, const QStringList& sumColumns)
{
    qv::DataSet* ds = grid->dataSet();
    if (!ds) return;
    QStringList columns;
    // Relies on the grid and its data set numbering their columns alike.
    for (int c = 0; c < ds->columns().size(); ++c)
        if (!grid->isColumnHidden(c)) columns << ds->columns().at(c);
    QStringList sums;
    // A sum is kept only if its column is exported, so hiding a column in the grid also drops its
    // total.
    for (const QString& s : sumColumns)
        if (columns.contains(s)) sums << s;

    const QString path = qv::ui::askSavePath(this, QStringLiteral("导出为Excel文件"), QStringLiteral("saveXlsxDialog"),
                                             QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("xlsx"), title);
    if (path.isEmpty()) return;
    // A long list takes seconds: the rows are read here (the lists read from this thread's
    // connection), then written on a worker while the progress window paints; both can stop.
    ProgressWindow progress;
    progress.begin(QStringLiteral("导出Excel文件"), QStringLiteral("正在读取数据......"), true);
    const qv::xlsx::Sheet sheet = qv::xlsx::sheetOf(*ds, columns, title, subtitle, sums,
                                                    [&progress](qint64 done, qint64 total) { return progress.tick(done, total); });
    // A cancelled read may have left the sheet incomplete, so it is dropped before any file is
    // written.
    if (progress.cancelled()) {
        progress.end();
        return;
    }
    progress.setText(QStringLiteral("正在写入Excel文件......"));
    bool written = false;
    QString error;
    progress.runOnWorker(
        [&](qv::ui::Progress& p) {
            // Returning false asks the writer to stop; it then reports kExportCancelled, which is
            // told apart from a real failure below.
            written = qv::xlsx::writeXlsx(sheet, path, &error, [&p](qint64 done, qint64 total) {
                p.set(done, total);
                return !p.cancelRequested();
            });
        },
        false);
    progress.end();
    if (!written && error == qv::xlsx::kExportCancelled) return;  // stopped by the operator: nothing to say
    if (!written) {
        qv::ui::showError(error);
        return;
    }
    qv::ui::showSuccess(QStringLiteral("已导出为Excel文件：") + QDir::toNativeSeparators(path));
}

bool StatsDialog::queryPeriod(qv::DataSet& ds, const qv::Params& bounds, const qv::ui::Conditions& c)
{
    // A period of more than a month, or a list that was long last time, reads for a while.
    QDate first, last;
    // Takes the earliest and latest date among the bounds whatever their names or order, and skips
    // values that are not dates.
    for (const auto& kv : bounds) {
        const QDate d = qv::dateOf(kv.second);
        if (!d.isValid()) continue;
        if (!first.isValid() || d < first) first = d;
        if (!last.isValid() || d > last) last = d;
    }
    // Has to be worked out before the data set is closed, as recordCount() is meant to be that of
    // the last query. 1 January to 1 February is 31 days and not yet long; to 2 February is 32 and
    // is.
    const bool expectLong = (first.isValid() && first.daysTo(last) > 31) || ds.recordCount() > kLongList;
    return run([&] {
        qv::ui::BusyCursor busy;
        ProgressWindow::runBlocking(QStringLiteral("查询"), QStringLiteral("正在查询，请稍候......"), expectLong, [&] {
            ds.close();
            for (const auto& kv : bounds) ds.setParam(kv.first, kv.second);
            c.applyTo(ds);
            ds.open();
        });
    });
}

// True only if the table was rebuilt and opened. A missing period, a cancel and a database error
// all give false, though in the first two cases the emptied table is still opened.
bool StatsDialog::showWorkTable(qv::DataSet& ds, const QString& table, const std::optional<qv::stats::Period>& p,
                                const std::function<void(const qv::stats::Period&)>& rebuild, const qv::ui::Conditions& c)
{
    bool cancelled = false;
    const bool ok = run([&] {
        qv::ui::BusyCursor busy;
        ds.close();
        if (p) cancelled = !rebuildWithProgress([&] { rebuild(*p); });
        // After a cancel the rollback brings back the rows of the previous run, which would not
        // match the dates now chosen, so they are deleted.
        if (!p || cancelled) mainDb().exec(QStringLiteral("delete from [%1]").arg(table));
        c.applyTo(ds);
        ds.open();
    });
    return ok && p.has_value() && !cancelled;
}

bool StatsDialog::rebuildWithProgress(const std::function<void()>& rebuild)
{
    // A long period takes seconds: the work table is filled on a worker while the progress window
    // paints above this window. 取消 stops the running statement; the run's transaction rolls back.
    ProgressWindow progress;
    progress.begin(QStringLiteral("统计"), QStringLiteral("正在统计，请稍候......"), true);
    progress.setCancelAction([] { mainDb().interrupt(); });
    try {
        progress.runOnWorker([&](qv::ui::Progress& p) {
            // interrupt() reaches only a statement that is running, so a cancel made before the
            // worker starts is caught here.
            if (!p.cancelRequested()) rebuild();
        });
    } catch (const qv::DbError&) {
        progress.end();
        // An interrupted statement also ends in a DbError; after a cancel that is the expected
        // end, otherwise the error goes on to run().
        if (progress.cancelled()) return false;
        throw;
    }
    progress.end();
    // A cancel that raised no error, such as one made before the rebuild began, still counts as
    // stopped.
    return !progress.cancelled();
}

// Catches DbError only; other exceptions pass through to the caller.
bool StatsDialog::run(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
}
