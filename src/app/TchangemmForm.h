#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 更改密码: the logged-in operator changes his own password.
class TchangemmForm : public QvDialog {
    Q_OBJECT
public:
    explicit TchangemmForm(QWidget* parent = nullptr);
    void prepare(const QString& operatorName);  // empties both boxes

    QLineEdit* oldPasswordEdit;
    QLineEdit* newPasswordEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();

private:
    QString m_operator;
};

extern TchangemmForm* changemmForm;
