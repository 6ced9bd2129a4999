#include "data/dataset.h"

#include "data/values.h"

#include <QRegularExpression>

namespace qv {

RowFilter RowFilter::equals(const QString& column, const QVariant& value)
{
    RowFilter f;
    const QString want = value.toString();
    f.m_bind = [column, want](const QStringList& cols) -> Test {
        const int i = cols.indexOf(column);
        return [i, want](const QVector<QVariant>& row) { return i >= 0 && row.value(i).toString() == want; };
    };
    return f;
}

RowFilter RowFilter::contains(const QString& column, const QString& text)
{
    RowFilter f;
    f.m_bind = [column, text](const QStringList& cols) -> Test {
        const int i = cols.indexOf(column);
        return [i, text](const QVector<QVariant>& row) { return i >= 0 && row.value(i).toString().contains(text); };
    };
    return f;
}

RowFilter RowFilter::custom(Binder binder)
{
    RowFilter f;
    f.m_bind = std::move(binder);
    return f;
}

RowFilter RowFilter::operator&&(const RowFilter& other) const
{
    RowFilter f;
    const Binder a = m_bind, b = other.m_bind;
    f.m_bind = [a, b](const QStringList& cols) -> Test {
        Test ta = a(cols), tb = b(cols);
        return [ta, tb](const QVector<QVariant>& row) { return ta(row) && tb(row); };
    };
    return f;
}

RowFilter RowFilter::operator||(const RowFilter& other) const
{
    RowFilter f;
    const Binder a = m_bind, b = other.m_bind;
    f.m_bind = [a, b](const QStringList& cols) -> Test {
        Test ta = a(cols), tb = b(cols);
        return [ta, tb](const QVector<QVariant>& row) { return ta(row) || tb(row); };
    };
    return f;
}

DataSet::DataSet(Database& db, const QString& name, const QString& sql, QObject* parent)
    : QObject(parent), m_db(db), m_name(name), m_sql(sql)
{
    setObjectName(name);
}

void DataSet::setSql(const QString& sql)
{
    if (m_open) close();
    m_sql = sql;
    m_params.clear();
}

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
    QStringList cols;
    QVector<QVector<QVariant>> rows;
    QVector<ColumnKind> kinds;
    QVector<QPair<QString, QString>> origins;
    m_db.query(m_sql, m_params, &cols, &rows, &kinds, &origins);
    m_columns = std::move(cols);
    m_rows = std::move(rows);
    m_kinds = std::move(kinds);
    m_origins = std::move(origins);
    m_open = true;
    applyFilter();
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
    m_visible.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    if (was) Q_EMIT rowsReset();
}

void DataSet::requery()
{
    const int keep = m_cur;
    open();
    if (keep >= 0 && !m_visible.isEmpty()) setRecNo(qMin(keep, int(m_visible.size()) - 1));
}

void DataSet::applyFilter()
{
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    if (m_filter.isEmpty()) {
        for (int i = 0; i < m_rows.size(); ++i) m_visible.append(i);
    } else {
        const auto test = m_filter.bind(m_columns);
        for (int i = 0; i < m_rows.size(); ++i)
            if (test(m_rows[i])) m_visible.append(i);
    }
    m_cur = m_visible.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.isEmpty();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_cur);
}

void DataSet::first() { setRecNo(0); m_bof = true; }
void DataSet::last() { setRecNo(int(m_visible.size()) - 1); m_eof = m_visible.isEmpty(); }

void DataSet::next()
{
    if (m_visible.isEmpty()) { m_eof = true; return; }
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

void DataSet::setRecNo(int row)
{
    if (m_visible.isEmpty()) { m_cur = -1; m_eof = m_bof = true; return; }
    row = qBound(0, row, int(m_visible.size()) - 1);
    m_bof = m_eof = false;
    if (row == m_cur) return;
    m_cur = row;
    Q_EMIT currentChanged(m_cur);
}

bool DataSet::locate(const QString& column, const QVariant& value)
{
    const int c = columnIndex(column);
    if (c < 0) return false;
    const QString want = value.toString();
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
    return m_rows[m_visible[m_cur]].value(c);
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
    const auto m = re.match(m_sql);
    if (!m.hasMatch()) throw DbError(m_name + QStringLiteral("：不是可更新的单表查询"));
    return m.captured(1);
}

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

int DataSet::counterColumn(const QString& table) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (tableColumnOf(c, table) == QStringLiteral("编号")) return c;
    return -1;
}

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
        conds << QStringLiteral("[%1] IS :%2").arg(col, p);
        params->append({p, row.value(i)});
    }
    if (conds.isEmpty()) throw DbError(m_name + QStringLiteral("：不是可更新的单表查询"));
    return QStringLiteral("rowid=(select rowid from [%1] where %2 limit 1)").arg(table, conds.join(QStringLiteral(" and ")));
}

void DataSet::appendRow(const QVariantMap& values)
{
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
        if (col.isEmpty() || names.contains(QLatin1Char('[') + col + QLatin1Char(']'))) continue;
        names << QLatin1Char('[') + col + QLatin1Char(']');
        marks << QStringLiteral(":v%1").arg(i);
        params.append({QStringLiteral("v%1").arg(i), it.value()});
    }
    const QString sql = names.isEmpty() ? QStringLiteral("insert into [%1] default values").arg(table)
                                        : QStringLiteral("insert into [%1] (%2) values (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    m_db.exec(sql, params);
    QVector<QVariant> row(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        if (values.contains(m_columns[c])) row[c] = toStorage(values.value(m_columns[c]));
    }
    const int idCol = counterColumn(table);
    if (idCol >= 0 && !values.contains(m_columns[idCol])) row[idCol] = int(m_db.lastInsertId());
    m_rows.append(row);
    m_visible.append(int(m_rows.size()) - 1);
    m_cur = int(m_visible.size()) - 1;
    m_bof = m_eof = false;
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_cur);
}

void DataSet::editRow(const QVariantMap& changes)
{
    if (m_cur < 0) throw DbError(m_name + QStringLiteral("：没有当前记录"));
    QVector<QVariant>& row = m_rows[m_visible[m_cur]];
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
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const int c = m_columns.indexOf(it.key());
        if (c >= 0) row[c] = toStorage(it.value());
    }
    Q_EMIT rowEdited(m_cur);
}

void DataSet::deleteRow()
{
    if (m_cur < 0) throw DbError(m_name + QStringLiteral("：没有当前记录"));
    const int raw = m_visible[m_cur];
    Params params;
    const QString where = identityWhere(m_rows[raw], &params);
    if (m_db.exec(QStringLiteral("delete from [%1] where %2").arg(targetTable(), where), params) == 0)
        throw DbError(m_name + QStringLiteral("：找不到要删除的记录，它可能已被修改或删除"));
    m_rows.remove(raw);
    m_visible.remove(m_cur);
    for (int& v : m_visible) if (v > raw) --v;
    if (m_cur >= m_visible.size()) m_cur = int(m_visible.size()) - 1;
    m_eof = m_visible.isEmpty();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_cur);
}

} // namespace qv
