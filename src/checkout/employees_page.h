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

    DataGrid* employeesGrid;
    QPushButton* addButton;
    QPushButton* modifyButton;
    QPushButton* deleteButton;

    void AddClick();
    void ModifyClick();
    void DeleteClick();
};
