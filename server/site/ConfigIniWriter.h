#pragma once

#include "store/SiteStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace morlix::server {

// What the client's config.ini must point at: this server, seen from the client.
struct ConfigIniInput
{
    QString baseUrl; // "http://host:port/", ends with "/"
    // The base addresses of every process of the contest, listed in [server] and [HQ] so that clients
    // spread over them; empty: baseUrl alone.
    QStringList processUrls;
    QString trackHost;
    int trackPort = 0;
    // The tracking port speaks TLS: [track] TLS=1.
    bool trackTls = false;
    QList<Site> sites;
    std::array<QByteArray, 10> tokenKeys;
    QByteArray signKey; // the community site's sign secret
    // The market never closes: [HQ] AlwaysOpen=1 tells the client to poll quotes at every hour.
    bool alwaysOpen = false;
};

// Paths under the base address that the server serves.
struct ServedPaths
{
    static QString quoteSite(int number) { return QStringLiteral("hq%1").arg(number); }
    static constexpr int quoteSiteCount = 2;
    static QString vipSite() { return QStringLiteral("vipsite"); }
    static QString community() { return QStringLiteral("community"); }
};

// The client's config.ini: GBK, CRLF line ends, no byte-order mark, first line ";Morlix client config".
QByteArray writeConfigIni(const ConfigIniInput& input);

} // namespace morlix::server
