#pragma once

#include "http/HttpLimits.h"
#include "http/HttpListener.h"
#include "http/ServedEndpoint.h"
#include "store/SiteStore.h"

#include <QHash>
#include <QHostAddress>
#include <QSqlDatabase>

#include <optional>

namespace morlix {
class Clock;
}

namespace morlix::server {

class ApplicationEndpoints;
class CommunitySite;
class DownloadEndpoints;
class Market;
class OperatorEndpoints;
class ServerMetrics;

// Routes the service's addresses:
//   /config.ini, /ajax.xml, /vipsite/cq/pmd.txt        downloads (GET)
//   /<site>/dll/<name>.dll                               application endpoints (POST)
//   /<site>/client/online.asp                            online count (GET)
//   /hq<n>/BinStock.dll                                  quotes (GET)
//   /community/...                                       the community site
//   /<site>/user/home.html etc.                          community pages relative to a site
//   /healthz, /metrics                                   the operator's (allowed addresses only)
// where <site> is a listed site's path or "vip", the prize contest's site.
class ContestHttpServer
{
public:
    struct Parts
    {
        ApplicationEndpoints& endpoints;
        DownloadEndpoints& downloads;
        Market& market;
        CommunitySite& community;
        OperatorEndpoints& operations;
        ServerMetrics& metrics;
    };

    ContestHttpServer(QSqlDatabase db, Parts parts, const Clock& clock, const HttpLimits& limits);
    ContestHttpServer(const ContestHttpServer&) = delete;
    ContestHttpServer& operator=(const ContestHttpServer&) = delete;

    // Before listen(): HTTPS only.
    void useTls(const QSslConfiguration& configuration) { m_listener.useTls(configuration); }
    // For the connections from now on.
    void setTlsConfiguration(const QSslConfiguration& configuration)
    {
        m_listener.setTlsConfiguration(configuration);
    }
    // The port listened on, 0 on failure.
    quint16 listen(const QHostAddress& address, quint16 port) { return m_listener.listen(address, port); }

    HttpResponse handle(const HttpRequest& request);
    int connectionCount() const { return m_listener.connectionCount(); }

private:
    // `endpoint` is set to what the request turned out to ask for.
    HttpResponse route(const HttpRequest& request, ServedEndpoint& endpoint);
    HttpResponse quoteRequest(const HttpRequest& request);
    HttpResponse siteRequest(const HttpRequest& request, const QString& sitePath, const QStringList& rest,
                             ServedEndpoint& endpoint);
    std::optional<HttpResponse> communityRequest(const HttpRequest& request, const QStringList& rest,
                                                 bool communityRoot);
    std::optional<int> siteIdOf(const QString& sitePath);

    QSqlDatabase m_db;
    SiteStore m_sites;
    // The listed sites by path, read once: they are written when a data folder is first seeded and
    // never change while a server runs. A path not found here is still looked up in the database.
    QHash<QString, int> m_siteIds;
    Parts m_parts;
    HttpLimits m_limits;
    // What an application reply says when the store failed, which the metrics count as an error.
    QByteArray m_storeFailureReply;
    HttpListener m_listener;
};

} // namespace morlix::server
