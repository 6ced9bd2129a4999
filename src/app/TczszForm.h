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

    DataGrid* DBGrid1;  // operators
    DataGrid* DBGrid2;  // rights
    QPushButton* BitBtn1;  // 增加
    QPushButton* BitBtn2;  // 删除

    void DBGrid1CellClick();
    void DBGrid2CellClick(const QString& column);
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void done(int r) override;

private:
    void openRightsOfCurrent();
};

extern TczszForm* czszForm;
