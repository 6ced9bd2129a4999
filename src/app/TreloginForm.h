#pragma once
#include "widgets/dialog_base.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// 重新登陆: another operator takes over without restarting.
class TreloginForm : public QvDialog {
    Q_OBJECT
public:
    explicit TreloginForm(QWidget* parent = nullptr);
    void prepare();  // fills the operator list, selects the first, empties the password

    QComboBox* operatorCombo;
    QLineEdit* passwordEdit;
    QPushButton* loginButton;
    QPushButton* cancelButton;
    void loginClicked();
};

extern TreloginForm* reloginForm;
