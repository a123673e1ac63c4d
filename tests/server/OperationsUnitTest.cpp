/*
 * Checks the operator side of the server without starting a process: the address list that decides
 * who may ask, the text in which the metrics are written, and the health and metrics answers. The
 * list and the metrics are tried alone first. The last test joins them in OperatorEndpoints, where
 * a failed query of the store must turn up both in the reply and in the metrics.
 */
#include "FakeClock.h"

#include "http/HttpRequest.h"
#include "ops/AddressAllowList.h"
#include "ops/OperatorEndpoints.h"
#include "ops/ServerMetrics.h"
#include "store/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using server::AddressAllowList;

// Parses each entry and builds the list from the results. A malformed entry fails the calling test
// and is left out, so a failed result is not dereferenced.
AddressAllowList allowListOf(const QStringList& entries)
{
    QList<AddressAllowList::Subnet> subnets;
    for (const QString& entry : entries) {
        const Result<AddressAllowList::Subnet> subnet = AddressAllowList::parseSubnet(entry);
        EXPECT_TRUE(subnet.ok()) << entry.toStdString();
        if (subnet)
            subnets.append(*subnet);
    }
    return AddressAllowList(subnets);
}

TEST(AddressAllowListTest, LoopbackAndTheNamedSubnetsAreAllowedAndNobodyElse)
{
    const AddressAllowList allowed =
        allowListOf({QStringLiteral("10.1.0.0/16"), QStringLiteral("192.0.2.7"),
                     QStringLiteral("fd00:1::/32"), QStringLiteral("::ffff:198.51.100.0/120")});
    const struct
    {
        const char* peer;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", true},    {"127.0.0.2", true},
        {"::1", true},          {"::ffff:127.0.0.1", true},
        {"10.1.255.3", true},   {"::ffff:10.1.2.3", true},
        {"10.2.0.1", false},    {"::ffff:10.2.0.1", false},
        {"192.0.2.7", true},    {"192.0.2.8", false},
        {"fd00:1:2::5", true},  {"fd00:2::5", false},
        {"198.51.100.9", true}, {"::ffff:198.51.101.9", false},
        {"203.0.113.1", false}, {"2001:db8::1", false},
        {"0.0.0.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allowed.allows(QHostAddress(QString::fromLatin1(c.peer))), c.allowed) << c.peer;
    // An empty list must not be read as open to everybody.
    EXPECT_FALSE(AddressAllowList().allows(QHostAddress(QStringLiteral("10.1.2.3"))));
}

TEST(AddressAllowListTest, MalformedEntriesAreRefused)
{
    // Prefixes beyond the address width (33 of 32 bits, 129 of 128), signed or missing ones, a
    // netmask in place of a length, a host name and an address with an interface scope.
    for (const char* entry : {"", "10.0.0.0/33", "fd00::/129", "10.0.0.0/-1", "10.0.0.0/+8", "10.0.0.0/",
                              "10.0.0.0/8/8", "example.org", "10.0.0.0/255.0.0.0", "fe80::1%eth0"})
        EXPECT_FALSE(AddressAllowList::parseSubnet(QString::fromLatin1(entry)).ok()) << entry;
}

// A scrape shows every series from the start, labelled only with the fixed endpoint names.
TEST(ServerMetricsTest, TheTextCarriesEveryFamilyAndOnlyFixedLabels)
{
    server::ServerMetrics metrics;
    // An error counts within the total as well: two requests, one of them failed. Only the 0.002 s
    // one falls in the bucket up to 0.0025 s.
    metrics.requestServed(server::ServedEndpoint::Order, false, 0.002);
    metrics.requestServed(server::ServedEndpoint::Order, true, 0.3);
    metrics.orderOutcome(server::Market::OrderOutcome::Refused);
    metrics.setOpenConnections(3, 2);
    const QByteArray text = metrics.text();
    // A series that first appeared with its first event would show no rise from 0 to 1, so the
    // untouched ones are expected with 0. The start time differs between runs, so only its name is
    // looked for.
    for (const char* line :
         {"morlix_http_requests_total{endpoint=\"order\"} 2",
          "morlix_http_request_errors_total{endpoint=\"order\"} 1",
          "morlix_http_requests_total{endpoint=\"quote\"} 0",
          "morlix_http_request_duration_seconds_bucket{endpoint=\"order\",le=\"0.0025\"} 1",
          "morlix_http_request_duration_seconds_count{endpoint=\"order\"} 2",
          "morlix_orders_total{outcome=\"refused\"} 1", "morlix_orders_total{outcome=\"placed\"} 0",
          "morlix_sign_in_failures_total{reason=\"password\"} 0", "morlix_database_failures_total 0",
          "morlix_database_reconnects_total 0", "morlix_market_step_duration_seconds_count 0",
          "morlix_http_open_connections 3", "morlix_tracking_links 2", "process_start_time_seconds "})
        EXPECT_TRUE(text.contains(line)) << line;
    // One line for each endpoint; a label outside the fixed set would raise the count.
    EXPECT_EQ(text.count("morlix_http_requests_total{"), qsizetype(server::servedEndpointCount));
}

// The health check is a query of the store: a database without the service's tables does not pass.
TEST(OperatorEndpointsTest, HealthSaysWhyTheStoreDoesNotAnswer)
{
    QTemporaryDir dir;
    Result<std::unique_ptr<server::Database>> database =
        server::Database::open(dir.filePath(QStringLiteral("contest.db")));
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    server::ServerMetrics metrics;
    server::OperatorEndpoints operations((*database)->handle(), metrics, AddressAllowList(), nullptr);
    server::HttpRequest request;
    request.method = "GET";
    // The allow list is empty, so it is loopback that lets this request through.
    request.peer = QHostAddress(QHostAddress::LocalHost);
    EXPECT_EQ(operations.health(request).status, 200);

    const FakeClock clock;
    // Unlike open above, connect leaves the new file without the service's tables.
    Result<std::unique_ptr<server::Database>> empty = server::Database::connect(
        server::DatabaseLocation::sqliteFile(dir.filePath(QStringLiteral("empty.db"))), clock);
    ASSERT_TRUE(empty.ok());
    // Attached before the health call, so that its failed query is counted.
    server::StoreEvents::attach((*empty)->handle(), &metrics);
    server::OperatorEndpoints broken((*empty)->handle(), metrics, AddressAllowList(), nullptr);
    const server::HttpResponse reply = broken.health(request);
    EXPECT_EQ(reply.status, 503);
    EXPECT_TRUE(reply.body.contains("sites")) << reply.body.toStdString();
    EXPECT_TRUE(metrics.text().contains("morlix_database_failures_total 1"));
    server::StoreEvents::attach((*empty)->handle(), nullptr);

    // A peer outside the list gets 404 even while the store is broken, so it learns neither the
    // state nor the reason.
    request.peer = QHostAddress(QStringLiteral("192.0.2.1"));
    EXPECT_EQ(broken.health(request).status, 404);
    EXPECT_EQ(operations.metrics(request).status, 404);
}

} // namespace
} // namespace morlix::test
