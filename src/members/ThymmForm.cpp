/*
 * Asks for a member's password in a modal window and tells the caller whether it was accepted. run
 * sets the mode, title and member, then waits; verify is run in its plain checking mode.
 * confirmClicked leaves the decision to qv::confirmMemberPassword, and m_passed carries the
 * outcome back to run.
 */
#include "members/ThymmForm.h"

#include "data/OstrelDM.h"
#include "members/card_services.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ThymmForm* hymmForm = nullptr;

// Only a starting value; run sets the mode before each showing.
ThymmForm::ThymmForm(QWidget* parent) : QvDialog(QStringLiteral("会员密码"), parent), m_mode(qv::PasswordMode::Verify)
{
    setObjectName(QStringLiteral("hymmForm"));
    cardEdit = new QLineEdit(this);
    cardEdit->setReadOnly(true);
    nameEdit = new QLineEdit(this);
    nameEdit->setReadOnly(true);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* buttons = okCancelRow(okButton, cancelButton);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(cardEdit, QStringLiteral("会员卡号："), this), 0, 0);
    g->addWidget(cardEdit, 0, 1);
    g->addWidget(qv::ui::captionFor(nameEdit, QStringLiteral("会员姓名："), this), 1, 0);
    g->addWidget(nameEdit, 1, 1);
    g->addWidget(qv::ui::captionFor(passwordEdit, QStringLiteral("会员密码："), this), 2, 0);
    g->addWidget(passwordEdit, 2, 1);
    g->setColumnMinimumWidth(1, 200);
    g->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(passwordEdit, okButton);
    setTabOrder(okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, &ThymmForm::confirmClicked);
    finishSetup(true);
}

bool ThymmForm::verify(const QString& card, const QString& name)
{
    return run(qv::PasswordMode::Verify, QStringLiteral("验证密码"), card, name);
}

bool ThymmForm::run(qv::PasswordMode mode, const QString& caption, const QString& card, const QString& name)
{
    m_mode = mode;
    // The one window serves many calls, so an earlier success must be wiped: a cancelled window
    // then returns false.
    m_passed = false;
    setWindowTitle(caption);
    cardEdit->setText(card);
    nameEdit->setText(name);
    passwordEdit->clear();
    passwordEdit->setFocus();
    showModal();
    return m_passed;
}

void ThymmForm::confirmClicked()
{
    qv::PasswordResult r;
    try {
        // The card number is taken back from the read-only box that run filled.
        r = qv::confirmMemberPassword(mainDb(), cardEdit->text(), passwordEdit->text(), m_mode);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // No message here: the window stays open and m_passed stays false.
    if (r == qv::PasswordResult::Gone) return;
    if (r == qv::PasswordResult::Wrong) {
        qv::ui::showError(QStringLiteral("会员密码不正确！"));
        passwordEdit->setFocus();
        // Selected so that the next typing replaces the wrong password.
        passwordEdit->selectAll();
        return;
    }
    // In Verify mode nothing is announced; the caller goes on by the returned value.
    if (m_mode == qv::PasswordMode::Loss) qv::ui::showSuccess(QStringLiteral("会员卡挂失成功！"));
    else if (m_mode == qv::PasswordMode::CancelLoss) qv::ui::showSuccess(QStringLiteral("会员卡取消挂失成功！"));
    // Must be set before accept, which ends the wait in run, where it is returned.
    m_passed = true;
    accept();
}
