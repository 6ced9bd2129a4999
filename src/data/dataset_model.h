#pragma once
// The grid's view of a data set: its visible rows and columns, titles = column names.
#include "data/dataset.h"

#include <QAbstractTableModel>

namespace qv {

// Text a grid or report shows for a stored value of a column kind.
QString displayText(const QVariant& v, ColumnKind kind);

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* ds, QObject* parent = nullptr);
    DataSet* dataSet() const { return m_ds; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // A list still reading its keys: scrolling to its end reads the next ones at once.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void setTitlesCentred(bool on) { m_centred = on; }

private:
    DataSet* m_ds;
    bool m_centred = false;
    int m_columnCount = 0;
    int m_rowCount = 0;  // the rows announced to the views (those read so far)
};

} // namespace qv
