#pragma once
#include "widgets/dialog_base.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::commissions {
struct Split;
}

// 多员工提成设置: the share of one employee in the commission pool of the line being split.
class TtcszForm : public QvDialog {
    Q_OBJECT
public:
    explicit TtcszForm(QWidget* parent = nullptr);
    // The split being divided, the employee to give a share and the number of shares so far.
    void prepare(qv::commissions::Split* split, const QString& employee, int shares);

    QLabel* summaryLabel;
    QLabel* shareLabel;
    QLineEdit* shareEdit;
    QLabel* unitLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();

private:
    qv::commissions::Split* m_split = nullptr;
    QString m_employee;
};

extern TtcszForm* tcszForm;
