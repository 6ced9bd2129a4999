/*
 * Declares a window whose two tabs keep separate filter controls, so a query on one leaves the
 * other's category, dates and name untouched.
 */
#pragma once
// 商品消费统计: goods sold in a period summed per item (商品消费汇总), and the bill lines.
#include "reports/stats_dialog_ui.h"

class DataGrid;
class DateEdit;
class QComboBox;
class QLineEdit;
class QTabWidget;

class TspxftjForm : public StatsDialog {
    Q_OBJECT
public:
    explicit TspxftjForm(QWidget* parent = nullptr);

    void prime() override;

    QTabWidget* pagesTab;
    // 商品消费汇总
    QComboBox* summaryCategoryCombo;
    DateEdit* summaryFromEdit;
    DateEdit* summaryToEdit;
    QLineEdit* summaryNameEdit;
    // Held by value, so its full definition is needed from the included header, while the widget
    // classes used through pointers are only declared.
    StatsButtons summaryButtons;
    DataGrid* summaryGrid;
    // 商品消费明细
    QComboBox* lineCategoryCombo;
    DateEdit* lineFromEdit;
    DateEdit* lineToEdit;
    QLineEdit* lineNameEdit;
    StatsButtons lineButtons;
    DataGrid* linesGrid;

    bool querySummary();
    bool queryLines();

protected:
    QList<qv::DataSet*> dataSets() const override;
};

extern TspxftjForm* spxftjForm;
