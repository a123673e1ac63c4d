#pragma once

#include "SecurityRules.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace morlix::server {

// One security of the market listed on first start.
struct ListedSecurity
{
    QByteArray code;
    QString name;      // as listed; GBK on the wire
    QByteArray pinyin; // upper-case initials of the name
    Mils prevClose = 0;
    bool suspended = false; // listed but not trading: no book, orders refused
};

// The securities of a fresh market: every kind of code the client classifies, with double-byte
// names, "ST", "*ST" and newly listed "N" names, and one suspended stock. The list and its prices are
// always the same.
QList<ListedSecurity> listedSecurities();

} // namespace morlix::server
