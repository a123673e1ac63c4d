// Reply bodies of the application servers: any body reads without crashing, and behind "0:" or "1:"
// the text read is that of the bytes behind the prefix whenever they hold any.
#include "common/GbkCodec.h"
#include "protocol/ReplyEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const morlix::ReplyEnvelope reply = morlix::readReplyEnvelope(body);

    if (body.startsWith("0:") || body.startsWith("1:")) {
        const QString rest = morlix::fromGbk(body.sliced(2));
        const auto expected = body.startsWith("0:") ? morlix::ReplyEnvelope::Kind::Success
                                                    : morlix::ReplyEnvelope::Kind::Refused;
        if (!rest.isEmpty() && (reply.kind != expected || reply.text != rest))
            std::abort();
    }
    return 0;
}
