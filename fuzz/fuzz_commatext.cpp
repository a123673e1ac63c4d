// Comma text from replies: any bytes split without crashing, and joining the items reads back as
// the same items.
#include "common/CommaText.h"
#include "common/GbkCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList items = morlix::splitCommaText(morlix::fromGbk(bytes));
    if (morlix::splitCommaText(morlix::joinCommaText(items)) != items) {
        std::abort();
    }
    return 0;
}
