/*
 * Parses subnets given as text and decides whether a peer's address falls in one of them. Subnets
 * and peers both pass through unmapped(), because isInSubnet() finds no match between an IPv4 and
 * an IPv6 address. parseSubnet() yields values in the form the constructor takes, and allows()
 * tests each peer against the stored list.
 */
#include "ops/AddressAllowList.h"

namespace morlix::server {

namespace {

constexpr int mappedPrefixBits = 96; // ::ffff:0:0/96 holds the IPv4 addresses mapped into IPv6

QHostAddress unmapped(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped && address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(v4) : address;
}

AddressAllowList::Subnet unmapped(const AddressAllowList::Subnet& subnet)
{
    const QHostAddress address = unmapped(subnet.first);
    if (address == subnet.first)
        return subnet;
    return {address, qMax(0, subnet.second - mappedPrefixBits)};
}

} // namespace

Result<AddressAllowList::Subnet> AddressAllowList::parseSubnet(const QString& text)
{
    const auto refused = [&text] {
        return Result<Subnet>::failure(
            QStringLiteral(
                "--metrics-allow needs ADDR or ADDR/PREFIX (like 10.0.0.0/8 or fd00::/8), not \"%1\"")
                .arg(text));
    };
    const qsizetype slash = text.indexOf(u'/');
    QHostAddress address;
    if (!address.setAddress(slash < 0 ? text : text.left(slash)) || !address.scopeId().isEmpty())
        return refused();
    const int maxBits = address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
    int prefix = maxBits;
    if (slash >= 0) {
        bool ok = false;
        const QString digits = text.mid(slash + 1);
        prefix = digits.toInt(&ok);
        // toInt() reads "+8" as 8 and "-0" as 0, which the range check alone would let through.
        if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-') || prefix < 0 || prefix > maxBits)
            return refused();
    }
    return unmapped(Subnet{address, prefix});
}

AddressAllowList::AddressAllowList(QList<Subnet> subnets)
{
    // A subnet built without parseSubnet() is converted here; converting one twice changes
    // nothing.
    for (const Subnet& subnet : subnets)
        m_subnets.append(unmapped(subnet));
}

bool AddressAllowList::allows(const QHostAddress& peer) const
{
    const QHostAddress address = unmapped(peer);
    if (address.isLoopback())
        return true;
    for (const Subnet& subnet : m_subnets) {
        if (address.isInSubnet(subnet))
            return true;
    }
    return false;
}

} // namespace morlix::server
