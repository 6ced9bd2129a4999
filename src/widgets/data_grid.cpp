#include "widgets/data_grid.h"

#include "data/dataset.h"
#include "data/dataset_model.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class GridPainter : public QStyledItemDelegate {
public:
    explicit GridPainter(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        if (m_grid->isCheckBoxColumn(index.column())) {
            if (selected) p->fillRect(r, QColor(50, 255, 50));
            QStyleOptionButton box;
            box.rect = r.adjusted(1, 1, -1, -1);
            box.state = QStyle::State_Enabled | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            m_grid->style()->drawControl(QStyle::CE_CheckBox, &box, p, m_grid);
        } else if (selected) {
            p->fillRect(r, QColor(50, 255, 50));
            p->setPen(QColor(255, 50, 50));
            p->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
        } else {
            QStyleOptionViewItem o(option);
            o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            QStyledItemDelegate::paint(p, o, index);
        }
        if (!selected) {
            p->save();
            p->setPen(QColor(255, 150, 50));
            p->drawLine(r.bottomLeft(), r.bottomRight());
            p->drawLine(r.topRight(), r.bottomRight());
            p->restore();
        }
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;  // yes/no shows as text unless a check-box column
    }

private:
    DataGrid* m_grid;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridPainter(this));
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(false);
    setWordWrap(false);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (m_ds) m_ds->setRecNo(i.row());
        Q_EMIT cellClicked(i.row(), columnName(i.column()));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (m_ds) m_ds->setRecNo(i.row());
        Q_EMIT rowDoubleClicked(i.row());
    });
}

DataGrid::DataGrid(const QString& title, qv::DataSet* ds, const QStringList& hiddenColumns, QWidget* parent) : DataGrid(parent)
{
    setAccessibleName(title);
    setDataSet(ds);
    setTitlesCentred(true);
    setHiddenColumns(hiddenColumns);
}

void DataGrid::setDataSet(qv::DataSet* ds)
{
    if (m_ds == ds) return;
    if (m_ds) disconnect(m_ds, nullptr, this, nullptr);
    delete m_model;
    m_ds = ds;
    m_model = new qv::DataSetModel(ds, this);
    m_model->setTitlesCentred(m_centred);
    setModel(m_model);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (m_ds && cur.isValid() && cur.row() != m_ds->recNo()) m_ds->setRecNo(cur.row());
    });
    connect(ds, &qv::DataSet::rowsReset, this, [this] { applyColumns(); followCursor(m_ds->recNo()); });
    connect(ds, &qv::DataSet::currentChanged, this, &DataGrid::followCursor);
    applyColumns();
    followCursor(ds->recNo());
}

void DataGrid::setTitlesCentred(bool on)
{
    m_centred = on;
    if (m_model) m_model->setTitlesCentred(on);
    horizontalHeader()->setDefaultAlignment(on ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

void DataGrid::setHiddenColumns(const QStringList& names) { m_hidden = names; applyColumns(); }
void DataGrid::setCheckBoxColumns(const QStringList& names) { m_checkBoxes = names; viewport()->update(); }
bool DataGrid::isCheckBoxColumn(int column) const { return m_checkBoxes.contains(columnName(column)); }
QString DataGrid::columnName(int column) const { return m_ds ? m_ds->columns().value(column) : QString(); }

void DataGrid::applyColumns()
{
    if (!m_ds) return;
    for (int c = 0; c < m_ds->columns().size(); ++c) setColumnHidden(c, m_hidden.contains(m_ds->columns().at(c)));
    fitColumns();
}

namespace {
// What a value of the kind typically looks like, so that an empty grid is as wide as a filled one.
QString typicalText(qv::ColumnKind kind)
{
    switch (kind) {
    case qv::ColumnKind::Date: return QStringLiteral("2024-12-31");
    case qv::ColumnKind::DateTime: return QStringLiteral("2024-12-31 23:59:59");
    case qv::ColumnKind::Money: return QStringLiteral("99999.99");
    case qv::ColumnKind::Number: return QStringLiteral("999.99");
    case qv::ColumnKind::Integer: return QStringLiteral("99999");
    default: return QString();
    }
}
} // namespace

void DataGrid::fitColumns()
{
    // Each column fits its title and the first rows (the ones on screen), never narrower than it is:
    // a reopened list does not make its columns jump narrower, and a column a cashier widened stays.
    constexpr int kSampleRows = 40, kWidest = 320;
    const QFontMetrics header(horizontalHeader()->font());
    const QFontMetrics cells(font());
    if (m_fittedColumns != m_ds->columns()) {  // another statement: its columns are new
        m_fitted.clear();
        m_fittedColumns = m_ds->columns();
    }
    const int rows = qMin(m_model->rowCount(), kSampleRows);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        int w = header.horizontalAdvance(m_ds->columns().at(c)) + 18;
        w = qMax(w, cells.horizontalAdvance(typicalText(m_ds->columnKind(c))) + 12);
        for (int r = 0; r < rows; ++r)
            w = qMax(w, cells.horizontalAdvance(m_model->index(r, c).data(Qt::DisplayRole).toString()) + 12);
        w = qMin(w, kWidest);
        if (!m_fitted.contains(c) || columnWidth(c) < w) setColumnWidth(c, w);
        m_fitted.insert(c);
    }
}

void DataGrid::followCursor(int row)
{
    if (!m_ds || !selectionModel()) return;
    if (row < 0 || row >= m_ds->recordCount()) { clearSelection(); return; }
    const QModelIndex idx = m_model->index(row, 0);
    if (selectionModel()->currentIndex().row() != row) {
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else if (!selectionModel()->isRowSelected(row, {})) {
        selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}
