#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace morlix::server {

// What the community pages read of a request.
struct WebRequest
{
    bool post = false;
    QStringList path;  // the parts after the site's root
    QByteArray query;  // as it came, still encoded, without "?"
    QByteArray cookie; // the Cookie header
    QString peer;      // the address the request came from
    QByteArray body;
};

struct WebReply
{
    QByteArray body;
    QByteArray mimeType = QByteArrayLiteral("text/html; charset=GBK");
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
};

} // namespace morlix::server
