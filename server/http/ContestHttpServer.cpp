#include "http/ContestHttpServer.h"

#include "community/CommunitySite.h"
#include "http/ApplicationEndpoints.h"
#include "http/DownloadEndpoints.h"
#include "http/Envelope.h"
#include "market/Market.h"
#include "site/ConfigIniWriter.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>

#include <exception>

namespace morlix::server {

namespace {

const QByteArray gbkText = QByteArrayLiteral("text/plain; charset=GBK");

} // namespace

struct ContestHttpServer::Reply
{
    QByteArray body;
    QByteArray mimeType = gbkText;
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
    // The client posts each request with HTTP/1.0 on a connection of its own: end it after the reply
    // instead of leaving it open until the client goes away.
    bool closeConnection = false;
    QList<QPair<QByteArray, QByteArray>> headers = {};

    static Reply notFound()
    {
        return {QByteArrayLiteral("Not found"), gbkText, QHttpServerResponder::StatusCode::NotFound};
    }
    static Reply wrongMethod()
    {
        return {QByteArrayLiteral("Method not allowed"), gbkText,
                QHttpServerResponder::StatusCode::MethodNotAllowed};
    }
};

ContestHttpServer::ContestHttpServer(QSqlDatabase db, ApplicationEndpoints& endpoints,
                                     DownloadEndpoints& downloads, Market& market, CommunitySite& community,
                                     QObject* parent)
    : QAbstractHttpServer(parent), m_sites(std::move(db)), m_endpoints(endpoints), m_downloads(downloads),
      m_market(market), m_community(community)
{
}

bool ContestHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    Reply reply;
    try {
        reply = route(request);
    } catch (const std::exception& error) {
        reply = Reply{
            refusalReply(QStringLiteral("服务器内部错误：%1").arg(QString::fromLocal8Bit(error.what())))};
    } catch (...) {
        reply = Reply{refusalReply(QStringLiteral("服务器内部错误。"))};
    }
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        if (!reply.headers.isEmpty()) {
            responder.writeStatusLine(reply.status);
            responder.writeHeader("Content-Type", reply.mimeType);
            responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
            for (const auto& [name, value] : reply.headers)
                responder.writeHeader(name, value);
            responder.writeBody(reply.body);
        } else if (reply.closeConnection)
            responder.write(reply.body, {{"Content-Type", reply.mimeType}, {"Connection", "close"}},
                            reply.status);
        else
            responder.write(reply.body, reply.mimeType, reply.status);
    }
    if (reply.closeConnection)
        socket->disconnectFromHost();
    return true;
}

void ContestHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const Reply reply = Reply::notFound();
    makeResponder(request, socket).write(reply.body, reply.mimeType, reply.status);
}

ContestHttpServer::Reply ContestHttpServer::route(const QHttpServerRequest& request)
{
    const QStringList parts = request.url().path().split(u'/', Qt::SkipEmptyParts);
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    if (parts.isEmpty())
        return Reply::notFound();

    if (parts.size() == 1 &&
        (parts[0] == QStringLiteral("config.ini") || parts[0] == QStringLiteral("ajax.xml"))) {
        if (!get)
            return Reply::wrongMethod();
        if (parts[0] == QStringLiteral("config.ini"))
            return {m_downloads.configIni(request.value("Host"))};
        return {m_downloads.codeList(), QByteArrayLiteral("text/xml; charset=utf-8")};
    }
    if (parts == QStringList{ServedPaths::vipSite(), QStringLiteral("cq"), QStringLiteral("pmd.txt")}) {
        if (!get)
            return Reply::wrongMethod();
        Result<QByteArray> notice = m_downloads.notice(request.value("Host"));
        return notice ? Reply{*notice} : Reply::notFound();
    }
    if (parts.size() == 2 && parts[1] == QStringLiteral("BinStock.dll")) {
        for (int n = 1; n <= ServedPaths::quoteSiteCount; ++n) {
            if (parts[0] != ServedPaths::quoteSite(n))
                continue;
            if (!get)
                return Reply::wrongMethod();
            const QUrlQuery query(request.url());
            const QByteArray stock =
                query.queryItemValue(QStringLiteral("stock"), QUrl::FullyDecoded).toLatin1();
            const QByteArray fields =
                query.queryItemValue(QStringLiteral("field"), QUrl::FullyDecoded).toLatin1();
            QList<QByteArray> codes;
            for (const QByteArray& code : stock.split(',')) {
                if (!code.isEmpty())
                    codes.append(code);
            }
            return {m_market.quoteReply(codes, fields)};
        }
        return Reply::notFound();
    }
    if (parts[0] == ServedPaths::community()) {
        std::optional<Reply> page = communityRequest(request, parts.mid(1), true);
        return page ? *page : Reply::notFound();
    }
    // The bridge, the subscription page and the account-opening page answer at the host's root too, for
    // a client that puts them right behind the community site's host.
    if (parts == QStringList{QStringLiteral("api"), QStringLiteral("loginCheck.php")} ||
        parts == QStringList{QStringLiteral("user"), QStringLiteral("userTrack.php")} ||
        parts == QStringList{QStringLiteral("kaihu")})
        return *communityRequest(request, parts, true);
    return siteRequest(request, parts[0], parts.mid(1));
}

std::optional<ContestHttpServer::Reply> ContestHttpServer::communityRequest(const QHttpServerRequest& request,
                                                                            const QStringList& rest,
                                                                            bool communityRoot)
{
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (!post && request.method() != QHttpServerRequest::Method::Get)
        return Reply::wrongMethod();
    WebRequest web;
    web.post = post;
    web.path = rest;
    web.query = request.url().query(QUrl::FullyEncoded).toLatin1();
    web.host = request.value("Host");
    web.cookie = request.value("Cookie");
    web.body = request.body();
    std::optional<WebReply> page = communityRoot ? m_community.communityPage(web) : m_community.sitePage(web);
    if (!page)
        return std::nullopt;
    Reply reply;
    reply.body = page->body;
    reply.mimeType = page->mimeType;
    reply.status = static_cast<QHttpServerResponder::StatusCode>(page->status);
    reply.headers = page->headers;
    return reply;
}

ContestHttpServer::Reply ContestHttpServer::siteRequest(const QHttpServerRequest& request,
                                                        const QString& sitePath, const QStringList& rest)
{
    SiteRef site;
    if (sitePath == SiteStore::vipSitePath()) {
        site = SiteRef{SiteStore::vipSiteId, true};
    } else if (std::optional<Site> listed = m_sites.findByPath(sitePath)) {
        site = SiteRef{listed->id, false};
    } else {
        return Reply::notFound();
    }

    if (rest == QStringList{QStringLiteral("client"), QStringLiteral("online.asp")}) {
        if (request.method() != QHttpServerRequest::Method::Get)
            return Reply::wrongMethod();
        return {m_downloads.onlineCount(site.id)};
    }
    if (std::optional<Reply> page = communityRequest(request, rest, false))
        return *page;
    if (rest.size() != 2 || rest[0] != QStringLiteral("dll"))
        return Reply::notFound();
    const QByteArray endpoint = rest[1].toLatin1();
    if (!ApplicationEndpoints::isEndpoint(endpoint))
        return Reply::notFound();
    Reply reply;
    reply.closeConnection = true;
    if (request.method() != QHttpServerRequest::Method::Post)
        reply.body = refusalReply(QStringLiteral("请使用POST方式提交请求。"));
    else
        reply.body = m_endpoints.handle(site, endpoint, request.body(), request.value("Cookie"));
    return reply;
}

} // namespace morlix::server
