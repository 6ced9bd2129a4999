#pragma once
#include "checkout/count_consumption.h"
#include "widgets/dialog_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// 计次消费: the uses of one count-card service in the count bill being entered, and the split of its
// commission among employees.
class TxfcssForm : public QvDialog {
    Q_OBJECT
public:
    explicit TxfcssForm(QWidget* parent = nullptr);

    // Shows the row's service with 消费 ticked and 1 use; returns whether the row was changed (确定).
    bool chooseService(const qv::bill::ServiceRow& row);

    QLabel* serviceLabel;
    QCheckBox* usedCheck;  // 消费
    QLineEdit* usesEdit;   // 消费次数
    QPushButton* okButton;
    QPushButton* cancelButton;

    void usedClicked(bool checked);
    void okClicked();

private:
    qv::bill::ServiceRow m_row;
};

extern TxfcssForm* xfcssForm;
