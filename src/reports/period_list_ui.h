#pragma once
// A statistics window of one list of a period: "会员卡号：" (card number or member name contains
// the text), a date range, 查询/打印/导出/退出 and the grid. Recharges and redemptions use it.
#include "reports/stats_dialog_ui.h"

#include <functional>

class DataGrid;
class DateEdit;
class QLineEdit;

class PeriodListDialog : public StatsDialog {
    Q_OBJECT
public:
    struct Setup {
        QString title;          // the window's caption
        QString objectName;
        QString dateCaption;    // "充值日期："
        bool dateTimeColumn;    // the period bounds a date-and-time column (else a bare date)
        qv::DataSet* dataSet;
        QString reportPrefix;   // "充值时间："
        std::function<qv::report::Report(const qv::DataSet&, const QString& period)> report;
        QString exportTitle;
        QStringList sumColumns;
    };
    explicit PeriodListDialog(const Setup& setup, QWidget* parent = nullptr);

    // Both dates today, the card filter empty, today's rows shown.
    void prime() override;

    QLineEdit* cardEdit;
    DateEdit* fromEdit;
    DateEdit* toEdit;
    StatsButtons buttons;
    DataGrid* listGrid;

    bool queryClicked();
    void printClicked();
    void exportClicked();

protected:
    QList<qv::DataSet*> dataSets() const override { return {m_setup.dataSet}; }

private:
    QString period() const;
    Setup m_setup;
};
