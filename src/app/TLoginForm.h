#pragma once
#include "widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window, the principal window of the run: closing it ends the program.
class TLoginForm : public QvDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);
    void FormCreate();  // fills the operator list from the database

    QComboBox* operatorCombo;
    QLineEdit* passwordEdit;
    QPushButton* loginButton;
    QPushButton* closeButton;
    QLabel* databaseLabel;  // the database in use: the file, or the server and its database

    void loginClicked();
    void closeClicked();
    // Set by the exit of the main window so that closing ends the run without a question.
    void closeForExit();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void operatorChanged();
    bool m_painted = false;
};

extern TLoginForm* LoginForm;

// The splash picture shown from start-up until the first successful login.
QWidget* createSplash();
void destroySplash();
