#include "data/dataset_window.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Top-level pieces of a statement: outside brackets, quotes and parentheses.
struct Scan {
    QVector<QPair<QString, int>> keywords;  // lower-case word, position
    QVector<int> commas;
};

Scan scanTopLevel(const QString& s, int from, int to)
{
    Scan out;
    int depth = 0;
    for (int i = from; i < to; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('[')) {
            const int e = s.indexOf(QLatin1Char(']'), i + 1);
            i = e < 0 ? to : e;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int e = s.indexOf(c, i + 1);
            i = e < 0 ? to : e;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            out.commas.append(i);
        } else if (depth == 0 && c.isLetter() && (i == from || !isWordChar(s[i - 1]))) {
            int e = i;
            while (e < to && isWordChar(s[e])) ++e;
            out.keywords.append({s.mid(i, e - i).toLower(), i});
            i = e - 1;
        }
    }
    return out;
}

// "expr as [alias]" → the alias when it names something else than expr reads.
QString aliasOf(const QString& item)
{
    const Scan sc = scanTopLevel(item, 0, int(item.size()));
    for (const auto& [word, pos] : sc.keywords) {
        if (word != QLatin1String("as")) continue;
        const QString expr = item.left(pos).trimmed();
        QString alias = item.mid(pos + 2).trimmed();
        if (alias.startsWith(QLatin1Char('[')) && alias.endsWith(QLatin1Char(']'))) alias = alias.mid(1, alias.size() - 2);
        return expr == QLatin1Char('[') + alias + QLatin1Char(']') ? QString() : alias;
    }
    return {};
}

QString expressionOf(const QString& item)
{
    const Scan sc = scanTopLevel(item, 0, int(item.size()));
    for (const auto& [word, pos] : sc.keywords)
        if (word == QLatin1String("as")) return item.left(pos).trimmed();
    return item.trimmed();
}

} // namespace

std::optional<SelectParts> splitSelect(const QString& sql)
{
    const Scan sc = scanTopLevel(sql, 0, int(sql.size()));
    if (sc.keywords.isEmpty() || sc.keywords[0].first != QLatin1String("select") || sql.left(sc.keywords[0].second).trimmed().size())
        return std::nullopt;
    int from = -1, where = -1, order = -1;
    for (const auto& [word, pos] : sc.keywords) {
        if (word == QLatin1String("from") && from < 0) from = pos;
        else if (word == QLatin1String("where") && where < 0) where = pos;
        else if (word == QLatin1String("order") && order < 0) order = pos;
        else if (word == QLatin1String("group") || word == QLatin1String("having") || word == QLatin1String("union") ||
                 word == QLatin1String("limit") || word == QLatin1String("join") || word == QLatin1String("distinct") ||
                 (word == QLatin1String("select") && pos != sc.keywords[0].second))
            return std::nullopt;
    }
    if (from < 0 || (where >= 0 && where < from) || (order >= 0 && (order < from || order < where))) return std::nullopt;
    SelectParts p;
    const int listStart = sc.keywords[0].second + 6;
    p.list = sql.mid(listStart, from - listStart).trimmed();
    const int fromEnd = where >= 0 ? where : (order >= 0 ? order : int(sql.size()));
    const QString table = sql.mid(from + 4, fromEnd - from - 4).trimmed();
    if (!table.startsWith(QLatin1Char('[')) || !table.endsWith(QLatin1Char(']')) || table.indexOf(QLatin1Char(']')) != table.size() - 1)
        return std::nullopt;
    p.table = table.mid(1, table.size() - 2);
    if (where >= 0) p.where = sql.mid(where, (order >= 0 ? order : int(sql.size())) - where).trimmed();
    if (order >= 0) p.orderBy = sql.mid(order).trimmed();
    int start = 0;
    const Scan items = scanTopLevel(p.list, 0, int(p.list.size()));
    for (int c : items.commas) { p.items << p.list.mid(start, c - start).trimmed(); start = c + 1; }
    p.items << p.list.mid(start).trimmed();
    return p;
}

RowWindow::RowWindow(Database& db, SelectParts parts, Params params, int columns)
    : m_db(db), m_parts(std::move(parts)), m_params(std::move(params)), m_columnCount(columns)
{
}

std::unique_ptr<RowWindow> RowWindow::open(Database& db, const QString& name, const QString& sql, const Params& params,
                                           QStringList* columns, QVector<ColumnKind>* kinds,
                                           QVector<QPair<QString, QString>>* origins, bool orderTexts)
{
    Q_UNUSED(name);
    auto parts = splitSelect(sql);
    if (!parts) return nullptr;
    // Without an order the rows come in the plan's order, which a rowid-only read may not share:
    // only a select of the whole table (rowid order) is read by key then.
    if (parts->orderBy.isEmpty() && !parts->where.isEmpty()) return nullptr;
    // An order or condition on a name the select list gives to something else would read the
    // table's column of that name in the key statement.
    for (const QString& item : parts->items) {
        const QString alias = aliasOf(item);
        const QString ref = QLatin1Char('[') + alias + QLatin1Char(']');
        if (!alias.isEmpty() && (parts->where.contains(ref) || parts->orderBy.contains(ref))) return nullptr;
    }
    // The statement itself gives the columns, their kinds and origins, without reading a row (a
    // server runs a statement to describe it: with no row asked for, it reads none).
    {
        Cursor meta(db, db.isServer() ? sql + QStringLiteral(" limit 0") : sql, params);
        columns->clear();
        kinds->clear();
        origins->clear();
        for (int c = 0; c < meta.columnCount(); ++c) {
            columns->append(meta.columnName(c));
            kinds->append(meta.columnKind(c));
            origins->append(meta.origin(c));
        }
    }
    std::unique_ptr<RowWindow> w(new RowWindow(db, *parts, params, int(columns->size())));
    w->m_origins = *origins;
    const QString t = QLatin1Char('[') + parts->table + QLatin1Char(']');
    QString keySql = QStringLiteral("select %1.rowid from %1").arg(t);
    if (!parts->where.isEmpty()) keySql += QLatin1Char(' ') + parts->where;
    keySql += parts->orderBy.isEmpty() ? QStringLiteral(" order by %1.rowid").arg(t) : QLatin1Char(' ') + parts->orderBy;
    // Ordered by one column of the list: its texts come with the keys (from the same index).
    const int orderColumn = orderTexts ? w->orderColumn() : -1;
    if (w->setUpChunks(sql, orderColumn)) {
        // The first screens now, the rest as it is asked for (readKeys).
        w->m_keysDone = false;
        if (orderColumn >= 0) w->m_texts.emplace(orderColumn, TextColumn());
        w->readKeys(kFirstKeys);
        return w;
    }
    if (orderColumn >= 0) keySql.replace(0, QStringLiteral("select %1.rowid").arg(t).size(), QStringLiteral("select %1.rowid,%2").arg(t, w->columnExpression(orderColumn)));
    Cursor keys(db, keySql, params);
    TextColumn texts;
    QString* pool = texts.pool();
    while (keys.next()) {
        w->m_keys.append(keys.int64(0));
        if (orderColumn < 0) continue;
        const qsizetype start = pool->size();
        keys.appendText(1, pool);
        texts.resize(int(w->m_keys.size()));
        texts.endText(int(w->m_keys.size()) - 1, start);
    }
    if (orderColumn >= 0) w->m_texts.emplace(orderColumn, std::move(texts));
    return w;
}

// The terms of an order that chunks can continue: "[X]" alone, or several expressions of one
// column X (X itself, or substr/length/lower/upper of it with number arguments, each null exactly
// when X is), all in one direction. Empty otherwise.
static QStringList chunkTerms(const QString& orderBy, QString* column, bool* desc)
{
    static const QRegularExpression head(QStringLiteral("^order\\s+by\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression termRe(QStringLiteral("^(\\[([^\\]]+)\\]|(substr|length|lower|upper)\\(\\s*\\[([^\\]]+)\\]\\s*((,\\s*-?\\d+\\s*)*)\\))(\\s+(asc|desc))?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto h = head.match(orderBy);
    if (!h.hasMatch()) return {};
    const QString list = orderBy.mid(h.capturedLength());
    QStringList terms;
    int start = 0;
    const Scan sc = scanTopLevel(list, 0, int(list.size()));
    QStringList parts;
    for (int c : sc.commas) { parts << list.mid(start, c - start).trimmed(); start = c + 1; }
    parts << list.mid(start).trimmed();
    for (int i = 0; i < parts.size(); ++i) {
        const auto m = termRe.match(parts[i]);
        if (!m.hasMatch()) return {};
        const QString x = !m.captured(2).isEmpty() ? m.captured(2) : m.captured(4);
        const bool d = m.captured(8).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        if (i == 0) { *column = x; *desc = d; }
        else if (x != *column || d != *desc) return {};
        terms << m.captured(1);
    }
    return terms;
}

bool RowWindow::setUpChunks(const QString& sql, int textColumn)
{
    m_chunkColumn.clear();
    m_chunkTerms.clear();
    m_chunkDesc = false;
    if (!m_parts.orderBy.isEmpty()) {
        QString column;
        const QStringList terms = chunkTerms(m_parts.orderBy, &column, &m_chunkDesc);
        if (terms.isEmpty()) return false;
        loadDeclaredTypes();
        bool found = false;
        for (auto it = m_declaredTypes.cbegin(); it != m_declaredTypes.cend() && !found; ++it)
            found = it.key().compare(column, Qt::CaseInsensitive) == 0;
        if (!found) return false;  // not a column of the table
        m_chunkColumn = QLatin1Char('[') + column + QLatin1Char(']');
        m_chunkTerms = terms;
        // A condition on the column itself could be the bound the database starts each chunk
        // from (instead of the last row read): such a list is read whole.
        if (m_parts.where.contains(m_chunkColumn, Qt::CaseInsensitive)) return false;
    } else if (!m_parts.where.isEmpty()) {
        return false;
    }
    // The statement must come in the order of an index (ties by rowid) and so must every chunk:
    // a plan that sorts could order ties otherwise, and would sort the whole table per chunk.
    const auto sorts = [this](const QString& s) { return m_db.planSorts(s, m_params); };
    if (sorts(sql)) return false;
    m_chunkTextColumn = textColumn;
    for (const bool nulls : {false, true}) {
        for (const bool started : {false, true}) {
            m_chunkNulls = nulls;
            m_chunkStarted = started;
            if (sorts(chunkSql())) return false;
            if (m_chunkColumn.isEmpty()) break;
        }
        if (m_chunkColumn.isEmpty()) break;
    }
    // Nulls come first in ascending order, last in descending.
    m_chunkNulls = !m_chunkColumn.isEmpty() && !m_chunkDesc;
    m_chunkStarted = false;
    return true;
}

QString RowWindow::chunkSql() const
{
    const QString t = QLatin1Char('[') + m_parts.table + QLatin1Char(']');
    const QString key = t + QStringLiteral(".rowid");
    QString list = key;
    QStringList conditions;
    if (!m_parts.where.isEmpty()) conditions << QLatin1Char('(') + m_parts.where.mid(5).trimmed() + QLatin1Char(')');
    QString order;
    const QString after = m_chunkDesc ? QStringLiteral("<") : QStringLiteral(">");
    if (m_chunkColumn.isEmpty()) {
        if (m_chunkStarted) conditions << key + QStringLiteral(">:qv_lk");
        order = QStringLiteral(" order by ") + key;
    } else {
        const QString& x = m_chunkColumn;
        const QString dir = m_chunkDesc ? QStringLiteral(" desc") : QString();
        list += QLatin1Char(',') + m_chunkTerms.join(QLatin1Char(','));
        if (m_chunkNulls) {
            conditions << x + QStringLiteral(" is null");
            if (m_chunkStarted) conditions << key + after + QStringLiteral(":qv_lk");
        } else if (!m_chunkStarted) {
            conditions << x + QStringLiteral(" is not null");
        } else if (m_chunkTerms.size() == 1) {
            conditions << QStringLiteral("%1%2=:qv_lv and (%1%2:qv_lv or %3%2:qv_lk)").arg(x, after, key);
        } else {
            // After the last row read in the order of all the terms and the rowid; the first term's
            // bound is where the index range starts.
            QStringList values;
            for (int i = 0; i < m_chunkTerms.size(); ++i) values << QStringLiteral(":qv_lv%1").arg(i);
            conditions << QStringLiteral("%1%2=:qv_lv0 and (%3,%4)%2(%5,:qv_lk)").arg(m_chunkTerms.first(), after, m_chunkTerms.join(QLatin1Char(',')), key, values.join(QLatin1Char(',')));
        }
        QStringList terms;
        for (const QString& t : m_chunkTerms) terms << t + dir;
        // The rows without a value have every term null: they are in rowid order alone.
        if (m_chunkNulls && m_chunkTerms.size() > 1) order = QStringLiteral(" order by ") + key + dir;
        else order = QStringLiteral(" order by %1,%2%3").arg(terms.join(QLatin1Char(',')), key, dir);
    }
    QString sql = QStringLiteral("select ") + list + QStringLiteral(" from ") + t;
    if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return sql + order + QStringLiteral(" limit :qv_n");
}

bool RowWindow::readKeys(int maxKeys)
{
    while (!m_keysDone && maxKeys > 0) {
        Params p = m_params;
        p.append({QStringLiteral("qv_n"), maxKeys});
        if (m_chunkStarted) {
            p.append({QStringLiteral("qv_lk"), m_lastKey});
            if (m_chunkTerms.size() == 1) p.append({QStringLiteral("qv_lv"), m_lastValues.value(0)});
            else
                for (int i = 0; i < m_lastValues.size(); ++i) p.append({QStringLiteral("qv_lv%1").arg(i), m_lastValues[i]});
        }
        Cursor cur(m_db, chunkSql(), p);
        TextColumn* texts = m_chunkTextColumn >= 0 ? &m_texts[m_chunkTextColumn] : nullptr;
        const bool values = !m_chunkColumn.isEmpty() && !m_chunkNulls;
        int read = 0;
        const int first = size();
        QString* pool = texts ? texts->pool() : nullptr;
        m_chunkRows.clear();
        while (cur.next()) {
            ++read;
            m_lastKey = cur.int64(0);
            m_keys.append(m_lastKey);
            // The next chunk starts after the last row of a full one; a chunk cut short ends the phase.
            if (values && read == maxKeys) {
                m_lastValues.resize(m_chunkTerms.size());
                for (int i = 0; i < m_chunkTerms.size(); ++i) m_lastValues[i] = cur.value(1 + i);
            }
            if (texts) {
                m_chunkRows.push_back({m_lastKey, pool->size()});
                cur.appendText(1, pool);
            }
        }
        if (texts) {
            texts->resize(size());
            for (size_t i = 0; i < m_chunkRows.size(); ++i)
                texts->endText(first + int(i), m_chunkRows[i].second, i + 1 < m_chunkRows.size() ? m_chunkRows[i + 1].second : pool->size());
        }
        m_rawValid = false;
        if (read > 0) m_chunkStarted = true;
        if (read < maxKeys) {
            // This part of the order is read: the nulls after the values in descending order, the
            // values after the nulls in ascending order, or the end.
            if (m_chunkColumn.isEmpty() || m_chunkNulls == m_chunkDesc) {
                m_keysDone = true;
            } else {
                m_chunkNulls = !m_chunkNulls;
                m_chunkStarted = false;
            }
        }
        maxKeys -= read;
    }
    return m_keysDone;
}

void RowWindow::readAllKeys()
{
    while (!readKeys(1 << 20)) {
    }
}

const QVector<QVariant>* RowWindow::held(qint64 key) const
{
    const auto p = m_pinned.find(key);
    if (p != m_pinned.end()) return &p->second;
    const auto c = m_cache.find(key);
    return c != m_cache.end() ? &c->second : nullptr;
}

bool RowWindow::has(int raw) const { return held(m_keys[raw]) != nullptr; }

void RowWindow::fetch(const QVector<int>& raws)
{
    std::vector<qint64> wanted;
    wanted.reserve(raws.size());
    for (int raw : raws)
        if (!held(m_keys[raw])) wanted.push_back(m_keys[raw]);
    if (wanted.empty()) return;
    const QString t = QLatin1Char('[') + m_parts.table + QLatin1Char(']');
    QString marks;
    Params keys;
    keys.reserve(qsizetype(wanted.size()));
    for (size_t i = 0; i < wanted.size(); ++i) {
        const QString p = QStringLiteral("k%1").arg(i);
        marks += (i ? QStringLiteral(",:") : QStringLiteral(":")) + p;
        keys.append({p, wanted[i]});
    }
    Cursor cur(m_db, QStringLiteral("select %1,%2.rowid from %2 where %2.rowid in (%3)").arg(m_parts.list, t, marks), keys);
    while (cur.next()) {
        QVector<QVariant> row;
        row.reserve(m_columnCount);
        for (int c = 0; c < m_columnCount; ++c) row.append(cur.value(c));
        m_cache[cur.int64(m_columnCount)] = std::move(row);
    }
    for (qint64 k : wanted)
        if (!m_cache.count(k)) m_cache[k] = QVector<QVariant>(m_columnCount);  // deleted meanwhile
    m_pages.push_back(std::move(wanted));
    if (int(m_pages.size()) <= kKeptPages) return;
    // Old pages go, but never a row asked for now: it moves to the newest page.
    QSet<qint64> asked;
    for (int raw : raws) asked.insert(m_keys[raw]);
    while (int(m_pages.size()) > kKeptPages) {
        for (qint64 k : m_pages.front()) {
            if (asked.contains(k)) m_pages.back().push_back(k);
            else m_cache.erase(k);
        }
        m_pages.pop_front();
    }
}

const QVector<QVariant>& RowWindow::row(int raw) const
{
    static const QVector<QVariant> none;
    const QVector<QVariant>* r = held(m_keys[raw]);
    return r ? *r : none;
}

QVector<QVariant>& RowWindow::pin(int raw)
{
    const qint64 key = m_keys[raw];
    auto p = m_pinned.find(key);
    if (p != m_pinned.end()) return p->second;
    fetch({raw});
    return m_pinned[key] = m_cache[key];
}

void RowWindow::changed(int raw, int column)
{
    auto t = m_texts.find(column);
    if (t != m_texts.end()) t->second.set(raw, row(raw).value(column).toString());
}

void RowWindow::append(qint64 key, const QVector<QVariant>& row)
{
    m_keys.append(key);
    m_pinned[key] = row;
    m_rawValid = false;
    m_partialTexts.clear();
    for (auto& [c, texts] : m_texts) texts.append(row.value(c).toString());
}

void RowWindow::remove(int raw)
{
    const qint64 key = m_keys[raw];
    m_keys.remove(raw);
    m_cache.erase(key);
    m_pinned.erase(key);
    m_rawValid = false;
    m_partialTexts.clear();
    for (auto& [c, texts] : m_texts) texts.remove(raw);
}

int RowWindow::rawOf(qint64 key)
{
    if (!m_rawValid) {
        // Rowids are nearly dense: a table from rowid to row position, or sorted pairs when sparse.
        qint64 top = 0, bottom = 0;
        for (qint64 k : m_keys) { top = std::max(top, k); bottom = std::min(bottom, k); }
        m_dense = bottom >= 0 && top < 4 * qint64(m_keys.size()) + 4096;
        m_rawByKey.clear();
        m_sortedKeys.clear();
        if (m_dense) {
            m_rawByKey.fill(-1, top + 1);
            for (int i = 0; i < m_keys.size(); ++i) m_rawByKey[m_keys[i]] = i;
        } else {
            m_sortedKeys.reserve(m_keys.size());
            for (int i = 0; i < m_keys.size(); ++i) m_sortedKeys.append({m_keys[i], i});
            std::sort(m_sortedKeys.begin(), m_sortedKeys.end());
        }
        m_rawValid = true;
    }
    if (m_dense) return key >= 0 && key < m_rawByKey.size() ? m_rawByKey[key] : -1;
    const auto it = std::lower_bound(m_sortedKeys.begin(), m_sortedKeys.end(), qMakePair(key, INT_MIN));
    return it != m_sortedKeys.end() && it->first == key ? it->second : -1;
}

int RowWindow::orderColumn() const
{
    // "order by [X]" or "order by [X] DESC" on a column the list reads from its table.
    static const QRegularExpression one(QStringLiteral("^order\\s+by\\s*\\[([^\\]]+)\\](\\s+(asc|desc))?$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = one.match(m_parts.orderBy);
    if (!m.hasMatch()) return -1;
    for (int c = 0; c < m_origins.size(); ++c) {
        const auto& o = m_origins[c];
        if (o.second == m.captured(1) && o.first.compare(m_parts.table, Qt::CaseInsensitive) == 0) return c;
    }
    return -1;
}

QString RowWindow::columnExpression(int c) const
{
    const auto& o = m_origins.value(c);
    if (!o.second.isEmpty() && o.first.compare(m_parts.table, Qt::CaseInsensitive) == 0) return QLatin1Char('[') + o.second + QLatin1Char(']');
    if (m_parts.items.size() == m_columnCount && m_parts.items[c] != QLatin1String("*")) return expressionOf(m_parts.items[c]);
    return {};
}

const TextColumn& RowWindow::texts(int c)
{
    readAllKeys();
    while (!readTexts(c, 1 << 20)) {
    }
    return m_texts.at(c);
}

bool RowWindow::readTexts(int c, int maxRows)
{
    if (!m_keysDone) return readKeys(maxRows) && false;
    if (m_texts.count(c)) return true;
    const QString t = QLatin1Char('[') + m_parts.table + QLatin1Char(']');
    auto it = m_partialTexts.find(c);
    if (it == m_partialTexts.end()) {
        PartialTexts part;
        part.col.resize(size());
        part.expr = columnExpression(c);
        if (part.expr.isEmpty()) {
            forEach([&](int raw, const QVector<QVariant>& r) { part.col.set(raw, r.value(c).toString()); });
            m_texts.emplace(c, std::move(part.col));
            return true;
        }
        // Only this column, in any order the database likes (a covering index if there is one).
        // Rows outside the list are passed over, so a condition that keeps most of the table is
        // left out: the column alone can then come from an index holding it.
        if (!m_parts.where.isEmpty() && 2 * qint64(size()) < m_db.scalar(QStringLiteral("select max(rowid) from %1").arg(t)).toLongLong())
            part.conditions << QLatin1Char('(') + m_parts.where.mid(5).trimmed() + QLatin1Char(')');
        // A text column holds only texts, blobs and nulls: its empty texts and nulls read as the
        // empty text every row starts with, so only the others are read (a sparse column, such as
        // the introducers, then comes from its index in a few rows).
        part.nonEmpty = holdsOnlyTexts(c);
        // Read a chunk at a time: along the column's index when it has one (each chunk continues
        // after the last value and rowid read), else by rowid.
        const auto& o = m_origins.value(c);
        // (A condition on the column itself could be where each chunk starts: read by rowid then.)
        part.byValue = !o.second.isEmpty() && o.first.compare(m_parts.table, Qt::CaseInsensitive) == 0 &&
                       !part.conditions.join(QLatin1Char(' ')).contains(part.expr, Qt::CaseInsensitive);
        if (part.byValue) {
            for (const bool started : {false, true}) {
                part.started = started;
                if (m_db.planSorts(textSql(part), m_params)) part.byValue = false;
            }
            part.started = false;
        }
        it = m_partialTexts.emplace(c, std::move(part)).first;
    }
    PartialTexts& part = it->second;
    // Room for a text of every row (the texts themselves grow as they come: how many are empty is
    // not known before).
    if (!part.reserved) {
        part.reserved = true;
        part.col.reserve(size(), 0);
    }
    Params p = m_params;
    p.append({QStringLiteral("qv_n"), maxRows});
    if (part.started) {
        p.append({QStringLiteral("qv_lk"), part.lastKey});
        p.append({QStringLiteral("qv_lv"), part.lastValue});
    }
    int read = 0;
    {
        Cursor cur(m_db, textSql(part), p);
        QString* pool = part.col.pool();
        // The rows' positions are looked up after the chunk is read: along an index they are in
        // no order, and looking them up together lets the memory reads overlap.
        m_chunkRows.clear();
        while (cur.next()) {
            ++read;
            part.lastKey = cur.int64(0);
            if (part.byValue && read == maxRows) part.lastValue = cur.value(1);
            const qsizetype start = pool->size();
            cur.appendText(1, pool);
            m_chunkRows.push_back({part.lastKey, start});
        }
        const qsizetype end = pool->size();
        for (size_t i = 0; i < m_chunkRows.size(); ++i) {
            const int raw = rawOf(m_chunkRows[i].first);
            // A row outside the list: its text stays in the pool, unreferenced.
            if (raw >= 0) part.col.endText(raw, m_chunkRows[i].second, i + 1 < m_chunkRows.size() ? m_chunkRows[i + 1].second : end);
        }
    }
    if (read > 0) part.started = true;
    if (read >= maxRows) return false;
    // Rows edited or appended here read as they are in memory.
    for (const auto& [key, r] : m_pinned) {
        const int raw = rawOf(key);
        if (raw >= 0) part.col.set(raw, r.value(c).toString());
    }
    m_texts.emplace(c, std::move(part.col));
    m_partialTexts.erase(it);
    return true;
}

QString RowWindow::textSql(const PartialTexts& part) const
{
    const QString t = QLatin1Char('[') + m_parts.table + QLatin1Char(']');
    const QString key = t + QStringLiteral(".rowid");
    QStringList conditions = part.conditions;
    QString order;
    if (part.byValue) {
        // The only lower bound on the column is where the chunk starts: past the first chunk the
        // last value read (a non-empty text when only those are read) is it.
        if (part.started) conditions << QStringLiteral("%1>=:qv_lv and (%1>:qv_lv or %2>:qv_lk)").arg(part.expr, key);
        else if (part.nonEmpty) conditions << part.expr + QStringLiteral(">''");
        else conditions << part.expr + QStringLiteral(" is not null");
        order = QStringLiteral(" order by %1,%2").arg(part.expr, key);
    } else {
        if (part.nonEmpty) conditions << part.expr + QStringLiteral(">''");
        if (part.started) conditions << key + QStringLiteral(">:qv_lk");
        order = QStringLiteral(" order by ") + key;
    }
    QString sql = QStringLiteral("select %1,%2 from %3").arg(key, part.expr, t);
    if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return sql + order + QStringLiteral(" limit :qv_n");
}

void RowWindow::loadDeclaredTypes()
{
    if (!m_declaredTypes.isEmpty()) return;
    const QHash<QString, QString> types = m_db.declaredTypes(m_parts.table);
    for (auto it = types.cbegin(); it != types.cend(); ++it) m_declaredTypes.insert(it.key(), it.value());
}

bool RowWindow::holdsOnlyTexts(int c)
{
    const auto& o = m_origins.value(c);
    if (o.second.isEmpty() || o.first.compare(m_parts.table, Qt::CaseInsensitive) != 0) return false;
    loadDeclaredTypes();
    // The database's own rule for a column of text affinity: numbers stored there become texts.
    const QString type = m_declaredTypes.value(o.second);
    return !type.contains(QLatin1String("INT")) &&
           (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")));
}

void RowWindow::forEach(const std::function<void(int, const QVector<QVariant>&)>& fn)
{
    readAllKeys();
    constexpr int kBatch = 500;  // under the 999 parameters a statement may have
    QVector<int> raws;
    for (int start = 0; start < size(); start += kBatch) {
        raws.clear();
        for (int raw = start; raw < qMin(size(), start + kBatch); ++raw) raws.append(raw);
        fetch(raws);
        for (int raw : raws) fn(raw, row(raw));
    }
}

} // namespace qv
