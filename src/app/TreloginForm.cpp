/*
 * Hands the running program over to another operator: the dialog lists the names read from the
 * database, checks the typed password and, when it fits, makes that name the current operator and
 * shows it on the main window. prepare() has to run before each showing, because the constructor
 * leaves the list empty. Every refusal returns early, so the session and the main window change
 * only after a successful check.
 */
#include "app/TreloginForm.h"

#include "app/TmainForm.h"
#include "app/operators.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TreloginForm* reloginForm = nullptr;

TreloginForm::TreloginForm(QWidget* parent) : QvDialog(QStringLiteral("重新登陆"), parent)
{
    setObjectName(QStringLiteral("reloginForm"));
    operatorCombo = new QComboBox(this);
    operatorCombo->setMinimumWidth(180);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    makeOkCancel(loginButton, cancelButton, QStringLiteral("登陆"));
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(operatorCombo, QStringLiteral("操作人员："), this), 0, 0);
    g->addWidget(operatorCombo, 0, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(passwordEdit, QStringLiteral("用户密码："), this), 1, 0);
    g->addWidget(passwordEdit, 1, 1, 1, 2);
    g->addWidget(loginButton, 2, 1);
    g->addWidget(cancelButton, 2, 2);
    // activated fires only when the user picks an entry, so the index set in prepare() does not
    // pull the focus to the password box.
    connect(operatorCombo, &QComboBox::activated, this, [this] { passwordEdit->setFocus(); });
    connect(loginButton, &QPushButton::clicked, this, &TreloginForm::loginClicked);
    finishSetup(true);
}

void TreloginForm::prepare()
{
    operatorCombo->clear();
    try {
        operatorCombo->addItems(qv::operatorNames(mainDb()));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // After a failed read the list is still empty from clear(), and index -1 leaves nothing
    // selected.
    operatorCombo->setCurrentIndex(operatorCombo->count() > 0 ? 0 : -1);
    passwordEdit->clear();
}

void TreloginForm::loginClicked()
{
    const QString name = operatorCombo->currentText();
    qv::LoginResult r;
    try {
        r = qv::checkLogin(mainDb(), name, passwordEdit->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r == qv::LoginResult::NoSuchOperator) {
        qv::ui::showError(QStringLiteral("查无此人！"));
        operatorCombo->setCurrentIndex(-1);
        operatorCombo->setFocus();
        return;
    }
    if (r == qv::LoginResult::WrongPassword) {
        qv::ui::showError(QStringLiteral("输入的密码不正确不能登陆！"));
        passwordEdit->clear();
        passwordEdit->setFocus();
        return;
    }
    // Reached only with an accepted password. mainForm must already exist here, as it is used
    // without a null test.
    qv::setCurrentOperator(name);
    mainForm->setOperatorPanel(name);
    accept();
}
