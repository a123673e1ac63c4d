#pragma once

#include <QHostAddress>

class QAbstractSocket;

namespace morlix::server {

// The address a connection comes from, an IPv4 address mapped into IPv6 (a server listening on
// "::") written as plain IPv4, so that the HTTP and tracking ports see one client alike.
QHostAddress peerAddressOf(const QAbstractSocket& socket);

} // namespace morlix::server
