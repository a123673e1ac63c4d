#pragma once

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"
#include "ops/AddressAllowList.h"

#include <QSqlDatabase>

#include <functional>

namespace morlix::server {

class ServerMetrics;

// The operator's two addresses: /healthz ("ok" while the store answers a query, 503 and the reason
// otherwise) and /metrics (the Prometheus text). They answer only the allowed addresses; to anyone
// else they do not exist (404), so a contestant learns nothing of the service's state.
class OperatorEndpoints
{
public:
    // `sample` brings the gauges that are read rather than counted up to date before each scrape.
    OperatorEndpoints(QSqlDatabase db, ServerMetrics& metrics, AddressAllowList allowed,
                      std::function<void()> sample);

    HttpResponse health(const HttpRequest& request);
    HttpResponse metrics(const HttpRequest& request);

private:
    // The refusal for a request that may not see these addresses, or nullopt when it may.
    std::optional<HttpResponse> refusal(const HttpRequest& request) const;

    QSqlDatabase m_db;
    ServerMetrics& m_metrics;
    AddressAllowList m_allowed;
    std::function<void()> m_sample;
};

} // namespace morlix::server
