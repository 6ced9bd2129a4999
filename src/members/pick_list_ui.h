#pragma once
// A list that opens over its window to pick one row (the introducer list, the service list):
// an optional search box, the grid, 确定 and 取消. 确定 or a double-click picks the highlighted row.
#include <QFrame>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv { class DataSet; }

class PickList : public QFrame {
    Q_OBJECT
public:
    // searchCaption empty: no search box.
    PickList(const QString& title, const QString& searchCaption, QWidget* parent);
    void setDataSet(qv::DataSet* ds);
    // Covers the middle of the parent window and takes the focus (the search box when there is one).
    void showOverParent();

    QLabel* titleLabel;
    QLineEdit* searchEdit = nullptr;
    DataGrid* grid;
    QPushButton* okButton;
    QPushButton* cancelButton;

Q_SIGNALS:
    void picked();     // 确定 or a double-click on a row
    void cancelled();  // 取消

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
