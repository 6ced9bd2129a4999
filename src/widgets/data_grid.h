#pragma once
// The one data grid of the program: whole-row selection, the house painting (orange bottom and
// right lines; the current row bright green with red text 2 px in) and the check-box variant.
#include <QSet>
#include <QTableView>

#include <memory>

namespace qv {
class DataSet;
class DataSetModel;
}

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    // A grid bound to a shared object, named by its title, with centred column titles.
    DataGrid(const QString& title, qv::DataSet* ds, const QStringList& hiddenColumns, QWidget* parent);

    // Binds the grid to a shared object; the grid follows its rows and moves its cursor.
    void setDataSet(qv::DataSet* ds);
    qv::DataSet* dataSet() const { return m_ds; }
    void setTitlesCentred(bool on);
    // Hides columns by name (re-applied whenever the object is reopened).
    void setHiddenColumns(const QStringList& names);
    // Yes/no columns drawn as a check box filling the cell.
    void setCheckBoxColumns(const QStringList& names);
    bool isCheckBoxColumn(int column) const;
    QString columnName(int column) const;
    // The width of a cell text in the grid's font: summed from remembered character widths for
    // Latin and CJK text (no shaping, so that fitting and painting many cells stays cheap),
    // measured whole for anything else. Never narrower than the text drawn.
    int textWidth(const QString& text) const;

Q_SIGNALS:
    // A click on a cell, after the cursor has moved to its row.
    void cellClicked(int row, const QString& column);
    // A double-click on a row, or Enter on the current row (where a double-click does something).
    void rowDoubleClicked(int row);

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct CharWidths;
    void applyColumns();
    // Widens each shown column to fit its title and typical contents.
    void fitColumns();
    void followCursor(int row);

    qv::DataSet* m_ds = nullptr;
    qv::DataSetModel* m_model = nullptr;
    QStringList m_hidden;
    QStringList m_checkBoxes;
    bool m_centred = false;
    QSet<int> m_fitted;  // columns sized once: later fits only widen them
    QStringList m_fittedColumns;
    mutable std::shared_ptr<CharWidths> m_charWidths;  // of the grid's font, made on first use
};
