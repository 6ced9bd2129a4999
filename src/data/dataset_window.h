#pragma once
// The rows of a big list without holding them all: the query's order as one rowid per row (read a
// chunk at a time where the order can be continued from the last row read), the rows on screen
// read in pages by rowid, and per-column packed texts for filters.
#include "data/dataset.h"

#include <deque>
#include <optional>
#include <unordered_map>

namespace qv {

// A plain select of one table split where a windowed read rewrites it.
struct SelectParts {
    QString list;       // the select list as written
    QString table;      // the one table read
    QString where;      // "where ..." or empty
    QString orderBy;    // "order by ..." or empty
    QStringList items;  // the list split at its top-level commas
};
// Empty for anything but "select <list> from [table] [where ...] [order by ...]" (joins, groups).
std::optional<SelectParts> splitSelect(const QString& sql);

class RowWindow {
public:
    static constexpr int kPage = 64;       // rows read at a time: a screen and the rows a grid measures
    static constexpr int kKeptPages = 64;  // pages kept besides edited and appended rows
    static constexpr int kFirstKeys = 4 * kPage;  // keys read at open when the rest can follow later

    // Reads the keys of the statement's rows in its order and the columns it returns (with the
    // texts of the one column it is ordered by, if orderTexts). Null when the statement cannot be
    // read by key in the same order: it is then read whole.
    static std::unique_ptr<RowWindow> open(Database& db, const QString& name, const QString& sql, const Params& params,
                                           QStringList* columns, QVector<ColumnKind>* kinds,
                                           QVector<QPair<QString, QString>>* origins, bool orderTexts = true);

    // The keys read so far. All of them are read at open unless the statement is in the table's
    // order or in that of one column whose index gives it (ties by rowid): then the first
    // kFirstKeys, and the rest by readKeys, each chunk continuing from the last row read.
    int size() const { return int(m_keys.size()); }
    bool keysDone() const { return m_keysDone; }
    // Reads up to maxKeys more keys; true once every key is read.
    bool readKeys(int maxKeys);
    void readAllKeys();
    bool has(int raw) const;
    // Reads the rows not held yet among these raw positions, in one statement.
    void fetch(const QVector<int>& raws);
    // A held row (fetch it first); a row gone from the table meanwhile reads as nulls.
    const QVector<QVariant>& row(int raw) const;
    // The row kept in memory for an edit: it is no longer re-read from the table.
    QVector<QVariant>& pin(int raw);
    void changed(int raw, int column);
    void append(qint64 key, const QVector<QVariant>& row);
    void remove(int raw);

    // The texts of result column c for every row, read on first use.
    const TextColumn& texts(int c);
    // Reads up to maxRows more of them (the keys first); true once texts(c) is ready.
    bool readTexts(int c, int maxRows);
    // Calls fn(raw, row) for every row in order, a page at a time (custom filters).
    void forEach(const std::function<void(int raw, const QVector<QVariant>& row)>& fn);

private:
    RowWindow(Database& db, SelectParts parts, Params params, int columns);
    // Whether the order can be continued chunk by chunk, and how; false leaves the full read.
    bool setUpChunks(const QString& sql, int textColumn);
    QString chunkSql() const;
    struct PartialTexts {
        TextColumn col;
        QString expr;
        QStringList conditions;
        bool byValue = false;  // along the column's index, else by rowid
        bool nonEmpty = false; // only texts other than the empty one are read
        bool started = false;
        bool reserved = false;
        QVariant lastValue;
        qint64 lastKey = 0;
    };
    QString textSql(const PartialTexts& part) const;
    const QVector<QVariant>* held(qint64 key) const;
    int rawOf(qint64 key);
    QString columnExpression(int c) const;
    int orderColumn() const;  // the result column the statement is ordered by alone, or -1
    // Result column c is a column of the table declared as text (it can hold no number).
    bool holdsOnlyTexts(int c);
    void loadDeclaredTypes();

    Database& m_db;
    SelectParts m_parts;
    Params m_params;
    int m_columnCount;
    QVector<QPair<QString, QString>> m_origins;
    QVector<qint64> m_keys;
    std::unordered_map<qint64, QVector<QVariant>> m_cache;
    std::deque<std::vector<qint64>> m_pages;
    std::unordered_map<qint64, QVector<QVariant>> m_pinned;
    // Row position by rowid, rebuilt after an append or delete.
    bool m_rawValid = false;
    bool m_dense = true;
    QVector<int> m_rawByKey;
    QVector<QPair<qint64, int>> m_sortedKeys;
    std::vector<std::pair<qint64, qsizetype>> m_chunkRows;  // key and text start of each row of a text chunk
    std::unordered_map<int, TextColumn> m_texts;
    std::unordered_map<int, PartialTexts> m_partialTexts;  // being read a chunk at a time
    QHash<QString, QString> m_declaredTypes;  // of the table's columns, read on first use

    // The chunked key read: ordered by the table's rowid, or by m_chunkColumn (nulls first in
    // ascending order, last in descending), ties in rowid order as the column's index holds them.
    bool m_keysDone = true;
    QString m_chunkColumn;       // "[column]", or empty: rowid order
    QStringList m_chunkTerms;    // the order's terms: the column, or expressions of it
    bool m_chunkDesc = false;
    bool m_chunkNulls = false;   // reading the rows whose column is null
    bool m_chunkStarted = false; // a row of this phase was read: continue after it
    QVector<QVariant> m_lastValues;  // of the terms, at the last row read
    qint64 m_lastKey = 0;
    int m_chunkTextColumn = -1;  // the result column whose texts come with the keys
};

} // namespace qv
