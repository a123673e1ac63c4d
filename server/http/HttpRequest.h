#pragma once

#include "http/HttpLimits.h"
#include "http/RequestTarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QPair>

#include <variant>

namespace morlix::server {

// One HTTP/1.0 or HTTP/1.1 request as the server reads it.
struct HttpRequest
{
    QByteArray method;
    RequestTarget target; // path and query
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 contentLength = 0;
    bool keepAlive = false;
    QByteArray body;
    QHostAddress peer;

    // The value of the first header of this name (letter case aside), or empty.
    QByteArray value(QByteArrayView name) const;
    bool isGet() const { return method == "GET"; }
    bool isPost() const { return method == "POST"; }
};

// Why a request head was refused: the status to answer with before closing, and a line saying why.
struct HttpRefusal
{
    int status = 400;
    QByteArray reason;
};

// The end of the head in `buffer` (the index just past its blank line), or -1 while it is not complete.
// Lines end in CR LF or a bare LF. `from` skips bytes already searched (a few are looked at again).
qsizetype findHeadEnd(QByteArrayView buffer, qsizetype from = 0);

// Reads a complete head (request line and headers, up to and with the blank line) strictly: one
// request line "METHOD /target HTTP/1.x", header lines "Name: value" without folding, at most one
// Content-Length of digits alone, no Transfer-Encoding (no request of this service is chunked), and a
// Host header in HTTP/1.1. The body is not read here; contentLength says how long it is.
std::variant<HttpRequest, HttpRefusal> parseRequestHead(QByteArrayView head, const HttpLimits& limits);

} // namespace morlix::server
