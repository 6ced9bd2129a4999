#pragma once
#include "checkout/payment.h"
#include "widgets/dialog_base.h"

#include <optional>

class AmountEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// 联合结帐: a bill paid partly from the card, in cash and by credit card. A line under the parts
// shows what they still leave of the amount; a negative amount (money paid back) is split the
// same way into parts that are 0 or negative.
class TlhjzForm : public QvDialog {
    Q_OBJECT
public:
    explicit TlhjzForm(QWidget* parent = nullptr);
    // Prepares the window for the amount and the card balance and shows it; the parts when 确定
    // confirmed them, nothing when the window was closed otherwise.
    std::optional<qv::bill::JointParts> pay(double amount, double balance);

    QLineEdit* amountEdit;  // 结算金额 (read-only)
    QCheckBox* cardCheck;   // 储值卡支付
    QCheckBox* cashCheck;   // 用现金支付
    QCheckBox* creditCheck; // 信用卡支付
    AmountEdit* cardEdit;
    AmountEdit* cashEdit;
    AmountEdit* creditEdit;
    QLabel* remainingLabel;  // 还需支付 / 还需退还, as the parts are typed
    QPushButton* okButton;
    QPushButton* cancelButton;

    // A box ticked or unticked (on the mouse release over it).
    void partTicked(QCheckBox* box);
    void okClicked();
    // Any part typed or changed: the remaining line follows.
    void partsChanged();

private:
    qv::bill::JointParts typedParts() const;
    double partValue(AmountEdit* e) const;
    AmountEdit* editOf(QCheckBox* box) const;

    double m_amount = 0;
    double m_balance = 0;
    qv::bill::JointParts m_parts;
};

extern TlhjzForm* lhjzForm;
