#pragma once
// 员工提成统计: the commission of every employee in a period, and the items of one employee.
#include "reports/stats_dialog_ui.h"

class DataGrid;
class DateEdit;
class QComboBox;

class TygtctjForm : public StatsDialog {
    Q_OBJECT
public:
    explicit TygtctjForm(QWidget* parent = nullptr);

    // The employee list refilled on "所有员工", both dates today, both work tables emptied.
    void prime() override;

    QComboBox* employeeCombo;  // 员工姓名：
    DateEdit* fromEdit;
    DateEdit* toEdit;
    StatsButtons buttons;
    DataGrid* summaryGrid;     // 员工提成汇总
    DataGrid* itemsGrid;       // 员工提成明细

    bool queryClicked();
    // The items of the employee of the summary's current row, for the dates in the edits.
    bool showItems();

protected:
    QList<qv::DataSet*> dataSets() const override;
};

extern TygtctjForm* ygtctjForm;
