#pragma once
#include "members/recharge.h"
#include "widgets/dialog_base.h"

class AmountEdit;
class QLineEdit;
class QPushButton;

// 会员续费: stored value paid in, credited with the discount mode's bonus.
class ThyxfForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThyxfForm(QWidget* parent = nullptr);
    // Checks the card and its mode, fills the window and shows it. True when a recharge was saved.
    bool openFor(const QString& card);

    QLineEdit* cardEdit;
    QLineEdit* nameEdit;
    QLineEdit* modeEdit;
    QLineEdit* balanceEdit;
    AmountEdit* paidEdit;
    AmountEdit* creditedEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void paidChanged();
    void saveClicked();
    const qv::RechargeDone& lastRecharge() const { return m_done; }

private:
    qv::RechargeStart m_start;
    qv::RechargeDone m_done;
};

extern ThyxfForm* hyxfForm;
