/*
 * Turns each parsed request into a reply by matching its path segments and reports the outcome to
 * the metrics. The listener calls handle(), which times route() and catches what it throws;
 * route() answers fixed paths itself, passes quotes, community pages and site paths to helpers,
 * and sets the endpoint label used for counting. Its tests run from fixed paths down to the site
 * lookup, which takes whatever is left, so their order decides who answers. The site cache built
 * on the way is shared by later requests.
 */
#include "http/ContestHttpServer.h"

#include "community/CommunitySite.h"
#include "http/ApplicationEndpoints.h"
#include "http/ChartEndpoint.h"
#include "http/DownloadEndpoints.h"
#include "market/Market.h"
#include "ops/OperatorEndpoints.h"
#include "ops/ServerMetrics.h"
#include "protocol/FormFields.h"
#include "protocol/ReplyEnvelope.h"
#include "site/ConfigIniWriter.h"
#include "store/ConnectionRecovery.h"
#include "store/DatabaseFailure.h"

#include <QElapsedTimer>

#include <cstdio>
#include <exception>

namespace morlix::server {

namespace {

HttpResponse notFound()
{
    return HttpResponse::plain(404, QByteArrayLiteral("Not found"));
}

HttpResponse wrongMethod()
{
    return HttpResponse::plain(405, QByteArrayLiteral("Method not allowed"));
}

const QByteArray gbkText = QByteArrayLiteral("text/plain; charset=GBK");

} // namespace

// Members are initialised in the order the class declares them: m_db is copied before db is moved
// into m_sites, and m_listener comes last, so the members its callback reaches through `this`
// exist by then. Copies of a QSqlDatabase share one connection, so m_db and m_sites work on the
// same one.
ContestHttpServer::ContestHttpServer(QSqlDatabase db, Parts parts, const Clock& clock,
                                     const HttpLimits& limits)
    : m_db(db), m_sites(std::move(db)), m_parts(parts), m_limits(limits),
      m_storeFailureReply(refusalReply(databaseFailureText())),
      m_listener(clock, limits, [this](const HttpRequest& request) { return handle(request); })
{
}

HttpResponse ContestHttpServer::handle(const HttpRequest& request)
{
    QElapsedTimer timer;
    timer.start();
    // Lives outside the try so that a request that throws is still counted under the endpoint
    // route() had reached by then.
    ServedEndpoint endpoint = ServedEndpoint::Other;
    try {
        HttpResponse reply = route(request, endpoint);
        // The status alone is not enough: siteRequest() wraps what the application endpoints
        // return without setting a status from it, so a store failure there shows only in the
        // body.
        const bool failed = reply.status >= 500 || reply.body == m_storeFailureReply;
        m_parts.metrics.requestServed(endpoint, failed, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        return reply;
    } catch (const std::exception& error) {
        // The details are for the maintainer; the client learns only that it failed.
        std::fprintf(stderr, "Request %s failed: %s\n", request.target.path().toUtf8().constData(),
                     error.what());
    } catch (...) {
        std::fprintf(stderr, "Request %s failed\n", request.target.path().toUtf8().constData());
    }
    HttpResponse failed;
    failed.body = refusalReply(QStringLiteral("服务器内部错误。"));
    failed.closeConnection = true;
    m_parts.metrics.requestServed(endpoint, true, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return failed;
}

HttpResponse ContestHttpServer::route(const HttpRequest& request, ServedEndpoint& endpoint)
{
    // Empty segments are dropped, so "/healthz/" and "//healthz" both match "healthz". "/" gives
    // an empty list, which must be turned away before parts[0] is read below.
    const QStringList parts = request.target.path().split(u'/', Qt::SkipEmptyParts);
    const bool get = request.isGet();
    if (parts.isEmpty())
        return notFound();
    // Query and body are counted separately, each against the full limit: with 64, a request may
    // carry 64 fields in both. This runs before any endpoint is chosen, so such a refusal is
    // counted under Other.
    if (!FormFields::withinLimit(request.target.encodedQuery(), m_limits.maxFormFields) ||
        !FormFields::withinLimit(request.body, m_limits.maxFormFields)) {
        // A path shaped like /<site>/dll/<name> gets its refusal in the application reply format
        // with status 200; the site and name are not checked yet. Both refusals end the
        // connection.
        if (parts.size() == 3 && parts[1] == QStringLiteral("dll"))
            return {200, refusalReply(QStringLiteral("请求的参数过多。")), gbkText, {}, true};
        return HttpResponse::plain(400, QByteArrayLiteral("Too many form fields"), true);
    }

    if (parts.size() == 1 &&
        (parts[0] == QStringLiteral("config.ini") || parts[0] == QStringLiteral("ajax.xml"))) {
        const bool config = parts[0] == QStringLiteral("config.ini");
        endpoint = config ? ServedEndpoint::ConfigIni : ServedEndpoint::CodeList;
        if (!get)
            return wrongMethod();
        if (config)
            return {200, m_parts.downloads.configIni()};
        return {200, m_parts.downloads.codeList(), QByteArrayLiteral("text/xml; charset=utf-8")};
    }
    if (parts.size() == 1 && parts[0] == QStringLiteral("healthz")) {
        endpoint = ServedEndpoint::Health;
        return m_parts.operations.health(request);
    }
    if (parts.size() == 1 && parts[0] == QStringLiteral("metrics")) {
        endpoint = ServedEndpoint::Metrics;
        return m_parts.operations.metrics(request);
    }
    // The whole list is compared, so the path must have exactly these three segments. It has to
    // come before siteRequest(), which would otherwise take it as a path under a site.
    if (parts == QStringList{ServedPaths::vipSite(), QStringLiteral("cq"), QStringLiteral("pmd.txt")}) {
        endpoint = ServedEndpoint::Notice;
        if (!get)
            return wrongMethod();
        Result<QByteArray> notice = m_parts.downloads.notice();
        return notice ? HttpResponse{200, *notice} : notFound();
    }
    if (parts.size() == 2 &&
        (parts[1] == QStringLiteral("BinStock.dll") || parts[1] == QStringLiteral("chart.dll"))) {
        // The site is matched before the method is checked, so an unknown quote site gets 404 even
        // for a POST. A two-segment path ending in either name never falls through to
        // siteRequest().
        for (int n = 1; n <= ServedPaths::quoteSiteCount; ++n) {
            if (parts[0] != ServedPaths::quoteSite(n))
                continue;
            const bool chart = parts[1] == QStringLiteral("chart.dll");
            endpoint = chart ? ServedEndpoint::Chart : ServedEndpoint::Quote;
            if (!get)
                return wrongMethod();
            return chart ? chartResponse(m_parts.market, request.target) : quoteRequest(request);
        }
        return notFound();
    }
    if (parts[0] == ServedPaths::community()) {
        std::optional<HttpResponse> page = communityRequest(request, parts.mid(1), true);
        if (!page)
            return notFound();
        // Set only once a page was found, so unknown paths under the community root stay counted
        // as Other.
        endpoint = ServedEndpoint::Community;
        return *page;
    }
    // The bridge, the subscription page and the account-opening page answer at the host's root too, for
    // a client that puts them right behind the community site's host.
    if (parts == QStringList{QStringLiteral("api"), QStringLiteral("loginCheck.php")} ||
        parts == QStringList{QStringLiteral("user"), QStringLiteral("userTrack.php")} ||
        parts == QStringList{QStringLiteral("kaihu")}) {
        endpoint = ServedEndpoint::Community;
        return *communityRequest(request, parts, true);
    }
    return siteRequest(request, parts[0], parts.mid(1), endpoint);
}

HttpResponse ContestHttpServer::quoteRequest(const HttpRequest& request)
{
    const QByteArray stock = request.target.queryValue("stock");
    const QByteArray fields = request.target.queryValue("field");
    // Views into `stock`: a poll names a hundred codes or more, each one a block less.
    QList<QByteArrayView> codes;
    // Running while start <= size visits the piece after the last comma too. For "a,,b" the pieces
    // are "a", "" and "b", the empty one is skipped and start ends at 5, past the size of 4. An
    // empty parameter gives one empty piece and so no codes.
    for (qsizetype start = 0, end = 0; start <= stock.size(); start = end + 1) {
        end = stock.indexOf(',', start);
        if (end < 0)
            end = stock.size();
        const QByteArrayView code = QByteArrayView(stock).sliced(start, end - start);
        if (code.isEmpty())
            continue;
        // Checked before appending: exactly maxQuoteCodes codes pass, and the next non-empty one
        // refuses the whole request instead of cutting the list short. Repeated codes count each
        // time.
        if (codes.size() == m_limits.maxQuoteCodes)
            return HttpResponse::plain(400, QByteArrayLiteral("At most ") +
                                                QByteArray::number(m_limits.maxQuoteCodes) +
                                                QByteArrayLiteral(" codes in one quote request"));
        codes.append(code);
    }
    return {200, m_parts.market.quoteReply(codes, fields)};
}

// Returns nothing when the community site has no page for the path, which lets siteRequest() go on
// to the application endpoints. The method is checked first, so anything but GET or POST gets 405
// whatever the path.
std::optional<HttpResponse> ContestHttpServer::communityRequest(const HttpRequest& request,
                                                                const QStringList& rest, bool communityRoot)
{
    const bool post = request.isPost();
    if (!post && !request.isGet())
        return wrongMethod();
    WebRequest web;
    web.post = post;
    web.path = rest;
    web.query = request.target.encodedQuery();
    web.cookie = request.value("Cookie");
    web.peer = request.peer.toString();
    web.body = request.body;
    std::optional<WebReply> page =
        communityRoot ? m_parts.community.communityPage(web) : m_parts.community.sitePage(web);
    if (!page)
        return std::nullopt;
    return HttpResponse{page->status, page->body, page->mimeType, page->headers};
}

std::optional<int> ContestHttpServer::siteIdOf(const QString& sitePath)
{
    // Filled on first use. If the list comes back empty the cache stays empty, and the next call
    // reads it again.
    if (m_siteIds.isEmpty()) {
        for (const Site& listed : m_sites.sites())
            m_siteIds.insert(listed.path, listed.id);
    }
    if (const auto known = m_siteIds.constFind(sitePath); known != m_siteIds.cend())
        return *known;
    // A hit here is not added to the cache, so such a path costs a database lookup on each
    // request.
    if (std::optional<Site> listed = m_sites.findByPath(sitePath))
        return listed->id;
    return std::nullopt;
}

HttpResponse ContestHttpServer::siteRequest(const HttpRequest& request, const QString& sitePath,
                                            const QStringList& rest, ServedEndpoint& endpoint)
{
    SiteRef site;
    if (sitePath == SiteStore::vipSitePath()) {
        site = SiteRef{SiteStore::vipSiteId, true};
    } else if (const std::optional<int> listed = siteIdOf(sitePath)) {
        site = SiteRef{*listed, false};
    } else if (ConnectionRecovery::recovering(m_db)) {
        // The lookup met a broken connection to the database, which says nothing of the path.
        return HttpResponse{503, refusalReply(databaseFailureText())};
    } else {
        return notFound();
    }

    if (rest == QStringList{QStringLiteral("client"), QStringLiteral("online.asp")}) {
        endpoint = ServedEndpoint::Online;
        return request.isGet() ? HttpResponse{200, m_parts.downloads.onlineCount(site.id)} : wrongMethod();
    }
    // Tried before the dll paths, so the community site must return nothing for those. A method
    // other than GET or POST is already answered with 405 here and counted under Community.
    if (std::optional<HttpResponse> page = communityRequest(request, rest, false)) {
        endpoint = ServedEndpoint::Community;
        return *page;
    }
    if (rest.size() != 2 || rest[0] != QStringLiteral("dll"))
        return notFound();
    const QByteArray name = rest[1].toLatin1();
    endpoint = applicationEndpointOf(name);
    // Unknown names stop here and never reach the application endpoints.
    if (endpoint == ServedEndpoint::Other)
        return notFound();
    // The client posts each request with HTTP/1.0 on a connection of its own: end it after the reply
    // instead of leaving it open until the client goes away.
    HttpResponse reply;
    reply.closeConnection = true;
    // Only a GET can still arrive here without being a POST, since communityRequest() has answered
    // the other methods. It gets a refusal in the application format rather than a 405.
    if (!request.isPost())
        reply.body = refusalReply(QStringLiteral("请使用POST方式提交请求。"));
    else
        reply.body =
            m_parts.endpoints.handle(site, name, request.body, request.value("Cookie"), request.peer);
    return reply;
}

} // namespace morlix::server
