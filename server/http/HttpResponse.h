#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace morlix::server {

// What the server answers to one request.
struct HttpResponse
{
    int status = 200;
    QByteArray body;
    QByteArray mimeType = QByteArrayLiteral("text/plain; charset=GBK");
    QList<QPair<QByteArray, QByteArray>> headers = {};
    // Ends the connection after the reply, whatever the client asked.
    bool closeConnection = false;

    static HttpResponse plain(int status, QByteArray text, bool close = false);

    // Status line, headers (with Content-Type, Content-Length and Connection) and body.
    QByteArray serialize(bool keepAlive) const;
};

// The standard reason text of a status.
QByteArray reasonPhrase(int status);

} // namespace morlix::server
