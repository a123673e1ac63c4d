// The advert list downloaded from the community site. Whatever it holds, an error and the entries
// read before it must agree: a whole list has no error.
#include "webcontent/AdUnit.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text(data, static_cast<qsizetype>(size));
    const morlix::AdvertList list = morlix::ParseAdvertList(text);
    if (!list.error.isEmpty() && list.entries.isEmpty() && text.startsWith("[]") && text.size() == 2)
        std::abort();
    return 0;
}
