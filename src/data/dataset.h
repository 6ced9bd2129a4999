#pragma once
// A shared data-access object: an SQL text with named parameters and, once opened, its rows in
// memory with a cursor, a client-side filter and write-through append/edit/delete.
#include "data/db.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qv {

class RowWindow;

// The texts of one column for every row, packed in one buffer: what filters on big lists scan.
class TextColumn {
public:
    int size() const { return int(m_spans.size()); }
    QStringView at(int row) const { const auto& s = m_spans[row]; return QStringView(m_pool).mid(s.first, s.second); }
    void resize(int rows) { m_spans.resize(rows); }
    // Room for this many rows and characters, so that a reader filling a big column grows less.
    void reserve(int rows, qsizetype chars);
    // The text of a value as filters compare it (QVariant::toString), at the end or in place.
    void append(QStringView text);
    void set(int row, QStringView text);
    void remove(int row);
    // For readers that append a row's text to pool() themselves: it started at `start`.
    QString* pool() { return &m_pool; }
    void endText(int row, qsizetype start) { endText(row, start, m_pool.size()); }
    // The same for a text that ends at `end` (a reader that appended several texts first).
    void endText(int row, qsizetype start, qsizetype end);
    // Marks the rows whose text contains `needle` (as QStringView::contains), searching the packed
    // buffer as a whole rather than row by row.
    void markContaining(QStringView needle, std::vector<char>* rows) const;

private:
    QString m_pool;
    QVector<QPair<qint32, qint32>> m_spans;  // per row: start and length in m_pool
    QVector<QPair<qint32, int>> m_byStart;   // (start, row) in pool order; replaced texts stay behind
};

// A row filter on the rows in memory: equality, literal substring, and/or of those.
class RowFilter {
public:
    using Test = std::function<bool(const QVector<QVariant>& row)>;
    using Binder = std::function<Test(const QStringList& columns)>;

    RowFilter() = default;
    // The column's text equals the value's text.
    static RowFilter equals(const QString& column, const QVariant& value);
    // The column's text contains the typed text, taken literally (quotes and "*" match themselves).
    static RowFilter contains(const QString& column, const QString& text);
    static RowFilter custom(Binder binder);
    // The member searches: 会员卡号 contains the text, or 会员姓名 contains it.
    static RowFilter cardOrName(const QString& text);
    RowFilter operator&&(const RowFilter& other) const;
    RowFilter operator||(const RowFilter& other) const;
    bool isEmpty() const { return !m_node; }
    Test bind(const QStringList& columns) const;

    // The columns the filter reads; false when part of it is a custom test that needs whole rows.
    bool columnsRead(QStringList* columns) const;
    // Which of `rows` rows pass, from each read column's packed texts (null: a column the rows lack).
    std::vector<char> match(int rows, const std::function<const TextColumn*(const QString& column)>& textsOf) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_node;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    DataSet(Database& db, const QString& name, const QString& sql = {}, QObject* parent = nullptr);
    ~DataSet() override;

    const QString& name() const { return m_name; }
    Database& database() const { return m_db; }

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    DataSet& setParam(const QString& name, const QVariant& value);
    void clearParams() { m_params.clear(); }

    // Runs the select and keeps its rows; a reopened object shows the rows of its current text.
    void open();
    // A big list: open() then keeps the query's order as one key per row and reads the rows on
    // screen in pages (see RowWindow). Statements that cannot be read so are read whole.
    void setWindowed(bool on) { m_wantWindow = on; }
    bool isWindowed() const { return m_window != nullptr; }
    // A windowed list ordered by one of its columns reads that column's texts with its keys (what
    // a search on it scans); off for a list never searched by it, whose keys then come quicker.
    void setOrderTextsWithKeys(bool on) { m_orderTextsWithKeys = on; }
    // Reads the texts of these columns for every row now (what a filter on them scans), so that
    // the first filter does not wait for them.
    void prefetchColumns(const QStringList& columns);
    // The same a chunk of up to maxRows at a time (the rest of the keys first); true when done.
    bool prefetchStep(const QStringList& columns, int maxRows);
    // The texts of a column for every row in the query's order, filter or not (as filters compare
    // them); null for a column the object does not have. Valid until the rows change.
    const TextColumn* columnTexts(const QString& column);
    // Runs an insert, update or delete; returns the number of rows changed.
    int execSql();
    void close();
    bool isOpen() const { return m_open; }
    // Re-runs the select keeping the cursor on the same row position where possible.
    void requery();

    // Columns as the statement returns them, in statement order.
    const QStringList& columns() const { return m_columns; }
    ColumnKind columnKind(int column) const { return m_kinds.value(column, ColumnKind::Other); }
    int columnIndex(const QString& column) const { return m_columns.indexOf(column); }

    // Cursor over the rows that pass the filter. A windowed list may read its keys a chunk at a
    // time after open, as its grid is scrolled to the end (rowsAppended): recordCount and every
    // move past the rows read so far read the rest first; knownCount does not.
    int recordCount() const;
    int knownCount() const { return int(m_visible.size()); }
    bool keysPending() const;
    // Reads up to maxKeys more keys of such a list now; true once all are read. Quietly: the
    // new rows are announced (rowsAppended) only with the last keys.
    bool readMoreKeys(int maxKeys, bool quietly = false);
    void readAllKeys();
    bool isEmpty() const { return m_visible.isEmpty(); }
    bool eof() const { return m_eof || m_visible.isEmpty(); }
    bool bof() const { return m_bof || m_visible.isEmpty(); }
    void first();
    void last();
    void next();
    void prior();
    int recNo() const { return m_cur; }  // 0-based among visible rows, -1 when empty
    void setRecNo(int row);
    // Moves to the first visible row whose column equals the value; false when there is none.
    bool locate(const QString& column, const QVariant& value);

    // Values of the current row by column name; an absent column or an empty set gives null.
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;
    int toInt(const QString& column) const;
    double toDouble(const QString& column) const;
    bool toBool(const QString& column) const;
    QDate date(const QString& column) const;
    QDateTime dateTime(const QString& column) const;
    // Raw access for grids: the visible row i (read with its page when the list is windowed; the
    // reference stays valid until rows are read again).
    const QVector<QVariant>& row(int visibleRow) const;

    void setFilter(const RowFilter& filter);
    void clearFilter();
    bool isFiltered() const { return !m_filter.isEmpty(); }

    // Write-through to the table of a single-table select: the change is in the file at once.
    // Columns the table does not have (computed or renamed ones) are kept in memory only.
    void appendRow(const QVariantMap& values);
    void editRow(const QVariantMap& changes);
    void deleteRow();

Q_SIGNALS:
    void rowsReset();                  // opened, closed, filtered, appended or deleted
    void rowsAppended(int first, int last);  // more keys read: visible rows first..last are new
    void rowEdited(int visibleRow);
    void currentChanged(int visibleRow);

private:
    void applyFilter();
    int rawCount() const;
    QVector<QVariant>& editableRow(int visibleRow);
    // The texts of a column for every raw row; null for a column the object does not have.
    const TextColumn* texts(const QString& column);
    QString targetTable() const;
    QString identityWhere(const QVector<QVariant>& row, Params* params) const;
    // The "[column]=:parameter" conditions of the statement's where clause, with their bound values.
    QVector<QPair<QString, QVariant>> statementEqualities() const;
    // The column of the table that result column c is read from; empty for a computed column, one
    // of another table, or a column the object does not have.
    QString tableColumnOf(int c, const QString& table) const;
    int counterColumn(const QString& table) const;

    Database& m_db;
    QString m_name;
    QString m_sql;
    Params m_params;
    bool m_open = false;
    QStringList m_columns;
    QVector<ColumnKind> m_kinds;
    QVector<QPair<QString, QString>> m_origins;
    QVector<QVector<QVariant>> m_rows;            // read whole
    std::unique_ptr<RowWindow> m_window;   // or windowed
    std::map<int, TextColumn> m_wholeTexts;  // columnTexts() of a set read whole
    bool m_wantWindow = false;
    bool m_orderTextsWithKeys = true;
    QVector<int> m_visible;
    RowFilter m_filter;
    int m_cur = -1;
    int m_announced = 0;  // visible rows the grids were told of (rowsReset, rowsAppended)
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace qv
