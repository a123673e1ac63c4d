#pragma once

#include "common/Result.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

namespace morlix::server {

// Who may read the service's health and metrics: the machine itself (loopback) and the subnets the
// operator names. An IPv4 address mapped into IPv6 (a peer of a listener on "::") counts as the IPv4
// address, on either side.
class AddressAllowList
{
public:
    using Subnet = QPair<QHostAddress, int>;

    // "ADDR" (that address alone) or "ADDR/PREFIX", IPv4 or IPv6.
    static Result<Subnet> parseSubnet(const QString& text);

    explicit AddressAllowList(QList<Subnet> subnets = {});

    bool allows(const QHostAddress& peer) const;

private:
    QList<Subnet> m_subnets;
};

} // namespace morlix::server
