#pragma once
// What a rule answers when one of its checks fails: the message as the cashier sees it, which
// icon it takes and which field gets the focus.
#include <QString>
#include <optional>

namespace qv {

struct Refusal {
    QString message;
    bool error = true;  // error icon; false: exclamation
    QString field;      // key of the field to focus (each window maps it to its control)
};

// No value: every check passed and the action was carried out.
using Check = std::optional<Refusal>;

inline Refusal refuseError(const QString& message, const QString& field = {}) { return {message, true, field}; }
inline Refusal refuseNotice(const QString& message, const QString& field = {}) { return {message, false, field}; }

} // namespace qv
