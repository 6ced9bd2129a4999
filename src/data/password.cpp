/*
 * Hashes passwords with libsodium and checks typed ones against a stored hash or an older plain
 * value. Each hash string carries its own salt and cost limits, so setHashCost() affects new
 * hashes only and existing ones still verify.
 */
#include "data/password.h"

#include <sodium.h>
#include <stdexcept>

namespace qv {

namespace {
HashCost g_cost = HashCost::Interactive;

void ensureSodium()
{
    // The static runs sodium_init() once, even with several threads; it returns 1 when the library
    // was already initialised, hence >= 0.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium init failed");
}
}

void setHashCost(HashCost cost) { g_cost = cost; }

QString hashPassword(const QString& plain)
{
    ensureSodium();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops = g_cost == HashCost::Minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = g_cost == HashCost::Minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, p.constData(), p.size(), ops, mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

PasswordCheck checkPassword(const QString& stored, const QString& typed)
{
    if (isPasswordHash(stored)) {
        ensureSodium();
        const QByteArray h = stored.toLatin1();
        const QByteArray p = typed.toUtf8();
        return {crypto_pwhash_str_verify(h.constData(), p.constData(), p.size()) == 0, false};
    }
    const bool match = stored == typed;
    // An upgrade is asked for only on a match, so a wrong entry never leads the caller to replace
    // the stored value.
    return {match, match};
}

} // namespace qv
