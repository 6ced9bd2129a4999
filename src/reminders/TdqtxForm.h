#pragma once
// 到期提醒查看: the due dates of today or of the coming days, searched by member, and their
// printed list.
#include "widgets/dialog_base.h"

class DataGrid;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TdqtxForm : public QvDialog {
    Q_OBJECT
public:
    explicit TdqtxForm(QWidget* parent = nullptr);
    // 当天到期提醒 chosen, days "0" and disabled, search emptied, today's due dates listed.
    void prepare();

    void todayClicked();  // 当天到期提醒
    void queryClicked();  // 查询
    void viewClicked();   // 查看
    void printClicked();  // 打印

    QRadioButton* todayRadio;   // 当天到期提醒
    QRadioButton* queryRadio;   // 查询
    QLineEdit* daysEdit;        // … 天内到期的提醒
    QLineEdit* searchEdit;      // 会员卡号或会员姓名：
    QPushButton* viewButton;    // 查看
    QPushButton* printButton;   // 打印
    DataGrid* dueGrid;          // ADOQ_dqtx

protected:
    void done(int r) override;

private:
    // Opens ADOQ_dqtx from today to today + days; a database error is shown.
    bool openPeriod(int days);
};

extern TdqtxForm* dqtxForm;
