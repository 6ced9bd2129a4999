/*
 * Gives a member a new card number from a modal window. openFor lets startReplacement check the
 * card, keeps its number in m_card and shows the member read-only above four empty boxes.
 * replaceClicked passes m_card and the typed texts to qv::replaceCard, and the window stays open
 * unless that reports done. After a replacement the member list and the cashier front are brought
 * up to date before the window closes.
 */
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
    // The field addresses and the captions pair by position, six of each.
    qv::ui::addReadOnlyFields(g, box, {&cardEdit, &nameEdit, &modeEdit, &levelEdit, &balanceEdit, &consumedEdit}, info, 2, false);
    col->addWidget(box);

    auto* f = new QGridLayout;
    const QStringList entry{QStringLiteral("新的卡号："), QStringLiteral("旧卡密码："), QStringLiteral("新卡密码："),
                            QStringLiteral("确认密码：")};
    // Addresses of the members, so that the loop can create each box and store it; their order
    // must follow the captions in entry.
    QLineEdit** typed[] = {&newCardEdit, &oldPasswordEdit, &newPasswordEdit, &confirmEdit};
    for (int i = 0; i < 4; ++i) {
        *typed[i] = new QLineEdit(this);
        // Index 0 is the new card number and stays readable; 1 to 3 are passwords and are masked.
        if (i > 0) (*typed[i])->setEchoMode(QLineEdit::Password);
        f->addWidget(qv::ui::captionFor(*typed[i], entry[i], this), i, 0);
        f->addWidget(*typed[i], i, 1);
    }
    col->addLayout(f);
    col->addLayout(okCancelRow(okButton, cancelButton));
    connect(okButton, &QPushButton::clicked, this, &ThyhkForm::replaceClicked);
    finishSetup(true);
}

void ThyhkForm::openFor(const QString& card)
{
    const auto member = qv::ui::startService(qv::startReplacement, card);
    if (!member) return;
    // Kept from the record read, not from the argument; replaceCard and the comparison with the
    // cashier front's member both use it.
    m_card = member->card;
    qv::ui::showCardMember(*member, {.card = cardEdit, .name = nameEdit, .mode = modeEdit, .level = levelEdit, .balance = balanceEdit,
                                     .consumed = consumedEdit});
    // The window is reused, so passwords typed for an earlier member would otherwise still be in
    // the boxes.
    for (QLineEdit* e : {newCardEdit, oldPasswordEdit, newPasswordEdit, confirmEdit}) e->clear();
    newCardEdit->setFocus();
    showModal();
}

void ThyhkForm::replaceClicked()
{
    qv::ReplacementOutcome r;
    try {
        r = qv::replaceCard(mainDb(), {m_card, newCardEdit->text(), oldPasswordEdit->text(), newPasswordEdit->text(), confirmEdit->text()});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r.refusal) {
        qv::ui::showRefusal(*r.refusal, {{qv::replacementField::newCard, newCardEdit},
                                         {qv::replacementField::oldPassword, oldPasswordEdit},
                                         {qv::replacementField::newPassword, newPasswordEdit}});
        return;
    }
    // Neither refused nor done: the window stays open, and nothing below may run, since the old
    // number still holds.
    if (!r.done) return;
    // Has its own try because the card is already replaced here: a failed refresh is reported, but
    // must not keep the cashier front from moving to the new number.
    try {
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // The member on the cashier front now goes by the new number: show it under that number,
    // so that later actions there do not write to a card that no longer exists.
    if (cashierFront && qv::currentMember().card() == m_card) cashierFront->loadMember(qv::trimmed(newCardEdit->text()), false);
    qv::ui::showSuccess(QStringLiteral("会员换卡成功！"));
    accept();
}
