#pragma once
// Salted one-way password hashes (Argon2id). A stored value not in hash form is an old plain
// password: it matches once, exactly, and the caller then replaces it by its hash.
#include <QString>

namespace qv {

enum class HashCost { Interactive, Minimum };
void setHashCost(HashCost cost);

QString hashPassword(const QString& plain);
bool isPasswordHash(const QString& stored);

struct PasswordCheck {
    bool match = false;
    bool needsUpgrade = false;  // matched a plain stored value
};
PasswordCheck checkPassword(const QString& stored, const QString& typed);

} // namespace qv
