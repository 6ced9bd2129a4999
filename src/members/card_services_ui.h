#pragma once
// The card services and recharges as the member list offers them, each for the highlighted card
// number (an empty card number does nothing: the list is closed or empty).
#include "members/card_services.h"

#include <QString>

#include <optional>

namespace qv::ui {

// Runs a card service's opening check for the card: a database error or a refusal is shown and
// gives nothing, otherwise the member the service goes on with.
std::optional<CardMember> startService(ServiceStart (*start)(Database&, const QString&), const QString& card);

// 会员卡挂失: refuses a card that is already lost, otherwise asks the member password.
void reportLoss(const QString& card);
// 取消挂失: refuses a usable card, otherwise asks the member password.
void cancelLoss(const QString& card);
// 会员换卡
void openReplacement(const QString& card);
// 会员卡转帐
void openTransfer(const QString& card);
// 查看会员卡信息
void openCardInfo(const QString& card);
// 会员续费 (stored value)
void openRecharge(const QString& card);
// 计次卡续费 (count items)
void openCountRecharge(const QString& card);

// Verify mode of the member password window for checkout, count consumption and returns: true
// when the member has no password or it was entered correctly. Shows nothing itself; a database
// error reading the member is thrown, so that the caller can tell it from a wrong password.
bool verifyMemberPassword(const QString& card, const QString& name);

} // namespace qv::ui
