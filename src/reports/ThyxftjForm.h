#pragma once
// 会员消费统计: bills of a period with the lines of the chosen bill, bill lines of a period, and the
// ranking of members by amount spent.
#include "reports/stats_dialog_ui.h"

class DataGrid;
class DateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

class ThyxftjForm : public StatsDialog {
    Q_OBJECT
public:
    explicit ThyxftjForm(QWidget* parent = nullptr);

    void prime() override;

    QTabWidget* pagesTab;
    // 会员消费汇总
    QComboBox* billLevelCombo;
    DateEdit* billFromEdit;
    DateEdit* billToEdit;
    QLineEdit* billCardEdit;
    QComboBox* paymentCombo;  // 收款方式：
    QComboBox* stateCombo;    // 结帐状态：
    StatsButtons billButtons;
    DataGrid* billsGrid;
    QLabel* billLinesPanel;   // 会员消费详细记录
    DataGrid* billLinesGrid;
    // 会员消费明细
    QComboBox* lineLevelCombo;
    DateEdit* lineFromEdit;
    DateEdit* lineToEdit;
    QLineEdit* lineCardEdit;
    QLineEdit* goodsNameEdit;
    StatsButtons lineButtons;
    DataGrid* linesGrid;
    // 会员消费排行
    QComboBox* rankLevelCombo;
    DateEdit* rankFromEdit;
    DateEdit* rankToEdit;
    QLineEdit* rankCardEdit;
    StatsButtons rankButtons;
    DataGrid* rankingGrid;

    bool queryBills();
    bool queryLines();
    bool queryRanking();

protected:
    QList<qv::DataSet*> dataSets() const override;

private:
    void showBillLines();
    QString periodOf(DateEdit* from, DateEdit* to) const;
};

extern ThyxftjForm* hyxftjForm;
