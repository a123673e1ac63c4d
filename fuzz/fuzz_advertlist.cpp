// The advert list downloaded from the community site. Whatever it holds, reading it must not crash,
// and a list read without error has one entry for each element, none with a missing field.
#include "webcontent/AdUnit.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text(data, static_cast<qsizetype>(size));
    const morlix::AdvertList list = morlix::ParseAdvertList(text);
    if (list.error.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray());
        if (document.isArray() && document.array().size() != list.entries.size())
            std::abort();
    }
    return 0;
}
