#pragma once

#include "protocol/FormFields.h"
#include "service/TransferFailure.h"

#include <QByteArray>
#include <QString>
#include <QTime>

#include <functional>

class QObject;

namespace morlix {

class Clock;
class TokenKeyTable;

// What every request to an application server needs besides its address and fields.
struct ServiceRequestContext
{
    const Clock& clock;
    const TokenKeyTable& keys;
    // The account identifier sealed, with the time text, in the cookie token.
    QString userId;
};

// The reason text of a request that got no whole reply within its policy's time limit.
QString ServiceNoAnswerText();
// The reason text of a reply larger than its policy's size limit.
QString ServiceReplyTooLargeText();
// The reason text of an https request that the server redirected to a plain address.
QString ServiceInsecureRedirectText();

// The outcome of one request as the HTTP client reports it.
struct ServiceReply
{
    // 0 when the transfer ran to its end; otherwise a transport error code.
    quint16 errorCode = 0;
    // The kind of the transport's failure; None when the transfer ran to its end.
    TransferFailure failure = TransferFailure::None;
    // The host the request was addressed to, named in the certificate failure's message.
    QString host;
    // Status code of the last status line received; 404 when the host could not be resolved or
    // reached (the reason text then says which), 0 when no status line arrived.
    int statusCode = 0;
    QString reasonText;
    QByteArray body;
    // The request reached a connection to the server: when no whole reply came back, the server may
    // still have acted on it.
    bool requestSent = false;
    // Set when the request could not be sent at all (for example, no token keys were read); the
    // text names the problem and CheckRequestDone returns it as its message.
    QString localFailure;
};

// Transport error codes of our own, for failures that happen before any transfer starts. Codes
// reported by the transfer itself are libcurl's (always below these).
enum ServiceErrorCode : quint16 {
    ServiceErrorNoTokenKeys = 1000,
    ServiceErrorTokenFailed = 1001,
};

struct RequestCheck
{
    bool ok = false;
    QString message;
};

using ServiceReplyHandler = std::function<void(const ServiceReply&)>;

// ok when the transfer succeeded with status 200; otherwise the communication-failure message with
// the error code, status code and reason text (or the local failure's own text). A certificate that
// failed verification, and an unusable authorities file, have messages of their own.
[[nodiscard]] RequestCheck CheckRequestDone(const ServiceReply& reply);
// The whole reply body as text (GBK decoded).
[[nodiscard]] QString StreamToText(const ServiceReply& reply);
// When `text` is longer than two characters: removes the first two and returns whether they were
// "0:". Otherwise leaves `text` as it is and returns false.
[[nodiscard]] bool SplitReplyStatus(QString& text);

// The "hhnns" time text: two-digit hours and minutes, then seconds without a leading zero.
[[nodiscard]] QByteArray ServiceTimeText(const QTime& time);

} // namespace morlix
