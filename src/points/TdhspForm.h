#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 兑换商品设置: one entry of the redemption goods catalogue, added or changed.
class TdhspForm : public QvDialog {
    Q_OBJECT
public:
    explicit TdhspForm(QWidget* parent = nullptr);
    void prepareAdd();
    // From the current row of the catalogue list.
    void prepareModify();
    bool adding() const { return m_adding; }

    QLineEdit* codeEdit;
    QLineEdit* nameEdit;
    QLineEdit* stockEdit;
    QLineEdit* pointsEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();

private:
    bool m_adding = true;
    int m_id = 0;
};

extern TdhspForm* dhspForm;
