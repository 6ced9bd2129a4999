#include "widgets/data_grid.h"

#include "data/dataset.h"
#include "data/dataset_model.h"
#include "widgets/messages.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QtMath>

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
            initStyleOption(&o, index);
            if (!paintPlainText(p, o)) QStyledItemDelegate::paint(p, o, index);
        }
        if (!selected) {
            // The orange bottom and right lines, one pixel each.
            const QColor orange(255, 150, 50);
            p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), orange);
            p->fillRect(QRect(r.right(), r.top(), 1, r.height()), orange);
        }
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;  // yes/no shows as text unless a check-box column
    }

private:
    // A cell of one line of text and nothing else, drawn as the style draws it (same margins,
    // colour and elision) but laid out once instead of three times. False for anything else.
    bool paintPlainText(QPainter* p, const QStyleOptionViewItem& o) const
    {
        if (o.features & ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::WrapText)) return false;
        if (o.state & (QStyle::State_HasFocus | QStyle::State_Editing)) return false;
        if (o.backgroundBrush.style() != Qt::NoBrush || o.text.contains(QLatin1Char('\n'))) return false;
        if (o.displayAlignment != (Qt::AlignLeft | Qt::AlignVCenter) || o.direction != Qt::LeftToRight) return false;
        QPalette::ColorGroup group = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(o.state & QStyle::State_Active)) group = QPalette::Inactive;
        const QStyle* style = o.widget ? o.widget->style() : m_grid->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
        const QRect textRect = o.rect.adjusted(margin, 0, -margin, 0);
        QString text = o.text;
        if (o.font == m_grid->font() ? m_grid->textWidth(text) > textRect.width() : o.fontMetrics.horizontalAdvance(text) > textRect.width())
            text = o.fontMetrics.elidedText(text, o.textElideMode, textRect.width());
        // The line placed as the style places its text layout: centred in whole pixels.
        const QFontMetricsF line(o.font);
        const int top = textRect.y() + (textRect.height() - qRound(line.ascent() + line.descent())) / 2;
        p->save();
        p->setFont(o.font);
        p->setPen(o.palette.color(group, QPalette::Text));
        p->drawText(QPointF(textRect.x(), top + line.ascent()), text);
        p->restore();
        return true;
    }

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
    // Rows are chosen whole: Tab leaves the grid instead of walking its cells.
    setTabKeyNavigation(false);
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

struct DataGrid::CharWidths {
    QFontMetricsF metrics;
    QHash<char16_t, qreal> widths;
};

namespace {
// Characters that take their own width whatever stands beside them: Latin letters, digits and
// punctuation, and the CJK ideographs, kana and full-width forms. Others (combining marks,
// complex scripts, surrogate pairs, controls) are measured with their neighbours.
bool keepsItsWidth(char16_t c)
{
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c < 0x300) || (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x205f) ||
           (c >= 0x2e80 && c < 0xa000) || (c >= 0xff01 && c < 0xfff0);
}
} // namespace

int DataGrid::textWidth(const QString& text) const
{
    if (!m_charWidths) m_charWidths = std::make_shared<CharWidths>(CharWidths{QFontMetricsF(font()), {}});
    qreal w = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!keepsItsWidth(c)) return qCeil(m_charWidths->metrics.horizontalAdvance(text));
        auto it = m_charWidths->widths.constFind(c);
        if (it == m_charWidths->widths.constEnd()) it = m_charWidths->widths.insert(c, m_charWidths->metrics.horizontalAdvance(ch));
        w += it.value();
    }
    return qCeil(w);
}

void DataGrid::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) m_charWidths.reset();
    QTableView::changeEvent(e);
}

void DataGrid::keyPressEvent(QKeyEvent* e)
{
    // Enter on a row does what a double-click on it does; a grid without that action leaves
    // Enter to its window (the default button of a dialog).
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowDoubleClicked))) {
        const QModelIndex cur = currentIndex();
        if (cur.isValid()) {
            if (m_ds) m_ds->setRecNo(cur.row());
            Q_EMIT rowDoubleClicked(cur.row());
        }
        e->accept();
        return;
    }
    if (enter) {
        e->ignore();
        return;
    }
    // Ctrl+End goes to the list's last row, not to the last of the rows read so far.
    if (e->matches(QKeySequence::MoveToEndOfDocument) && m_ds && m_ds->keysPending()) {
        try {
            m_ds->readAllKeys();
        } catch (const qv::DbError& err) {
            qv::ui::showError(err.text());
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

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
    const int columns = m_model->columnCount();
    QVector<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c)) continue;
        widths[c] = header.horizontalAdvance(m_ds->columns().at(c)) + 18;
        widths[c] = qMax(widths[c], cells.horizontalAdvance(typicalText(m_ds->columnKind(c))) + 12);
    }
    // The rows as the grid shows them, a row at a time (a windowed list reads them in one page).
    const int rows = qMin(m_model->rowCount(), kSampleRows);
    for (int r = 0; r < rows; ++r) {
        const QVector<QVariant>& row = m_ds->row(r);
        for (int c = 0; c < columns; ++c) {
            if (widths[c] > 0 && widths[c] < kWidest) widths[c] = qMax(widths[c], textWidth(qv::displayText(row.value(c), m_ds->columnKind(c))) + 12);
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c)) continue;
        const int w = qMin(widths[c], kWidest);
        if (!m_fitted.contains(c) || columnWidth(c) < w) setColumnWidth(c, w);
        m_fitted.insert(c);
    }
}

void DataGrid::followCursor(int row)
{
    if (!m_ds || !selectionModel()) return;
    if (row < 0 || row >= m_model->rowCount()) { clearSelection(); return; }
    const QModelIndex idx = m_model->index(row, 0);
    if (selectionModel()->currentIndex().row() != row) {
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else if (!selectionModel()->isRowSelected(row, {})) {
        selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}
