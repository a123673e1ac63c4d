/*
 * Answers health checks and metrics scrapes over HTTP. Both handlers first ask refusal() and go on
 * only when it returns nullopt. health() then tries the database and reports a failure to the
 * recovery code, while metrics() refreshes the sampled values and returns the text that
 * ServerMetrics builds.
 */
#include "ops/OperatorEndpoints.h"

#include "ops/ServerMetrics.h"
#include "store/ConnectionRecovery.h"
#include "store/DatabaseFailure.h"
#include "store/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace morlix::server {

namespace {

const QByteArray plainText = QByteArrayLiteral("text/plain; charset=utf-8");

HttpResponse unavailable(const QString& reason)
{
    return HttpResponse{503, QByteArrayLiteral("unavailable: ") + reason.toUtf8() + '\n', plainText};
}

} // namespace

OperatorEndpoints::OperatorEndpoints(QSqlDatabase db, ServerMetrics& metrics, AddressAllowList allowed,
                                     std::function<void()> sample)
    : m_db(std::move(db)), m_metrics(metrics), m_allowed(std::move(allowed)), m_sample(std::move(sample))
{
}

std::optional<HttpResponse> OperatorEndpoints::refusal(const HttpRequest& request) const
{
    // The address is checked before the method, so a POST from a refused peer gets 404 and not a
    // 405 that would reveal the endpoint.
    if (!m_allowed.allows(request.peer))
        return HttpResponse::plain(404, QByteArrayLiteral("Not found"));
    if (!request.isGet())
        return HttpResponse::plain(405, QByteArrayLiteral("Method not allowed"));
    return std::nullopt;
}

HttpResponse OperatorEndpoints::health(const HttpRequest& request)
{
    if (std::optional<HttpResponse> refused = refusal(request))
        return *refused;
    // While the connection is being recovered, the reply is given without running a query on it.
    if (ConnectionRecovery::recovering(m_db)) {
        // Asks for the next attempt when one is due, as any request that needs the store does.
        static_cast<void>(ConnectionRecovery::connectionGone(m_db));
        return unavailable(QStringLiteral("the connection to the database broke; reconnecting"));
    }
    QSqlQuery query(m_db);
    // COUNT(*) yields one row even for an empty table, so a missing row means failure, not an
    // absence of sites.
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM sites")) && query.next())
        return HttpResponse{200, QByteArrayLiteral("ok\n"), plainText};
    const QSqlError error = query.lastError();
    static_cast<void>(databaseFailure(m_db, QStringLiteral("health check: %1").arg(error.text())));
    if (dialectOf(m_db) == SqlDialect::Postgres && ConnectionRecovery::sessionLost(m_db, error))
        static_cast<void>(ConnectionRecovery::connectionGone(m_db));
    return unavailable(QStringLiteral("the database does not answer: %1").arg(error.text().trimmed()));
}

HttpResponse OperatorEndpoints::metrics(const HttpRequest& request)
{
    if (std::optional<HttpResponse> refused = refusal(request))
        return *refused;
    // Must run before text(), which serializes whatever the gauges hold at that moment. An empty
    // function is skipped, as calling one would throw.
    if (m_sample)
        m_sample();
    return HttpResponse{200, m_metrics.text(), ServerMetrics::contentType()};
}

} // namespace morlix::server
