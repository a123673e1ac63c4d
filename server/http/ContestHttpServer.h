#pragma once

#include "store/SiteStore.h"

#include <QAbstractHttpServer>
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

// Routes the service's addresses:
//   /config.ini, /ajax.xml, /vipsite/cq/pmd.txt        downloads (GET)
//   /<site>/dll/<name>.dll                               application endpoints (POST)
//   /<site>/client/online.asp                            online count (GET)
//   /hq<n>/BinStock.dll                                  quotes (GET)
//   /community/...                                       the community site
//   /<site>/user/home.html etc.                          community pages relative to a site
// where <site> is a listed site's path or "vip", the prize contest's site.
class ContestHttpServer final : public QAbstractHttpServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContestHttpServer)

public:
    ContestHttpServer(QSqlDatabase db, ApplicationEndpoints& endpoints, DownloadEndpoints& downloads,
                      Market& market, CommunitySite& community, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply;
    Reply route(const QHttpServerRequest& request);
    Reply siteRequest(const QHttpServerRequest& request, const QString& sitePath, const QStringList& rest);
    std::optional<Reply> communityRequest(const QHttpServerRequest& request, const QStringList& rest,
                                          bool communityRoot);

    SiteStore m_sites;
    ApplicationEndpoints& m_endpoints;
    DownloadEndpoints& m_downloads;
    Market& m_market;
    CommunitySite& m_community;
};

} // namespace morlix::server
