/*
 * Puts the status prefix in front of a reply and takes it off again. The writers produce GBK
 * bytes, while readReplyEnvelope decodes the body first and leaves the prefix to readReplyText.
 */
#include "protocol/ReplyEnvelope.h"

#include "common/GbkCodec.h"

namespace morlix {

namespace {

constexpr qsizetype prefixLength = 2;

} // namespace

// The payload is appended as it is and must already be GBK, unlike the message of refusalReply.
QByteArray successReply(QByteArrayView payload)
{
    QByteArray reply;
    reply.reserve(prefixLength + payload.size());
    reply.append("0:", prefixLength).append(payload);
    return reply;
}

QByteArray refusalReply(const QString& message)
{
    return QByteArrayLiteral("1:") + toGbk(message);
}

ReplyEnvelope readReplyText(const QString& text)
{
    // This also keeps first() within the text. A bare "0:" ends here as Other, with "0:" as its
    // message.
    if (text.size() <= prefixLength)
        return {ReplyEnvelope::Kind::Other, text};
    const QStringView prefix = QStringView(text).first(prefixLength);
    const ReplyEnvelope::Kind kind = prefix == u"0:"   ? ReplyEnvelope::Kind::Success
                                     : prefix == u"1:" ? ReplyEnvelope::Kind::Refused
                                                       : ReplyEnvelope::Kind::Other;
    return {kind, text.sliced(prefixLength)};
}

ReplyEnvelope readReplyEnvelope(QByteArrayView gbkBody)
{
    return readReplyText(fromGbk(gbkBody));
}

} // namespace morlix
