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
    qv::ui::addReadOnlyFields(g, box, {&Edit1, &Edit2, &Edit3, &Edit4}, captions, 1, false);
    g->setColumnMinimumWidth(1, 220);
    col->addWidget(box);

    auto* f = new QGridLayout;
    Edit5 = new AmountEdit(this);
    Edit6 = new AmountEdit(this);
    f->addWidget(qv::ui::captionFor(Edit5, QStringLiteral("续费金额："), this), 0, 0);
    f->addWidget(Edit5, 0, 1);
    f->addWidget(qv::ui::captionFor(Edit6, QStringLiteral("实际续费："), this), 1, 0);
    f->addWidget(Edit6, 1, 1);
    col->addLayout(f);
    col->addLayout(okCancelRow(BitBtn1, BitBtn2));

    // Every change of the amount paid proposes the credited amount; the cashier may overwrite it.
    connect(Edit5, &QLineEdit::textChanged, this, &ThyxfForm::Edit5Change);
    connect(BitBtn1, &QPushButton::clicked, this, &ThyxfForm::BitBtn1Click);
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
    m_start = *o.start;
    m_done = {};
    Edit1->setText(m_start.card);
    Edit2->setText(m_start.name);
    Edit3->setText(m_start.description);
    Edit4->setText(qv::money2(m_start.balance) + QStringLiteral("元"));
    Edit5->setText(QStringLiteral("0"));
    Edit6->setText(QStringLiteral("0"));
    Edit5->setFocus();
    Edit5->selectAll();
    return showModal() == QDialog::Accepted;
}

void ThyxfForm::Edit5Change()
{
    const auto credit = qv::proposedCredit(m_start.factor, Edit5->text());
    Edit6->setText(credit ? qv::shortNumber(*credit) : QString());
}

void ThyxfForm::BitBtn1Click()
{
    qv::RechargeOutcome r;
    try {
        r = qv::saveRecharge(mainDb(), m_start, Edit5->text(), Edit6->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r.refusal) {
        qv::ui::showRefusal(*r.refusal, {{qv::rechargeField::paid, Edit5}, {qv::rechargeField::credited, Edit6}});
        return;
    }
    if (!r.done) return;
    m_done = *r.done;
    try {
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    accept();
}
