#pragma once
#include "widgets/dialog_base.h"

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

// 消费次数: the current member's count cards; the cashier ticks the services used, enters their uses
// (TxfcssForm) and settles a "计次" bill.
class TxfcsForm : public QvDialog {
    Q_OBJECT
public:
    explicit TxfcsForm(QWidget* parent = nullptr);

    // 计次消费: needs a current member, the member password when the member has one, and uses left
    // on the card; then the work table is filled and the window shown modally.
    void startCountBill();

    // 会员信息
    QLabel* cardLabel;
    QLabel* nameLabel;
    DataGrid* servicesGrid;  // ADODS_tmpxfcs
    QLineEdit* noteEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

    // A click on a row of the grid: that service in TxfcssForm.
    void serviceClicked();
    void okClicked();
    // 取消, Esc or the close box: asks first when a service is ticked.
    void reject() override;

protected:
    void done(int r) override;
};

extern TxfcsForm* xfcsForm;
