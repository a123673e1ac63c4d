/*
 * Turns a ServiceReply into a verdict with a message for the user, and its body into text parted
 * from its status mark. The two are independent: StreamToText decodes whatever bytes arrived, so
 * CheckRequestDone has to be asked whether they count. The remaining functions supply fixed reason
 * texts and the time text.
 */
#include "service/ServiceRequest.h"

#include "common/GbkCodec.h"
#include "protocol/ReplyEnvelope.h"
#include "service/TlsTrust.h"

namespace morlix {

namespace {

QString communicationFailure(const ServiceReply& reply)
{
    return QStringLiteral("与服务器通讯失败，请重新尝试本次操作!\r\n错误代码:") +
           QString::number(reply.errorCode) + QStringLiteral("\r\n状态代码:") +
           QString::number(reply.statusCode) + QStringLiteral("\r\n错误信息:") + reply.reasonText +
           QStringLiteral("\r\n如果多次失败，请与客户人员联系！");
}

QByteArray twoDigits(int value)
{
    return QByteArray::number(value).rightJustified(2, '0');
}

} // namespace

QString ServiceNoAnswerText()
{
    return QStringLiteral("服务器没有应答");
}

QString ServiceReplyTooLargeText()
{
    return QStringLiteral("服务器的应答过大");
}

QString ServiceInsecureRedirectText()
{
    return QStringLiteral("服务器把加密的请求转向未加密的地址，已拒绝转向");
}

QByteArray ServiceTimeText(const QTime& time)
{
    // Seconds stay unpadded, so the length varies: 09:05:07 gives "09057" and 09:05:17 gives
    // "090517".
    return twoDigits(time.hour()) + twoDigits(time.minute()) + QByteArray::number(time.second());
}

RequestCheck CheckRequestDone(const ServiceReply& reply)
{
    if (!reply.localFailure.isEmpty())
        return {false, reply.localFailure};
    // Both must hold: a complete answer with status 500 has error code 0 and still ends in the
    // general message, showing 0 and 500.
    if (reply.errorCode == 0 && reply.statusCode == 200)
        return {true, {}};
    if (reply.failure == TransferFailure::Certificate)
        return {false, certificateFailureMessage(reply.host, reply.reasonText)};
    if (reply.failure == TransferFailure::TrustUnavailable)
        return {false, reply.reasonText};
    return {false, communicationFailure(reply)};
}

QString StreamToText(const ServiceReply& reply)
{
    return fromGbk(reply.body);
}

bool SplitReplyStatus(QString& text)
{
    ReplyEnvelope reply = readReplyText(text);
    text = std::move(reply.text);
    return reply.ok();
}

} // namespace morlix
