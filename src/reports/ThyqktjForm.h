#pragma once
// 会员情况统计: the member list with its filters and report, and the bar chart of member counts.
#include "reports/stats_dialog_ui.h"

class DataGrid;
class QBarCategoryAxis;
class QValueAxis;
class DateEdit;
class QChart;
class QChartView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

class ThyqktjForm : public StatsDialog {
    Q_OBJECT
public:
    explicit ThyqktjForm(QWidget* parent = nullptr);

    void prime() override;
    // Leaving also takes the chart's bars away.
    void reject() override;

    QTabWidget* pagesTab;
    // 表格显示
    QComboBox* levelCombo;   // 会员等级：
    DateEdit* joinFromEdit;  // 加入时间：
    DateEdit* joinToEdit;    // 至
    QLineEdit* cardEdit;     // 会员卡号：
    QComboBox* modeCombo;    // 优惠方式：
    QLineEdit* nameEdit;     // 会员姓名：
    StatsButtons listButtons;
    DataGrid* membersGrid;
    // 图表显示
    QComboBox* chartCombo;   // 显示内容：
    QPushButton* countButton;       // 统计
    QPushButton* savePictureButton; // 导出图片
    QPushButton* chartExitButton;   // 退出
    QChartView* chartView;
    QChart* chart() const;

    void queryClicked();
    void printClicked();
    void exportClicked();
    void countClicked();
    // Writes the chart as a PNG picture; false with the reason shown when it cannot.
    bool saveChartPicture(const QString& path);

protected:
    QList<qv::DataSet*> dataSets() const override;

private:
    void savePictureClicked();
    void clearChart();
    // Lays the group labels along the bottom so that each is shown whole.
    void fitGroupLabels(const QStringList& labels);
    QBarCategoryAxis* m_groupAxis;
    QScrollArea* m_chartScroll;
    int m_members = 0;  // rows of the list as primed, before any condition
    QValueAxis* m_countAxis;
};

extern ThyqktjForm* hyqktjForm;
