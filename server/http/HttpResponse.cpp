/*
 * Builds replies and writes them out as the bytes of an HTTP/1.1 message. plain() fills in a short
 * text reply and leaves the default text type in place; serialize() takes the status line's
 * wording from reasonPhrase() and adds the headers that frame the body.
 */
#include "http/HttpResponse.h"

namespace morlix::server {

HttpResponse HttpResponse::plain(int status, QByteArray text, bool close)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(text);
    response.closeConnection = close;
    return response;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 302:
        return QByteArrayLiteral("Found");
    case 303:
        return QByteArrayLiteral("See Other");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    case 408:
        return QByteArrayLiteral("Request Timeout");
    case 411:
        return QByteArrayLiteral("Length Required");
    case 413:
        return QByteArrayLiteral("Content Too Large");
    case 429:
        return QByteArrayLiteral("Too Many Requests");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    case 505:
        return QByteArrayLiteral("HTTP Version Not Supported");
    default:
        // A status without an entry still gets a well-formed status line, with this neutral word
        // after its number.
        return QByteArrayLiteral("Status");
    }
}

// The Connection header follows the argument alone. closeConnection is not read here, so a caller
// that wants it honoured passes false.
QByteArray HttpResponse::serialize(bool keepAlive) const
{
    QByteArray out;
    // The extra 160 bytes leave room for the status line and usual headers, to spare regrowth; a
    // longer head still fits, as the array grows.
    out.reserve(body.size() + 160);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + mimeType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? QByteArrayLiteral("Connection: keep-alive\r\n")
                     : QByteArrayLiteral("Connection: close\r\n");
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace morlix::server
