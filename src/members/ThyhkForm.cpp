#include "members/ThyhkForm.h"

#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/card_services.h"
#include "members/card_services_ui.h"
#include "members/member_block_ui.h"
#include "widgets/refusal_ui.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ThyhkForm* hyhkForm = nullptr;

ThyhkForm::ThyhkForm(QWidget* parent) : QvDialog(QStringLiteral("会员换卡"), parent)
{
    setObjectName(QStringLiteral("hyhkForm"));
    auto* col = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("会员卡信息"), this);
    auto* g = new QGridLayout(box);
    const QStringList info{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("优惠方式："),
                           QStringLiteral("会员等级："), QStringLiteral("卡内余额："), QStringLiteral("累计消费：")};
    qv::ui::addReadOnlyFields(g, box, {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6}, info, 2, false);
    col->addWidget(box);

    auto* f = new QGridLayout;
    const QStringList entry{QStringLiteral("新的卡号："), QStringLiteral("旧卡密码："), QStringLiteral("新卡密码："),
                            QStringLiteral("确认密码：")};
    QLineEdit** typed[] = {&Edit7, &Edit8, &Edit9, &Edit10};
    for (int i = 0; i < 4; ++i) {
        *typed[i] = new QLineEdit(this);
        if (i > 0) (*typed[i])->setEchoMode(QLineEdit::Password);
        f->addWidget(qv::ui::captionFor(*typed[i], entry[i], this), i, 0);
        f->addWidget(*typed[i], i, 1);
    }
    col->addLayout(f);
    col->addLayout(okCancelRow(BitBtn1, BitBtn2));
    connect(BitBtn1, &QPushButton::clicked, this, &ThyhkForm::BitBtn1Click);
    finishSetup(true);
}

void ThyhkForm::openFor(const QString& card)
{
    const auto member = qv::ui::startService(qv::startReplacement, card);
    if (!member) return;
    m_card = member->card;
    qv::ui::showCardMember(*member, {.card = Edit1, .name = Edit2, .mode = Edit3, .level = Edit4, .balance = Edit5,
                                     .consumed = Edit6});
    for (QLineEdit* e : {Edit7, Edit8, Edit9, Edit10}) e->clear();
    Edit7->setFocus();
    showModal();
}

void ThyhkForm::BitBtn1Click()
{
    qv::ReplacementOutcome r;
    try {
        r = qv::replaceCard(mainDb(), {m_card, Edit7->text(), Edit8->text(), Edit9->text(), Edit10->text()});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r.refusal) {
        qv::ui::showRefusal(*r.refusal, {{qv::replacementField::newCard, Edit7},
                                         {qv::replacementField::oldPassword, Edit8},
                                         {qv::replacementField::newPassword, Edit9}});
        return;
    }
    if (!r.done) return;
    try {
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // The member on the cashier front now goes by the new number: show it under that number,
    // so that later actions there do not write to a card that no longer exists.
    if (cashierFront && qv::currentMember().card() == m_card) cashierFront->loadMember(qv::trimmed(Edit7->text()), false);
    qv::ui::showNotice(QStringLiteral("会员换卡成功！"));
    accept();
}
