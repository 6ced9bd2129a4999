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

    QLineEdit* Edit1;  // 原密码
    QLineEdit* Edit2;  // 新密码
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消
    void BitBtn1Click();

private:
    QString m_operator;
};

extern TchangemmForm* changemmForm;
