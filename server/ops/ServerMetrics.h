#pragma once

#include "http/ServedEndpoint.h"
#include "market/Market.h"
#include "store/StoreEvents.h"

#include <QByteArray>

#include <array>
#include <memory>

namespace prometheus {
class Counter;
class Gauge;
class Histogram;
class Registry;
} // namespace prometheus

namespace morlix::server {

// Why a password sign-in failed, as the metrics count it.
enum class SignInFailure { Password, Throttled };

// The service's metrics in one registry of its own, and their text for a Prometheus scrape. Every
// labelled series exists from the start, looked up by index, so that counting a request costs no
// map lookup and a series never appears only after its first event. Counting is safe from any thread.
class ServerMetrics final : public StoreEvents
{
public:
    ServerMetrics();
    ~ServerMetrics() override;
    ServerMetrics(const ServerMetrics&) = delete;
    ServerMetrics& operator=(const ServerMetrics&) = delete;

    // One request answered after `seconds` of work; `failed` when the server could not serve it (a 5xx
    // status, or the store's failure in an application reply).
    void requestServed(ServedEndpoint endpoint, bool failed, double seconds);
    void orderOutcome(Market::OrderOutcome outcome);
    void signInFailed(SignInFailure reason);
    void marketStepTook(double seconds);
    void databaseFailed() override;
    void reconnected() override;
    // Open connections, read when a scrape asks rather than counted at every accept and close.
    void setOpenConnections(int http, int trackingLinks);

    // The Prometheus text exposition format (version 0.0.4).
    QByteArray text() const;
    static QByteArray contentType();

private:
    std::unique_ptr<prometheus::Registry> m_registry;
    std::array<prometheus::Counter*, servedEndpointCount> m_requests{};
    std::array<prometheus::Counter*, servedEndpointCount> m_errors{};
    std::array<prometheus::Histogram*, servedEndpointCount> m_latency{};
    std::array<prometheus::Counter*, 3> m_orders{};
    std::array<prometheus::Counter*, 2> m_signInFailures{};
    prometheus::Counter* m_databaseFailures = nullptr;
    prometheus::Counter* m_reconnects = nullptr;
    prometheus::Histogram* m_marketStep = nullptr;
    prometheus::Gauge* m_httpConnections = nullptr;
    prometheus::Gauge* m_trackingLinks = nullptr;
};

} // namespace morlix::server
