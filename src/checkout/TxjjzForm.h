#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class QLineEdit;
class QPushButton;

// 付款: cash payment of a bill. Shows the amount due, takes what the customer tendered and shows
// the change; the cash part of the bill is the amount due. A negative amount due is money paid
// back: nothing is tendered and the change is the sum handed to the customer.
class TxjjzForm : public QvDialog {
    Q_OBJECT
public:
    explicit TxjjzForm(QWidget* parent = nullptr);
    // Prepares the window for the amount due and shows it; true when 确定 confirmed the payment.
    bool pay(double due);

    QLineEdit* dueEdit;     // 应付金额 (read-only)
    AmountEdit* paidEdit;   // 付款金额
    QLineEdit* changeEdit;  // 找零金额 (read-only)
    QPushButton* okButton;
    QPushButton* cancelButton;

    void paidChanged();
    void okClicked();

private:
    double m_due = 0;
};

extern TxjjzForm* xjjzForm;
