/*
 * Builds a refusal by putting "1:" before the GBK-encoded message.
 */
#include "http/Envelope.h"

#include "common/GbkCodec.h"

namespace morlix::server {

QByteArray refusalReply(const QString& message)
{
    return QByteArrayLiteral("1:") + toGbk(message);
}

} // namespace morlix::server
