#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 会员换卡: gives the member a new card number (and password), carrying its records along.
class ThyhkForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThyhkForm(QWidget* parent = nullptr);
    // Checks the card, fills the window and shows it.
    void openFor(const QString& card);

    QLineEdit* cardEdit;
    QLineEdit* nameEdit;
    QLineEdit* modeEdit;
    QLineEdit* levelEdit;
    QLineEdit* balanceEdit;
    QLineEdit* consumedEdit;
    QLineEdit* newCardEdit;
    QLineEdit* oldPasswordEdit;
    QLineEdit* newPasswordEdit;
    QLineEdit* confirmEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void replaceClicked();

private:
    QString m_card;
};

extern ThyhkForm* hyhkForm;
