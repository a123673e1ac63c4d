// Tokens come back from the settings file and the service; reading one must never crash, and any text
// must survive a round trip apart from its leading and trailing blanks and control bytes.
#include "protocol/TokenCipher.h"

#include <cstdint>
#include <cstdlib>

namespace {

const morlix::TokenKeyTable& keys()
{
    static const morlix::TokenKeyTable table = morlix::TokenKeyTable::fromKeys(
        {"abcde", "fghij", "klmno", "pqrst", "uvwxy", "z0123", "45678", "9ABCD", "EFGHI", "JKLMN"});
    return table;
}

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

QByteArray trimmed(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlankOrControl(bytes[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin).toByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    static_cast<void>(morlix::DecryptToken(keys(), input));

    const int keyNumber = size > 0 ? data[0] % 10 : 0;
    const auto token = morlix::EncryptTokenWithKey(keys(), keyNumber, input);
    if (!token)
        std::abort();
    const auto back = morlix::DecryptToken(keys(), *token);
    if (!back || *back != trimmed(input))
        std::abort();
    return 0;
}
