/*
 * Holds one statement's result as a list with a cursor, an in-memory filter and edits written back
 * to the table. open reads either whole rows into m_rows or, for a big list, row keys into a
 * RowWindow that fetches rows in pages. m_visible maps the row numbers callers use to these raw
 * rows; filtering rebuilds it, and the cursor m_cur counts in it. While keys are pending, methods
 * that need the end of the list read the rest first. Edits go to the database before the copy in
 * memory. RowFilter and TextColumn let a big list be filtered by scanning packed column text.
 */
#include "data/dataset.h"

#include "data/dataset_window.h"
#include "data/values.h"


#include <QRegularExpression>

#include <algorithm>

namespace qv {

void TextColumn::append(QStringView text)
{
    m_spans.append({0, 0});
    set(int(m_spans.size()) - 1, text);
}

// The new text goes to the end of the pool and the old one stays there unused, so a longer text
// can replace a shorter one without moving others. Starts added this way come in rising order,
// which the search in markContaining relies on.
void TextColumn::set(int row, QStringView text)
{
    const qsizetype start = m_pool.size();
    m_pool.append(text);
    endText(row, start);
}

void TextColumn::reserve(int rows, qsizetype chars)
{
    m_spans.reserve(rows);
    m_byStart.reserve(rows);
    m_pool.reserve(chars);
}

void TextColumn::endText(int row, qsizetype start, qsizetype end)
{
    m_spans[row] = {qint32(start), qint32(end - start)};
    m_byStart.append({qint32(start), row});
}

// Rows above the removed one move down by one in both tables; the removed text itself stays in the
// pool, where markContaining no longer finds a row for it.
void TextColumn::remove(int row)
{
    m_spans.remove(row);
    QVector<QPair<qint32, int>> kept;
    kept.reserve(m_byStart.size());
    for (const auto& [start, r] : m_byStart) {
        if (r != row) kept.append({start, r > row ? r - 1 : r});
    }
    m_byStart = std::move(kept);
}

// Searches the whole pool in one pass instead of row by row, then maps a hit to its row by its
// start. With "ab" and "cab" packed as "abcab", the needle "bc" hits at 1 but runs past the first
// text, which ends at 2, and is refused; "ab" hits at 0 and at 3 and marks both rows.
void TextColumn::markContaining(QStringView needle, std::vector<char>* rows) const
{
    if (needle.isEmpty()) {
        std::fill(rows->begin(), rows->end(), 1);
        return;
    }
    const QStringView all(m_pool);
    qsizetype from = 0;
    while ((from = all.indexOf(needle, from)) >= 0) {
        // The text this hit starts in: the last one starting at or before it.
        auto it = std::upper_bound(m_byStart.begin(), m_byStart.end(), from,
                                   [](qsizetype at, const QPair<qint32, int>& e) { return at < e.first; });
        // A hit before the first known start lies in text left behind by a removed row.
        if (it == m_byStart.begin()) { ++from; continue; }
        --it;
        const auto& span = m_spans[it->second];
        const bool current = span.first == it->first;  // not a text replaced since
        if (current && from + needle.size() <= span.first + span.second) {
            (*rows)[size_t(it->second)] = 1;
            from = span.first + span.second;  // the row is in: on to the next text
        } else {
            ++from;
        }
    }
}

// One condition of a filter tree. Equals and Contains use column and text, And and Or use a and b.
// Nodes are const once built, so combined filters share their parts instead of copying them.
struct RowFilter::Node {
    enum Kind { Equals, Contains, And, Or, Custom } kind;
    QString column;
    QString text;
    std::shared_ptr<const Node> a, b;
    Binder custom;
};

RowFilter RowFilter::equals(const QString& column, const QVariant& value)
{
    RowFilter f;
    f.m_node = std::make_shared<const Node>(Node{Node::Equals, column, value.toString(), {}, {}, {}});
    return f;
}

RowFilter RowFilter::contains(const QString& column, const QString& text)
{
    RowFilter f;
    f.m_node = std::make_shared<const Node>(Node{Node::Contains, column, text, {}, {}, {}});
    return f;
}

RowFilter RowFilter::cardOrName(const QString& text)
{
    return contains(QStringLiteral("会员卡号"), text) || contains(QStringLiteral("会员姓名"), text);
}

RowFilter RowFilter::custom(Binder binder)
{
    RowFilter f;
    f.m_node = std::make_shared<const Node>(Node{Node::Custom, {}, {}, {}, {}, std::move(binder)});
    return f;
}

// A default filter has no node and passes each row, so joined by && it changes nothing, while
// joined by || it lets everything through.
RowFilter RowFilter::operator&&(const RowFilter& other) const
{
    RowFilter f;
    f.m_node = std::make_shared<const Node>(Node{Node::And, {}, {}, m_node, other.m_node, {}});
    return f;
}

RowFilter RowFilter::operator||(const RowFilter& other) const
{
    RowFilter f;
    f.m_node = std::make_shared<const Node>(Node{Node::Or, {}, {}, m_node, other.m_node, {}});
    return f;
}

namespace {

using Node = RowFilter::Node;

// Looks up the column positions once, so the returned test needs no name search per row. A column
// that is not in the list gives position -1 and its condition rejects the row; no node at all
// accepts it.
RowFilter::Test bindNode(const Node* n, const QStringList& cols)
{
    if (!n) return [](const QVector<QVariant>&) { return true; };
    switch (n->kind) {
    case Node::Equals: {
        const int i = cols.indexOf(n->column);
        const QString want = n->text;
        return [i, want](const QVector<QVariant>& row) { return i >= 0 && row.value(i).toString() == want; };
    }
    case Node::Contains: {
        const int i = cols.indexOf(n->column);
        const QString text = n->text;
        return [i, text](const QVector<QVariant>& row) { return i >= 0 && row.value(i).toString().contains(text); };
    }
    case Node::And: {
        RowFilter::Test ta = bindNode(n->a.get(), cols), tb = bindNode(n->b.get(), cols);
        return [ta, tb](const QVector<QVariant>& row) { return ta(row) && tb(row); };
    }
    case Node::Or: {
        RowFilter::Test ta = bindNode(n->a.get(), cols), tb = bindNode(n->b.get(), cols);
        return [ta, tb](const QVector<QVariant>& row) { return ta(row) || tb(row); };
    }
    case Node::Custom: return n->custom(cols);
    }
    return {};
}

// Collects the columns a filter reads and says whether their text is enough to decide it. A custom
// condition in the tree gives false, and the list may then be half filled.
bool nodeColumns(const Node* n, QStringList* out)
{
    if (!n) return true;
    switch (n->kind) {
    case Node::Equals:
    case Node::Contains:
        if (!out->contains(n->column)) out->append(n->column);
        return true;
    case Node::And:
    case Node::Or: return nodeColumns(n->a.get(), out) && nodeColumns(n->b.get(), out);
    case Node::Custom: return false;
    }
    return false;
}

std::vector<char> matchNode(const Node* n, int rows, const std::function<const TextColumn*(const QString&)>& textsOf)
{
    if (!n) return std::vector<char>(size_t(rows), 1);
    std::vector<char> r(size_t(rows), 0);
    switch (n->kind) {
    case Node::Equals:
    case Node::Contains: {
        const TextColumn* t = textsOf(n->column);
        if (!t) return r;
        const QStringView want(n->text);
        if (n->kind == Node::Equals) {
            for (int i = 0; i < rows; ++i) r[size_t(i)] = t->at(i) == want;
        } else {
            t->markContaining(want, &r);
        }
        return r;
    }
    case Node::And: {
        r = matchNode(n->a.get(), rows, textsOf);
        const std::vector<char> b = matchNode(n->b.get(), rows, textsOf);
        for (size_t i = 0; i < r.size(); ++i) r[i] = r[i] && b[i];
        return r;
    }
    case Node::Or: {
        r = matchNode(n->a.get(), rows, textsOf);
        const std::vector<char> b = matchNode(n->b.get(), rows, textsOf);
        for (size_t i = 0; i < r.size(); ++i) r[i] = r[i] || b[i];
        return r;
    }
    case Node::Custom: break;
    }
    return r;
}

} // namespace

RowFilter::Test RowFilter::bind(const QStringList& columns) const { return bindNode(m_node.get(), columns); }

bool RowFilter::columnsRead(QStringList* columns) const { return nodeColumns(m_node.get(), columns); }

std::vector<char> RowFilter::match(int rows, const std::function<const TextColumn*(const QString&)>& textsOf) const
{
    return matchNode(m_node.get(), rows, textsOf);
}

DataSet::DataSet(Database& db, const QString& name, const QString& sql, QObject* parent)
    : QObject(parent), m_db(db), m_name(name), m_sql(sql)
{
    setObjectName(name);
}

DataSet::~DataSet() = default;

// Parameters belong to the old statement and are dropped, so setParam has to follow setSql.
void DataSet::setSql(const QString& sql)
{
    if (m_open) close();
    m_sql = sql;
    m_params.clear();
}

// A leading colon is dropped, so :hykh and hykh name the same parameter, and a second value
// replaces the first.
DataSet& DataSet::setParam(const QString& name, const QVariant& value)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (auto& p : m_params) {
        if (p.first == key) { p.second = value; return *this; }
    }
    m_params.append({key, value});
    return *this;
}

void DataSet::open()
{
    // Results are gathered in locals and moved in at the end: if the query throws, the set keeps
    // its earlier rows.
    QStringList cols;
    QVector<ColumnKind> kinds;
    QVector<QPair<QString, QString>> origins;
    std::unique_ptr<RowWindow> window;
    QVector<QVector<QVariant>> rows;
    if (m_wantWindow) window = RowWindow::open(m_db, m_name, m_sql, m_params, &cols, &kinds, &origins, m_orderTextsWithKeys);
    if (!window) m_db.query(m_sql, m_params, &cols, &rows, &kinds, &origins);
    m_columns = std::move(cols);
    m_rows = std::move(rows);
    m_window = std::move(window);
    m_kinds = std::move(kinds);
    m_origins = std::move(origins);
    m_open = true;
    applyFilter();
}

bool DataSet::keysPending() const { return m_window && !m_window->keysDone(); }

// The full count needs the remaining keys, so this const method may read them and emit
// rowsAppended.
int DataSet::recordCount() const
{
    if (keysPending()) const_cast<DataSet*>(this)->readAllKeys();
    return int(m_visible.size());
}

bool DataSet::readMoreKeys(int maxKeys, bool quietly)
{
    if (!keysPending()) return true;
    const int before = rawCount();
    const bool done = m_window->readKeys(maxKeys);
    // Keys are read on only while no filter is set (a filter reads them all first).
    const int after = rawCount();
    for (int i = before; i < after; ++i) m_visible.append(i);
    if (m_cur < 0 && !m_visible.isEmpty()) { m_cur = 0; m_bof = true; m_eof = false; }
    // A grid is told of new rows once per read it asked for, or once at the end of a reading
    // done for other reasons (each change of a grid's row count costs the grid per row).
    if ((!quietly || done) && m_visible.size() > m_announced) {
        // With 4096 rows announced, a quiet read up to 8192 says nothing, and the quiet read that
        // finishes at 9000 emits rowsAppended(4096, 8999).
        const int first = m_announced;
        m_announced = int(m_visible.size());
        Q_EMIT rowsAppended(first, m_announced - 1);
    }
    return done;
}

void DataSet::readAllKeys()
{
    while (!readMoreKeys(1 << 20)) {
    }
}

int DataSet::execSql()
{
    return m_db.exec(m_sql, m_params);
}

void DataSet::close()
{
    const bool was = m_open || !m_rows.isEmpty();
    m_open = false;
    m_rows.clear();
    m_window.reset();
    m_visible.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_announced = 0;
    if (was) Q_EMIT rowsReset();
}

void DataSet::requery()
{
    // The place is kept by row number, not by record: if rows were added or deleted ahead of it,
    // another record may become current.
    const int keep = m_cur;
    open();
    if (keep >= 0 && !m_visible.isEmpty()) setRecNo(qMin(keep, int(m_visible.size()) - 1));
}

int DataSet::rawCount() const { return m_window ? m_window->size() : int(m_rows.size()); }

const QVector<QVariant>& DataSet::row(int visibleRow) const
{
    const int raw = m_visible[visibleRow];
    if (!m_window) return m_rows[raw];
    if (!m_window->has(raw)) {
        // The page of visible rows this one is in, read in one statement.
        const int first = visibleRow - visibleRow % RowWindow::kPage;
        // With a page of 100, visible row 250 would fetch rows 200 to 299. Pages are cut from the
        // visible rows, so a filtered list does not fetch hidden ones.
        const int last = qMin(int(m_visible.size()), first + RowWindow::kPage);
        m_window->fetch(m_visible.mid(first, last - first));
    }
    return m_window->row(raw);
}

QVector<QVariant>& DataSet::editableRow(int visibleRow)
{
    return m_window ? m_window->pin(m_visible[visibleRow]) : m_rows[m_visible[visibleRow]];
}

const TextColumn* DataSet::texts(const QString& column)
{
    const int c = columnIndex(column);
    if (c < 0 || !m_window) return nullptr;
    readAllKeys();
    return &m_window->texts(c);
}

const TextColumn* DataSet::columnTexts(const QString& column)
{
    if (m_window) return texts(column);
    const int c = columnIndex(column);
    if (c < 0) return nullptr;
    TextColumn& t = m_wholeTexts[c];
    t = TextColumn();
    for (const auto& r : m_rows) t.append(r.value(c).toString());
    return &t;
}

bool DataSet::prefetchStep(const QStringList& columns, int maxRows)
{
    if (!m_window) return true;
    // The answer is false even when this step read the last keys, because the columns still have
    // to be read. The step is quiet, so grids hear of the new rows once, at the end.
    if (keysPending()) return readMoreKeys(maxRows, true) && false;
    for (const QString& column : columns) {
        const int c = columnIndex(column);
        if (c >= 0 && !m_window->readTexts(c, maxRows)) return false;
    }
    return true;
}

void DataSet::prefetchColumns(const QStringList& columns)
{
    if (!m_window) return;
    for (const QString& c : columns) texts(c);
}

void DataSet::applyFilter()
{
    // The window is asked directly, as DataSet::readAllKeys would add and announce unfiltered
    // rows. The keys must be complete here, since texts would otherwise add such rows to m_visible
    // while it is being rebuilt.
    if (!m_filter.isEmpty() && keysPending()) m_window->readAllKeys();
    const int n = rawCount();
    m_visible.clear();
    m_visible.reserve(n);
    QStringList read;
    if (m_filter.isEmpty()) {
        for (int i = 0; i < n; ++i) m_visible.append(i);
    } else if (m_window && m_filter.columnsRead(&read)) {
        // Big lists: the packed texts of the filtered columns are scanned, no row is read.
        const std::vector<char> pass = m_filter.match(n, [this](const QString& c) { return texts(c); });
        for (int i = 0; i < n; ++i)
            if (pass[size_t(i)]) m_visible.append(i);
    } else if (m_window) {
        const auto test = m_filter.bind(m_columns);
        m_window->forEach([&](int raw, const QVector<QVariant>& row) { if (test(row)) m_visible.append(raw); });
    } else {
        const auto test = m_filter.bind(m_columns);
        for (int i = 0; i < n; ++i)
            if (test(m_rows[i])) m_visible.append(i);
    }
    m_cur = m_visible.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.isEmpty();
    m_announced = int(m_visible.size());
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_cur);
}

// setRecNo clears both end flags, so m_bof is set after it.
void DataSet::first() { setRecNo(0); m_bof = true; }
void DataSet::last()
{
    // The last row is not known until the keys are complete. m_eof stays false on a filled list
    // until next is called on the last row.
    readAllKeys();
    setRecNo(int(m_visible.size()) - 1);
    m_eof = m_visible.isEmpty();
}

void DataSet::next()
{
    if (m_visible.isEmpty()) { m_eof = true; return; }
    // At the end of the keys read so far, more are fetched before the list counts as finished. The
    // cursor then stays on the last row with m_eof set, so a loop that runs until m_eof visits
    // that row once.
    if (m_cur + 1 >= m_visible.size()) readMoreKeys(4096);
    if (m_cur + 1 >= m_visible.size()) { m_eof = true; return; }
    ++m_cur;
    m_bof = false;
    m_eof = false;
    Q_EMIT currentChanged(m_cur);
}

void DataSet::prior()
{
    if (m_visible.isEmpty()) { m_bof = true; return; }
    if (m_cur <= 0) { m_bof = true; return; }
    --m_cur;
    m_bof = false;
    m_eof = false;
    Q_EMIT currentChanged(m_cur);
}

// Numbers out of range are brought to the nearest row: in a list of 10, 25 becomes 9 and -3
// becomes 0. The end flags are cleared even if the cursor does not move.
void DataSet::setRecNo(int row)
{
    if (row >= m_visible.size()) readAllKeys();
    if (m_visible.isEmpty()) { m_cur = -1; m_eof = m_bof = true; return; }
    row = qBound(0, row, int(m_visible.size()) - 1);
    m_bof = m_eof = false;
    if (row == m_cur) return;
    m_cur = row;
    Q_EMIT currentChanged(m_cur);
}

// Compares as text and searches the visible rows from the top, so a record hidden by the filter is
// not found. Without a match the cursor stays put.
bool DataSet::locate(const QString& column, const QVariant& value)
{
    const int c = columnIndex(column);
    if (c < 0) return false;
    const QString want = value.toString();
    readAllKeys();
    if (const TextColumn* t = texts(column)) {
        for (int i = 0; i < m_visible.size(); ++i) {
            if (t->at(m_visible[i]) == want) { setRecNo(i); return true; }
        }
        return false;
    }
    for (int i = 0; i < m_visible.size(); ++i) {
        if (m_rows[m_visible[i]].value(c).toString() == want) { setRecNo(i); return true; }
    }
    return false;
}

QVariant DataSet::value(const QString& column) const
{
    if (m_cur < 0 || m_cur >= m_visible.size()) return {};
    const int c = m_columns.indexOf(column);
    if (c < 0) return {};
    return row(m_cur).value(c);
}

QString DataSet::text(const QString& column) const { return value(column).toString(); }
int DataSet::toInt(const QString& column) const { return int(value(column).toLongLong()); }
double DataSet::toDouble(const QString& column) const { return value(column).toDouble(); }
bool DataSet::toBool(const QString& column) const { return value(column).toLongLong() != 0; }
QDate DataSet::date(const QString& column) const { return dateOf(value(column)); }
QDateTime DataSet::dateTime(const QString& column) const { return dateTimeOf(value(column)); }

void DataSet::setFilter(const RowFilter& filter)
{
    m_filter = filter;
    if (m_open) applyFilter();
}

void DataSet::clearFilter()
{
    m_filter = RowFilter();
    if (m_open) applyFilter();
}

QString DataSet::targetTable() const
{
    // The table of a plain single-table select: "... from [表] [where|order ...]".
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s*\\[([^\\]]+)\\]\\s*+(?!,)"),
                                       QRegularExpression::CaseInsensitiveOption);
    // The table name must not be followed by a comma. The possessive blank match cannot give a
    // blank back to satisfy that test, so "from [A] ,[B]" is refused just like "from [A],[B]".
    const auto m = re.match(m_sql);
    if (!m.hasMatch()) throw DbError(m_name + QStringLiteral("：不是可更新的单表查询"));
    return m.captured(1);
}

QVector<QPair<QString, QVariant>> DataSet::statementEqualities() const
{
    // Only a where clause of plain conditions joined by "and": with "or" a condition need not hold.
    static const QRegularExpression whereRe(QStringLiteral("\\bwhere\\b(.*?)(?:\\border\\s+by\\b|$)"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // An opening parenthesis counts like "or", which rules out subselects. [会员卡号]=:hykh and
    // [服务编号]=:fwbh gives two pairs; [日期]>=:time1 gives none.
    static const QRegularExpression orRe(QStringLiteral("\\bor\\b|\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression eqRe(QStringLiteral("\\[([^\\]]+)\\]\\s*=\\s*:(\\w+)"));
    QVector<QPair<QString, QVariant>> out;
    const auto where = whereRe.match(m_sql);
    if (!where.hasMatch() || orRe.match(where.captured(1)).hasMatch()) return out;
    for (auto it = eqRe.globalMatch(where.captured(1)); it.hasNext();) {
        const auto m = it.next();
        // The values are those set now, so parameters have to stay as they were at open while its
        // rows are edited.
        for (const auto& [name, value] : m_params) {
            const QString bare = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
            if (bare == m.captured(2)) out.append({m.captured(1), value});
        }
    }
    return out;
}

// Gives the table's own name for a result column, or an empty string when it comes from elsewhere.
// In ADODS_spxm the column 单价 is read from 预售单价, so that is where an edit is written.
QString DataSet::tableColumnOf(int c, const QString& table) const
{
    if (c < 0 || c >= m_columns.size()) return {};
    if (c < m_origins.size()) {
        const auto& o = m_origins[c];
        return o.first.compare(table, Qt::CaseInsensitive) == 0 ? o.second : QString();
    }
    // No origin known (not opened yet): a column of the same name in the table.
    return m_db.tableColumns(table).contains(m_columns[c]) ? m_columns[c] : QString();
}

// Goes by origin, not by alias: in ADODS_xzxfsp the column shown as 编号 is read from 商品编号 and does
// not count.
int DataSet::counterColumn(const QString& table) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (tableColumnOf(c, table) == QStringLiteral("编号")) return c;
    return -1;
}

// Builds the condition that finds one row again from the values in memory, so it has to run before
// those are overwritten. If a compared column was changed elsewhere, nothing matches and the
// caller throws.
QString DataSet::identityWhere(const QVector<QVariant>& row, Params* params) const
{
    const QString table = targetTable();
    const int idCol = counterColumn(table);
    if (idCol >= 0 && m_kinds.value(idCol) == ColumnKind::Integer) {
        params->append({QStringLiteral("w_id"), row.value(idCol)});
        return QStringLiteral("[编号]=:w_id");
    }
    // No counter: the row is the first one holding every value read from the table.
    QStringList conds;
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString col = tableColumnOf(i, table);
        if (col.isEmpty()) continue;
        const QString p = QStringLiteral("w%1").arg(i);
        // IS also matches null with null, which = does not; the limit 1 below keeps duplicates
        // from being changed together.
        conds << QStringLiteral("[%1] IS :%2").arg(col, p);
        params->append({p, row.value(i)});
    }
    if (conds.isEmpty()) throw DbError(m_name + QStringLiteral("：不是可更新的单表查询"));
    // The statement's own "[列]=:参数" conditions belong to the row too: a member's journal row that
    // holds the same values as another member's must not stand for it.
    int k = 0;
    // For ADOQ_hyjcxx this adds [会员卡号] IS :we0, a column the select does not return. The prefix
    // keeps these names apart from w0, w1 and so on above.
    for (const auto& [column, value] : statementEqualities()) {
        const QString p = QStringLiteral("we%1").arg(k++);
        conds << QStringLiteral("[%1] IS :%2").arg(column, p);
        params->append({p, value});
    }
    return QStringLiteral("rowid=(select rowid from [%1] where %2 limit 1)").arg(table, conds.join(QStringLiteral(" and ")));
}

void DataSet::appendRow(const QVariantMap& values)
{
    readAllKeys();  // the new row goes after all of them, and is not read again with them
    const QString table = targetTable();
    const QStringList tableCols = m_db.tableColumns(table);
    QStringList names, marks;
    Params params;
    int i = 0;
    for (auto it = values.begin(); it != values.end(); ++it, ++i) {
        // A column of the object goes to the table column it is read from (none when computed);
        // any other name is taken as a column of the table.
        const int c = columnIndex(it.key());
        const QString col = c >= 0 ? tableColumnOf(c, table) : (tableCols.contains(it.key()) ? it.key() : QString());
        // Two keys leading to one column would name it twice in the insert; the first in key order
        // is used.
        if (col.isEmpty() || names.contains(QLatin1Char('[') + col + QLatin1Char(']'))) continue;
        names << QLatin1Char('[') + col + QLatin1Char(']');
        marks << QStringLiteral(":v%1").arg(i);
        params.append({QStringLiteral("v%1").arg(i), it.value()});
    }
    const QString sql = names.isEmpty() ? QStringLiteral("insert into [%1] default values").arg(table)
                                        : QStringLiteral("insert into [%1] (%2) values (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    m_db.exec(sql, params);
    const qint64 key = m_db.lastInsertId();
    QVector<QVariant> row(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        if (values.contains(m_columns[c])) row[c] = toStorage(values.value(m_columns[c]));
    }
    const int idCol = counterColumn(table);
    if (idCol >= 0 && !values.contains(m_columns[idCol])) row[idCol] = int(key);
    if (m_window) {
        m_window->append(key, row);
    } else {
        m_rows.append(row);
    }
    // The new row is shown and made current even if the filter would hide it, until the filter is
    // applied again.
    m_visible.append(rawCount() - 1);
    m_cur = int(m_visible.size()) - 1;
    m_bof = m_eof = false;
    m_announced = int(m_visible.size());
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_cur);
}

void DataSet::editRow(const QVariantMap& changes)
{
    if (m_cur < 0) throw DbError(m_name + QStringLiteral("：没有当前记录"));
    QVector<QVariant>& row = editableRow(m_cur);
    const QString table = targetTable();
    QStringList sets;
    Params params;
    int i = 0;
    for (auto it = changes.begin(); it != changes.end(); ++it, ++i) {
        const QString col = tableColumnOf(columnIndex(it.key()), table);
        if (col.isEmpty()) continue;  // computed or renamed from elsewhere: kept in memory only
        sets << QStringLiteral("[%1]=:s%2").arg(col).arg(i);
        params.append({QStringLiteral("s%1").arg(i), it.value()});
    }
    if (!sets.isEmpty()) {
        const QString where = identityWhere(row, &params);
        if (m_db.exec(QStringLiteral("update [%1] set %2 where %3").arg(table, sets.join(QLatin1Char(',')), where), params) == 0)
            throw DbError(m_name + QStringLiteral("：找不到要更新的记录，它可能已被修改或删除"));
    }
    // Memory takes the change for computed columns too. The filter is not run again, so the row
    // stays visible.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const int c = m_columns.indexOf(it.key());
        if (c < 0) continue;
        row[c] = toStorage(it.value());
        if (m_window) m_window->changed(m_visible[m_cur], c);
    }
    Q_EMIT rowEdited(m_cur);
}

void DataSet::deleteRow()
{
    if (m_cur < 0) throw DbError(m_name + QStringLiteral("：没有当前记录"));
    const int raw = m_visible[m_cur];
    Params params;
    const QString where = identityWhere(row(m_cur), &params);
    if (m_db.exec(QStringLiteral("delete from [%1] where %2").arg(targetTable(), where), params) == 0)
        throw DbError(m_name + QStringLiteral("：找不到要删除的记录，它可能已被修改或删除"));
    if (m_window) {
        m_window->remove(raw);
    } else {
        m_rows.remove(raw);
    }
    m_visible.remove(m_cur);
    // Raw numbers above the deleted one drop by one: visible raw rows 1, 3, 5 without 3 become 1,
    // 4.
    for (int& v : m_visible) if (v > raw) --v;
    // The cursor keeps its number and so lands on the following row, or on the new last row; an
    // emptied list gives -1.
    if (m_cur >= m_visible.size()) m_cur = int(m_visible.size()) - 1;
    m_eof = m_visible.isEmpty();
    m_announced = int(m_visible.size());
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_cur);
}

} // namespace qv
