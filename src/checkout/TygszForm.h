#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 员工设置: one employee, added or changed (the name is fixed once the employee exists).
class TygszForm : public QvDialog {
    Q_OBJECT
public:
    explicit TygszForm(QWidget* parent = nullptr);
    void prepareAdd();
    // From the current row of the employee list.
    void prepareModify();
    bool adding() const { return m_adding; }

    QLineEdit* nameEdit;
    QLineEdit* jobEdit;
    QLineEdit* phoneEdit;
    QLineEdit* addressEdit;
    QLineEdit* noteEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();

private:
    bool m_adding = true;
    int m_id = 0;
};

extern TygszForm* ygszForm;
