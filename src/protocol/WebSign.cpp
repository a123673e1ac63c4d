/*
 * Derives a 16-digit decimal signature from a keyed hash and form-encodes bytes; the two functions
 * keep no state between calls.
 */
#include "protocol/WebSign.h"

#include <nettle/hmac.h>

namespace morlix {

namespace {

constexpr int signDigits = 16;
constexpr quint64 signModulus = 10'000'000'000'000'000ULL;

bool isPlain(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

QByteArray MakeSign(const QByteArray& accountId, const QDate& date, const QByteArray& secret)
{
    const QByteArray message = accountId + ':' + date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    hmac_sha256_ctx context{};
    hmac_sha256_set_key(&context, static_cast<size_t>(secret.size()),
                        reinterpret_cast<const uint8_t*>(secret.constData()));
    hmac_sha256_update(&context, static_cast<size_t>(message.size()),
                       reinterpret_cast<const uint8_t*>(message.constData()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    hmac_sha256_digest(&context, sizeof digest, digest);
    // Only the first eight digest bytes count, read most significant first, so the number does not
    // depend on the machine's byte order.
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | digest[i];
    // The remainder is the last 16 decimal digits, zero-padded to a fixed width:
    // 12345678901234567890 gives "5678901234567890" and 42 gives "0000000000000042".
    return QByteArray::number(value % signModulus).rightJustified(signDigits, '0');
}

QByteArray UrlEncode(const QByteArray& gbkText)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(gbkText.size() * 3);
    for (const char c : gbkText) {
        if (c == ' ') {
            encoded.append('+');
        } else if (isPlain(c)) {
            encoded.append(c);
        } else {
            // Where char is signed, a byte such as 0xC4 is negative and would index before the
            // table; through the cast it becomes "%C4".
            const auto byte = static_cast<unsigned char>(c);
            encoded.append('%').append(hex[byte >> 4]).append(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

} // namespace morlix
