/*
 * Turns a data set's filtered rows into cells for Qt views, formatting each value by its column's
 * kind. The model keeps its own row and column counts, which change only between the begin and end
 * calls Qt requires, driven by the data set's signals. Scrolling to the end asks the data set for
 * more keys, and the new rows come back through rowsAppended.
 */
#include "data/dataset_model.h"

#include "data/values.h"

namespace qv {

QString displayText(const QVariant& v, ColumnKind kind)
{
    // Tested first, because a null would otherwise convert to 0 and show as a number or as 否.
    if (!v.isValid() || v.isNull()) return {};
    switch (kind) {
    case ColumnKind::Money: return money2(v.toDouble());
    case ColumnKind::Number: return shortNumber(v.toDouble());
    // The first ten characters drop any time part: "2024-03-05 00:00:00" shows as "2024-03-05".
    case ColumnKind::Date: return v.toString().left(10);
    case ColumnKind::YesNo: return v.toLongLong() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        if (v.typeId() == QMetaType::Double) return shortNumber(v.toDouble());
        return v.toString();
    }
}

DataSetModel::DataSetModel(DataSet* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds)
{
    m_columnCount = int(ds->columns().size());
    m_rowCount = ds->knownCount();
    connect(ds, &DataSet::rowsReset, this, [this] {
        beginResetModel();
        m_columnCount = m_ds->isOpen() || !m_ds->columns().isEmpty() ? int(m_ds->columns().size()) : 0;
        m_rowCount = m_ds->knownCount();
        endResetModel();
    });
    connect(ds, &DataSet::rowsAppended, this, [this](int, int last) {
        // Rows already announced are skipped, and insertion starts at the model's own count: with
        // 100 rows, last = 99 does nothing and last = 149 inserts 100 to 149.
        if (last < m_rowCount) return;
        beginInsertRows({}, m_rowCount, last);
        m_rowCount = last + 1;
        endInsertRows();
    });
    connect(ds, &DataSet::rowEdited, this, [this](int row) {
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rowCount; }
bool DataSetModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_ds->keysPending(); }
void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid()) return;
    try {
        m_ds->readMoreKeys(4096);
    } catch (const DbError&) {
        // Shown by the next move that needs the rows.
    }
}
int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columnCount; }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Both counts are checked because the data set's rows can change before its signal updates
    // m_rowCount.
    if (!index.isValid() || index.row() >= m_rowCount || index.row() >= m_ds->knownCount()) return {};
    const QVariant v = m_ds->row(index.row()).value(index.column());
    switch (role) {
    case Qt::DisplayRole: return displayText(v, m_ds->columnKind(index.column()));
    case Qt::EditRole: return v;
    case Qt::CheckStateRole:
        if (m_ds->columnKind(index.column()) == ColumnKind::YesNo) return v.toLongLong() ? Qt::Checked : Qt::Unchecked;
        return {};
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return m_ds->columns().value(section);
    if (role == Qt::TextAlignmentRole && m_centred) return int(Qt::AlignCenter);
    return {};
}

} // namespace qv
