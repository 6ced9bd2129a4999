#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 操作人员: adds an operator with every right off.
class TgzrysingleForm : public QvDialog {
    Q_OBJECT
public:
    explicit TgzrysingleForm(QWidget* parent = nullptr);
    void prepare();  // empties the three boxes

    QLineEdit* operatorEdit;
    QLineEdit* passwordEdit;
    QLineEdit* repeatEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();
};

extern TgzrysingleForm* gzrysingleForm;
