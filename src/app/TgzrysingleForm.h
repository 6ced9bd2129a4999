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

    QLineEdit* Edit1;  // 操作人员
    QLineEdit* Edit2;  // 操作密码
    QLineEdit* Edit3;  // 重复密码
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    void BitBtn1Click();
};

extern TgzrysingleForm* gzrysingleForm;
