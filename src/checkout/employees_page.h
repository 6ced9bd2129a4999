#pragma once
// Page 8 of the main window: the employee list (员工信息列表).
#include "app/main_page.h"

class DataGrid;
class QPushButton;

class EmployeesPage : public MainPage {
    Q_OBJECT
public:
    explicit EmployeesPage(QWidget* parent = nullptr);
    void openLists() override;

    DataGrid* DBGrid1;
    QPushButton* BitBtnAdd;     // 添加
    QPushButton* BitBtnModify;  // 修改
    QPushButton* BitBtnDelete;  // 删除

    void AddClick();
    void ModifyClick();
    void DeleteClick();
};
