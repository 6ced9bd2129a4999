/*
 * Takes a payment onto a member card in two steps. openFor asks startRecharge for the card's data,
 * keeps it in m_start and shows the window. While the window is open, paidChanged proposes a
 * credited amount from that kept factor, and saveClicked hands m_start with both typed amounts to
 * saveRecharge. Either step can end in a refusal, a database error or a result, and only a result
 * moves on. The outcome stays in m_done for lastRecharge.
 */
#include "members/ThyxfForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/member_block_ui.h"
#include "widgets/refusal_ui.h"
#include "widgets/edits.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ThyxfForm* hyxfForm = nullptr;

ThyxfForm::ThyxfForm(QWidget* parent) : QvDialog(QStringLiteral("会员续费"), parent)
{
    setObjectName(QStringLiteral("hyxfForm"));
    auto* col = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("会员卡信息"), this);
    auto* g = new QGridLayout(box);
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("优惠方式："),
                               QStringLiteral("卡内余额：")};
    qv::ui::addReadOnlyFields(g, box, {&cardEdit, &nameEdit, &modeEdit, &balanceEdit}, captions, 1, false);
    g->setColumnMinimumWidth(1, 220);
    col->addWidget(box);

    auto* f = new QGridLayout;
    paidEdit = new AmountEdit(this);
    creditedEdit = new AmountEdit(this);
    f->addWidget(qv::ui::captionFor(paidEdit, QStringLiteral("续费金额："), this), 0, 0);
    f->addWidget(paidEdit, 0, 1);
    f->addWidget(qv::ui::captionFor(creditedEdit, QStringLiteral("实际续费："), this), 1, 0);
    f->addWidget(creditedEdit, 1, 1);
    col->addLayout(f);
    col->addLayout(okCancelRow(okButton, cancelButton));

    // Every change of the amount paid proposes the credited amount; the cashier may overwrite it.
    connect(paidEdit, &QLineEdit::textChanged, this, &ThyxfForm::paidChanged);
    connect(okButton, &QPushButton::clicked, this, &ThyxfForm::saveClicked);
    finishSetup(true);
}

bool ThyxfForm::openFor(const QString& card)
{
    qv::RechargeOpening o;
    try {
        o = qv::startRecharge(mainDb(), card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    if (o.refusal) {
        qv::ui::showRefusal(*o.refusal);
        return false;
    }
    if (!o.start) return false;
    // m_start must be set before paidEdit is filled below, because a changed text runs
    // paidChanged, which reads its factor. Emptying m_done keeps a cancelled window from reporting
    // the previous recharge.
    m_start = *o.start;
    m_done = {};
    cardEdit->setText(m_start.card);
    nameEdit->setText(m_start.name);
    modeEdit->setText(m_start.description);
    balanceEdit->setText(qv::money2(m_start.balance) + QStringLiteral("元"));
    paidEdit->setText(QStringLiteral("0"));
    creditedEdit->setText(QStringLiteral("0"));
    paidEdit->setFocus();
    paidEdit->selectAll();
    return showModal() == QDialog::Accepted;
}

void ThyxfForm::paidChanged()
{
    // An amount that gives no proposal blanks the credited field, so a figure from an earlier
    // amount does not stay behind.
    const auto credit = qv::proposedCredit(m_start.factor, paidEdit->text());
    creditedEdit->setText(credit ? qv::shortNumber(*credit) : QString());
}

void ThyxfForm::saveClicked()
{
    qv::RechargeOutcome r;
    try {
        r = qv::saveRecharge(mainDb(), m_start, paidEdit->text(), creditedEdit->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r.refusal) {
        qv::ui::showRefusal(*r.refusal, {{qv::rechargeField::paid, paidEdit}, {qv::rechargeField::credited, creditedEdit}});
        return;
    }
    if (!r.done) return;
    m_done = *r.done;
    // The recharge is already stored here, so a failed refresh of the member list only shows its
    // error. The window still closes with success, as staying open would invite a second save.
    try {
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    accept();
}
