#include "members/ThymmForm.h"

#include "data/OstrelDM.h"
#include "members/card_services.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ThymmForm* hymmForm = nullptr;

ThymmForm::ThymmForm(QWidget* parent) : QvDialog(QStringLiteral("会员密码"), parent), m_mode(qv::PasswordMode::Verify)
{
    setObjectName(QStringLiteral("hymmForm"));
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    Edit3 = new QLineEdit(this);
    Edit3->setEchoMode(QLineEdit::Password);
    auto* buttons = okCancelRow(BitBtn1, BitBtn2);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("会员卡号："), this), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("会员姓名："), this), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(qv::ui::captionFor(Edit3, QStringLiteral("会员密码："), this), 2, 0);
    g->addWidget(Edit3, 2, 1);
    g->setColumnMinimumWidth(1, 200);
    g->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(Edit3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(BitBtn1, &QPushButton::clicked, this, &ThymmForm::BitBtn1Click);
    finishSetup(true);
}

bool ThymmForm::verify(const QString& card, const QString& name)
{
    return run(qv::PasswordMode::Verify, QStringLiteral("验证密码"), card, name);
}

bool ThymmForm::run(qv::PasswordMode mode, const QString& caption, const QString& card, const QString& name)
{
    m_mode = mode;
    m_passed = false;
    setWindowTitle(caption);
    Edit1->setText(card);
    Edit2->setText(name);
    Edit3->clear();
    Edit3->setFocus();
    showModal();
    return m_passed;
}

void ThymmForm::BitBtn1Click()
{
    qv::PasswordResult r;
    try {
        r = qv::confirmMemberPassword(mainDb(), Edit1->text(), Edit3->text(), m_mode);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r == qv::PasswordResult::Gone) return;
    if (r == qv::PasswordResult::Wrong) {
        qv::ui::showError(QStringLiteral("会员密码不正确！"));
        Edit3->setFocus();
        Edit3->selectAll();
        return;
    }
    if (m_mode == qv::PasswordMode::Loss) qv::ui::showNotice(QStringLiteral("会员卡挂失成功！"));
    else if (m_mode == qv::PasswordMode::CancelLoss) qv::ui::showNotice(QStringLiteral("会员卡取消挂失成功！"));
    m_passed = true;
    accept();
}
