#pragma once

#include <QByteArray>

namespace morlix::server {

// A password kept as PBKDF2-HMAC-SHA256 over its bytes with a salt of its own.
struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;

    static constexpr int defaultIterations = 100000;

    static PasswordHash make(const QByteArray& password, int iterations = defaultIterations);
    // The hash of a long random password that is shown to nobody.
    static PasswordHash unknown();
    // Compares in time that does not depend on where the hashes differ.
    bool matches(const QByteArray& password) const;
};

} // namespace morlix::server
