/*
 * Takes the old and the new password and passes them to qv::changePassword() for the operator
 * given to prepare(). The one global window is used again and again, so prepare() has to run
 * before each showing; otherwise the previous operator and passwords would still be in it. A
 * refusal or a database error leaves the window open.
 */
#include "app/TchangemmForm.h"

#include "app/operators.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TchangemmForm* changemmForm = nullptr;

TchangemmForm::TchangemmForm(QWidget* parent) : QvDialog(QStringLiteral("更改密码"), parent)
{
    setObjectName(QStringLiteral("changemmForm"));
    oldPasswordEdit = new QLineEdit(this);
    newPasswordEdit = new QLineEdit(this);
    oldPasswordEdit->setEchoMode(QLineEdit::Password);
    newPasswordEdit->setEchoMode(QLineEdit::Password);
    makeOkCancel(okButton, cancelButton);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(oldPasswordEdit, QStringLiteral("原密码："), this), 0, 0);
    g->addWidget(oldPasswordEdit, 0, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(newPasswordEdit, QStringLiteral("新密码："), this), 1, 0);
    g->addWidget(newPasswordEdit, 1, 1, 1, 2);
    g->addWidget(okButton, 2, 1);
    g->addWidget(cancelButton, 2, 2);
    connect(okButton, &QPushButton::clicked, this, &TchangemmForm::okClicked);
    finishSetup(true, true);
}

void TchangemmForm::prepare(const QString& operatorName)
{
    m_operator = operatorName;
    oldPasswordEdit->clear();
    newPasswordEdit->clear();
    oldPasswordEdit->setFocus();
}

void TchangemmForm::okClicked()
{
    qv::Check r;
    try {
        r = qv::changePassword(mainDb(), m_operator, oldPasswordEdit->text(), newPasswordEdit->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // A filled Check is a refusal, with its message and the field it concerns. An old password
    // that was refused is emptied, while a refused new one stays in its box.
    if (r) {
        qv::ui::showError(r->message);
        if (r->field == QLatin1String("old")) {
            oldPasswordEdit->clear();
            oldPasswordEdit->setFocus();
        } else {
            newPasswordEdit->setFocus();
        }
        return;
    }
    accept();
}
