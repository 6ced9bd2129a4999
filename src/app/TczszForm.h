#pragma once
#include "widgets/dialog_base.h"

class DataGrid;
class QPushButton;

// 操作人员权限设置: operators on the left, the rights of the clicked one on the right.
class TczszForm : public QvDialog {
    Q_OBJECT
public:
    explicit TczszForm(QWidget* parent = nullptr);
    // Opens the operator list and the first operator's rights, then shows the window.
    void openWindow();

    DataGrid* operatorsGrid;
    DataGrid* rightsGrid;
    QPushButton* addButton;
    QPushButton* deleteButton;

    void operatorClicked();
    void rightClicked(const QString& column);
    void addClicked();
    void deleteClicked();

protected:
    void done(int r) override;

private:
    void openRightsOfCurrent();
};

extern TczszForm* czszForm;
