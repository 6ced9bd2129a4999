/*
 * Leads from a card number to the window of the chosen card service. Loss and its cancellation go
 * through startService, then the password window, and finally refresh the member dataset; the
 * other actions hand a non-empty card number straight to their form. The form pointers must be set
 * before these functions are called.
 */
#include "members/card_services_ui.h"

#include "data/OstrelDM.h"
#include "members/ThyhkForm.h"
#include "members/ThyjcczForm.h"
#include "members/ThykxxForm.h"
#include "members/ThykzzForm.h"
#include "members/ThymmForm.h"
#include "members/ThyxfForm.h"
#include "members/card_services.h"
#include "widgets/refusal_ui.h"
#include "widgets/messages.h"

namespace qv::ui {

std::optional<CardMember> startService(ServiceStart (*start)(Database&, const QString&), const QString& card)
{
    ServiceStart st;
    try {
        st = start(mainDb(), card);
    } catch (const DbError& e) {
        showError(e.text());
        return std::nullopt;
    }
    if (st.refusal) {
        showRefusal(*st.refusal);
        return std::nullopt;
    }
    // Empty without a message when the member is gone, so callers have to test the result.
    return st.member;
}

namespace {
// One flag picks the opening check, the password mode and the title, which keeps the three in
// step.
void lossService(const QString& card, bool report)
{
    if (card.isEmpty()) return;
    const auto member = startService(report ? startReportLoss : startCancelLoss, card);
    if (!member) return;
    hymmForm->run(report ? PasswordMode::Loss : PasswordMode::CancelLoss,
                  report ? QStringLiteral("会员卡挂失") : QStringLiteral("会员卡取消挂失"), member->card, member->name);
    if (hymmForm->passed()) {
        try {
            // Requeried only when already open, so that a closed dataset is not opened as a side
            // effect.
            if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
        } catch (const DbError& e) {
            showError(e.text());
        }
    }
}
} // namespace

void reportLoss(const QString& card) { lossService(card, true); }
void cancelLoss(const QString& card) { lossService(card, false); }

void openReplacement(const QString& card)
{
    if (!card.isEmpty()) hyhkForm->openFor(card);
}

void openTransfer(const QString& card)
{
    if (!card.isEmpty()) hykzzForm->openFor(card);
}

void openCardInfo(const QString& card)
{
    if (!card.isEmpty()) hykxxForm->showFor(card);
}

void openRecharge(const QString& card)
{
    if (!card.isEmpty()) hyxfForm->openFor(card);
}

void openCountRecharge(const QString& card)
{
    if (!card.isEmpty()) hyjcczForm->openFor(card);
}

bool verifyMemberPassword(const QString& card, const QString& name)
{
    // An empty stored password passes without a window; a card that is not found still goes to the
    // password window.
    const auto m = readCardMember(mainDb(), card);
    if (m && m->password.isEmpty()) return true;
    return hymmForm->verify(card, name);
}

} // namespace qv::ui
