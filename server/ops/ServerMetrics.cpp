/*
 * Registers the service's Prometheus series and turns events into counts, timings and gauge
 * values. The constructor builds every family in one registry and keeps raw pointers to the
 * series, which the registry owns. The recording methods go straight through those pointers, and
 * text() collects the registry for a scrape. The pointers are set only in the constructor, so
 * recording needs no lock to read them.
 */
#include "ops/ServerMetrics.h"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <QDateTime>

namespace morlix::server {

namespace {

using prometheus::Histogram;

// From a quote answered from memory (tens of microseconds) to an order waiting on a busy store.
const Histogram::BucketBoundaries requestBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                    0.025,  0.05,    0.1,    0.25,  0.5,    1,     2.5};
// A step walks every price and matches the resting orders in one transaction, every 2 seconds.
const Histogram::BucketBoundaries stepBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                 0.1,   0.25,   0.5,   1,    2,     5};

// Turns an enumerator into an array position, so the enumerators used here must run from 0 without
// gaps and stay below the array's size. SignInFailure::Password gives 0 and Throttled gives 1,
// which fill the two places of m_signInFailures. A new enumerator needs a larger array and a
// series of its own in the constructor.
std::size_t indexOf(auto value)
{
    return static_cast<std::size_t>(value);
}

} // namespace

ServerMetrics::ServerMetrics() : m_registry(std::make_unique<prometheus::Registry>())
{
    prometheus::Registry& registry = *m_registry;
    auto& requests = prometheus::BuildCounter()
                         .Name("morlix_http_requests_total")
                         .Help("HTTP requests answered, by endpoint")
                         .Register(registry);
    auto& errors =
        prometheus::BuildCounter()
            .Name("morlix_http_request_errors_total")
            .Help("HTTP requests the server failed to serve (5xx, or the store's failure), by endpoint")
            .Register(registry);
    auto& latency = prometheus::BuildHistogram()
                        .Name("morlix_http_request_duration_seconds")
                        .Help("Time from a complete request to its reply, by endpoint")
                        .Register(registry);
    // Position i must mean the same endpoint in servedEndpointLabels() and in the ServedEndpoint
    // enum, since requestServed() finds the series by the enum's value. If the two orders
    // differed, requests would be counted under another endpoint's label.
    for (std::size_t i = 0; i < servedEndpointCount; ++i) {
        const prometheus::Labels labels = {{"endpoint", servedEndpointLabels()[i]}};
        m_requests[i] = &requests.Add(labels);
        m_errors[i] = &errors.Add(labels);
        // The boundaries are upper limits in seconds: a request of 0.003 s falls in the bucket
        // that ends at 0.005, and one of 3 s lies beyond the last limit, 2.5, in the implicit +Inf
        // bucket.
        m_latency[i] = &latency.Add(labels, requestBuckets);
    }

    auto& orders = prometheus::BuildCounter()
                       .Name("morlix_orders_total")
                       .Help("New orders placed, orders filled and new orders refused")
                       .Register(registry);
    // The three outcomes are assigned by enumerator, not by position, so their order in the enum
    // does not matter here. An outcome left out would keep a null pointer, which orderOutcome()
    // would dereference.
    m_orders[indexOf(Market::OrderOutcome::Placed)] = &orders.Add({{"outcome", "placed"}});
    m_orders[indexOf(Market::OrderOutcome::Filled)] = &orders.Add({{"outcome", "filled"}});
    m_orders[indexOf(Market::OrderOutcome::Refused)] = &orders.Add({{"outcome", "refused"}});

    auto& signIns = prometheus::BuildCounter()
                        .Name("morlix_sign_in_failures_total")
                        .Help("Password sign-ins refused: a wrong password or unknown name, or one that "
                              "came too soon after earlier failures")
                        .Register(registry);
    m_signInFailures[indexOf(SignInFailure::Password)] = &signIns.Add({{"reason", "password"}});
    m_signInFailures[indexOf(SignInFailure::Throttled)] = &signIns.Add({{"reason", "throttled"}});

    // Add({}) creates the family's single series without labels; it is reported as 0 until the
    // first failure.
    m_databaseFailures = &prometheus::BuildCounter()
                              .Name("morlix_database_failures_total")
                              .Help("Failures of the store, each one logged as \"Database failure\"")
                              .Register(registry)
                              .Add({});
    m_reconnects = &prometheus::BuildCounter()
                        .Name("morlix_database_reconnects_total")
                        .Help("Broken connections to the store opened again")
                        .Register(registry)
                        .Add({});
    m_marketStep = &prometheus::BuildHistogram()
                        .Name("morlix_market_step_duration_seconds")
                        .Help("Time of one step of the market: the price walk and the matching")
                        .Register(registry)
                        .Add({}, stepBuckets);
    m_httpConnections = &prometheus::BuildGauge()
                             .Name("morlix_http_open_connections")
                             .Help("Open HTTP connections")
                             .Register(registry)
                             .Add({});
    m_trackingLinks = &prometheus::BuildGauge()
                           .Name("morlix_tracking_links")
                           .Help("Open links to the tracking server")
                           .Register(registry)
                           .Add({});
    // No pointer is kept because the value is set once. Milliseconds are divided by 1000.0 to keep
    // the fraction: 1500 ms becomes 1.5 s. The moment recorded is the one at which this
    // constructor runs.
    prometheus::BuildGauge()
        .Name("process_start_time_seconds")
        .Help("Start time of the process since the Unix epoch in seconds")
        .Register(registry)
        .Add({})
        .Set(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

// Defined here because the header only declares Registry, and unique_ptr needs the complete type
// to delete it.
ServerMetrics::~ServerMetrics() = default;

// A failed request is counted in both the total and the errors, so errors divided by requests
// gives the failure ratio. Its duration is observed too, which keeps the histogram's count in step
// with the request counter.
void ServerMetrics::requestServed(ServedEndpoint endpoint, bool failed, double seconds)
{
    const std::size_t i = indexOf(endpoint);
    m_requests[i]->Increment();
    if (failed)
        m_errors[i]->Increment();
    m_latency[i]->Observe(seconds);
}

void ServerMetrics::orderOutcome(Market::OrderOutcome outcome)
{
    m_orders[indexOf(outcome)]->Increment();
}

void ServerMetrics::signInFailed(SignInFailure reason)
{
    m_signInFailures[indexOf(reason)]->Increment();
}

void ServerMetrics::marketStepTook(double seconds)
{
    m_marketStep->Observe(seconds);
}

void ServerMetrics::databaseFailed()
{
    m_databaseFailures->Increment();
}

void ServerMetrics::reconnected()
{
    m_reconnects->Increment();
}

void ServerMetrics::setOpenConnections(int http, int trackingLinks)
{
    // Gauges keep the last value set, so between two calls a scrape sees the earlier numbers.
    m_httpConnections->Set(http);
    m_trackingLinks->Set(trackingLinks);
}

QByteArray ServerMetrics::text() const
{
    const std::string text = prometheus::TextSerializer().Serialize(m_registry->Collect());
    // Copies the bytes, since the std::string ends with this function.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray ServerMetrics::contentType()
{
    // Must name the format that text() writes, because the scraper chooses its parser by this
    // header.
    return QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8");
}

} // namespace morlix::server
