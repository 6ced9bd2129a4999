#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class PickList;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 会员卡转帐: moves stored value from the highlighted card to a card chosen by its number.
class ThykzzForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThykzzForm(QWidget* parent = nullptr);
    // Checks the source card, fills the window and shows it.
    void openFor(const QString& card);

    QLineEdit* cardEdit;
    QLineEdit* nameEdit;
    QLineEdit* balanceEdit;
    QLineEdit* consumedEdit;
    QLineEdit* targetSearchEdit;
    QPushButton* searchButton;
    QRadioButton* wholeAmountRadio;
    QRadioButton* givenAmountRadio;
    AmountEdit* amountEdit;
    QLineEdit* targetCardEdit;
    QLineEdit* targetNameEdit;
    QLineEdit* targetBalanceEdit;
    QLineEdit* targetConsumedEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    PickList* targetList;

    void searchClicked();
    void targetPicked();
    void targetListClosed();
    void transferClicked();

protected:
    void done(int r) override;

private:
    QString m_source;
    double m_sourceBalance = 0;
    QString m_target;
};

extern ThykzzForm* hykzzForm;
