#pragma once
// Card services on one member's card: the member password check, reporting a loss and cancelling
// it, the card summary, moving stored value to another card and replacing the card number.
#include "data/refusal.h"

#include <QString>
#include <optional>

namespace qv {
class Database;

inline const QString kUsable = QStringLiteral("可用");
inline const QString kUnusable = QStringLiteral("不可用");

// The member's columns the card services show and use.
struct CardMember {
    QString card;
    QString name;
    QString password;  // stored form
    QString state;
    double balance = 0;
    double consumed = 0;  // 累计消费
    int points = 0;
    QString mode;
    QString level;
    QString remark;  // 备注
};
// The member's row, or nothing when no member has that card number.
std::optional<CardMember> readCardMember(Database& db, const QString& card);

// ---- Member password window

enum class PasswordMode { Verify, Loss, CancelLoss };
enum class PasswordResult { Gone, Wrong, Passed };

// Checks the typed (trimmed) password against the stored one; a stored plain value that matches is
// replaced by its hash. An empty stored password matches an empty entry.
PasswordResult checkMemberPassword(Database& db, const QString& card, const QString& typed);
// 确定 of the password window: the check, then in loss modes the new state. One transaction.
PasswordResult confirmMemberPassword(Database& db, const QString& card, const QString& typed, PasswordMode mode);

// ---- Loss and its cancellation: what stops the password window from opening.
// nullopt card: the member is gone (stop silently).
struct ServiceStart {
    std::optional<CardMember> member;
    Check refusal;
    bool canStart() const { return member && !refusal; }
};
ServiceStart startReportLoss(Database& db, const QString& card);
ServiceStart startCancelLoss(Database& db, const QString& card);

// ---- Transfer

ServiceStart startTransfer(Database& db, const QString& card);

struct TransferEntry {
    QString source;
    double sourceBalance = 0;  // read when the window opened
    bool wholeBalance = true;  // 全部金额; otherwise 指定金额
    QString amount;            // 转入金额 as typed
    QString target;            // chosen target card, empty when none
};
namespace transferField {
inline const QString amount = QStringLiteral("amount"), search = QStringLiteral("search");
}
// The checks before the password, in the window's order.
Check checkTransfer(const TransferEntry& e);
struct TransferDone {
    double sourceBalance = 0;
    double targetBalance = 0;
};
struct TransferOutcome {
    std::optional<TransferDone> done;  // nothing and no refusal: the target is gone
    Check refusal;
    explicit operator bool() const { return done.has_value(); }
};
// Moves the amount in one transaction, from the balances stored then (not those shown when the
// window opened): 全部金额 moves the whole stored balance; a given amount is checked again against
// it, so that a card spent meanwhile never goes below 0. Amounts are computed in whole cents.
TransferOutcome transfer(Database& db, const TransferEntry& e);

// ---- Replacement

ServiceStart startReplacement(Database& db, const QString& card);

struct ReplacementEntry {
    QString oldCard;
    QString newCard;
    QString oldPassword;
    QString newPassword;
    QString confirm;
};
namespace replacementField {
inline const QString newCard = QStringLiteral("newCard"), oldPassword = QStringLiteral("oldPassword"),
                     newPassword = QStringLiteral("newPassword");
}
struct ReplacementOutcome {
    bool done = false;  // false and no refusal: the old member is gone
    Check refusal;
};
// The checks, then the new password, the eight member-keyed tables and the member row itself
// renumbered in one transaction. Hang bills and introducer references keep the old number.
ReplacementOutcome replaceCard(Database& db, const ReplacementEntry& e);

} // namespace qv
