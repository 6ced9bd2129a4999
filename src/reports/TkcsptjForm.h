#pragma once
// 库存商品统计: the current stock with its purchase value, and the stock movements of a period.
#include "reports/stats_dialog_ui.h"

class DataGrid;
class DateEdit;
class QComboBox;
class QLineEdit;
class QTabWidget;

class TkcsptjForm : public StatsDialog {
    Q_OBJECT
public:
    explicit TkcsptjForm(QWidget* parent = nullptr);

    void prime() override;

    QTabWidget* pagesTab;
    // 商品库存情况
    QComboBox* stockCategoryCombo;  // 商品类别：
    QLineEdit* stockNameEdit;
    StatsButtons stockButtons;
    DataGrid* stockGrid;
    // 商品进退货情况
    QComboBox* moveCategoryCombo;   // 所属类别：
    DateEdit* moveFromEdit;
    DateEdit* moveToEdit;
    QLineEdit* moveNameEdit;
    StatsButtons moveButtons;
    DataGrid* movementsGrid;

    void queryStock();
    bool queryMovements();

protected:
    QList<qv::DataSet*> dataSets() const override;
};

extern TkcsptjForm* kcsptjForm;
