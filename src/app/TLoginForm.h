#pragma once
#include "widgets/dialog_base.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The login window, the principal window of the run: closing it ends the program.
class TLoginForm : public QvDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);
    void FormCreate();  // fills the operator list from the database

    QComboBox* ComboBox1;   // 操作人员
    QLineEdit* Edit1;       // 用户密码
    QPushButton* BitBtn1;   // 用户登陆
    QPushButton* BitBtn2;   // 关闭系统

    void BitBtn1Click();
    void BitBtn2Click();
    // Set by the exit of the main window so that closing ends the run without a question.
    void closeForExit();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void ComboBox1Change();
};

extern TLoginForm* LoginForm;

// The splash picture shown from start-up until the first successful login.
QWidget* createSplash();
void destroySplash();
