// Form bodies from any client reach the server's reader: any body reads without crashing, the limit
// check agrees with what the reader finds, and the fields read survive the client's encoding unchanged.
#include "protocol/FormFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const morlix::FormFields fields = morlix::FormFields::parse(body);

    if (!morlix::FormFields::withinLimit(body, fields.size()))
        std::abort();
    if (fields.size() > 0 && morlix::FormFields::withinLimit(body, fields.size() - 1))
        std::abort();
    for (const morlix::FormField& field : fields) {
        if (!fields.value(field.name))
            std::abort();
    }
    if (morlix::FormFields::parse(fields.encode()) != fields)
        std::abort();
    return 0;
}
