#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 会员卡信息: a read-only summary of one card.
class ThykxxForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThykxxForm(QWidget* parent = nullptr);
    // Fills the summary of the member with this card number and shows it; nothing when it is gone.
    void showFor(const QString& card);

    QLineEdit* cardEdit;
    QLineEdit* nameEdit;
    QLineEdit* modeEdit;
    QLineEdit* levelEdit;
    QLineEdit* pointsEdit;
    QLineEdit* consumedEdit;
    QLineEdit* remarkEdit;
    QPushButton* closeButton;
};

extern ThykxxForm* hykxxForm;
