/*
 * Asks Qt to read the peer as IPv4, and keeps the address unchanged when that fails.
 */
#include "http/PeerAddress.h"

#include <QAbstractSocket>

namespace morlix::server {

QHostAddress peerAddressOf(const QAbstractSocket& socket)
{
    const QHostAddress peer = socket.peerAddress();
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : peer;
}

} // namespace morlix::server
