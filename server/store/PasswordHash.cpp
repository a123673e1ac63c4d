/*
 * Derives password hashes with nettle's PBKDF2 and checks passwords against them. make draws a
 * fresh salt and keeps it and the iteration count beside the hash; matches derives again from
 * those kept values, so hashes made with another count still match.
 */
#include "store/PasswordHash.h"

#include <QRandomGenerator>

#include <nettle/pbkdf2.h>

namespace morlix::server {

namespace {

constexpr int saltBytes = 16;
// matches refuses a hash of another length, so changing this makes hashes stored earlier stop
// matching.
constexpr int hashBytes = 32;

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray out(hashBytes, '\0');
    pbkdf2_hmac_sha256(static_cast<size_t>(password.size()),
                       reinterpret_cast<const uint8_t*>(password.constData()),
                       static_cast<unsigned>(iterations), static_cast<size_t>(salt.size()),
                       reinterpret_cast<const uint8_t*>(salt.constData()), static_cast<size_t>(out.size()),
                       reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

} // namespace

PasswordHash PasswordHash::make(const QByteArray& password, int iterations)
{
    QByteArray salt(saltBytes, '\0');
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return PasswordHash{salt, derive(password, salt, iterations), iterations};
}

PasswordHash PasswordHash::unknown()
{
    QByteArray secret(32, '\0');
    for (char& byte : secret)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    // The 32 random bytes become 64 hex digits, which are not returned to the caller.
    return make(secret.toHex());
}

bool PasswordHash::matches(const QByteArray& password) const
{
    // A default-constructed PasswordHash has zero iterations and an empty salt, so it matches no
    // password.
    if (iterations <= 0 || salt.isEmpty() || hash.size() != hashBytes)
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    unsigned char difference = 0;
    // Differences are ORed together over all 32 bytes with no early exit; one unequal byte leaves
    // a bit set.
    for (int i = 0; i < hashBytes; ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return difference == 0;
}

} // namespace morlix::server
