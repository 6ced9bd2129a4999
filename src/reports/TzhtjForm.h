#pragma once
// 综合统计: the goods sold and the recharges of today, this month or a chosen period, side by side.
#include "reports/stats_dialog_ui.h"

class DataGrid;
class DateEdit;
class QRadioButton;
class QTabWidget;

class TzhtjForm : public StatsDialog {
    Q_OBJECT
public:
    explicit TzhtjForm(QWidget* parent = nullptr);

    // "当日数据" chosen, both dates today and disabled, today's lines and recharges, first tab.
    void prime() override;

    QRadioButton* todayRadio;  // 当日数据
    QRadioButton* monthRadio;  // 当月数据
    QRadioButton* rangeRadio;  // 从
    DateEdit* fromEdit;
    DateEdit* toEdit;
    StatsButtons buttons;      // 统计, 打印, 导出, 退出
    QTabWidget* pagesTab;
    DataGrid* linesGrid;       // 消费记录
    DataGrid* rechargesGrid;   // 充值记录

    bool countClicked();
    void printClicked();
    void exportClicked();
    // The period text of the subtitle: one date for today, else "start 至 end".
    QString periodText() const;

protected:
    QList<qv::DataSet*> dataSets() const override;

private:
    std::optional<qv::stats::Period> chosenPeriod();
    void choiceChanged();
};

extern TzhtjForm* zhtjForm;
