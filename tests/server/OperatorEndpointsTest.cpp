/*
 * Runs a whole server process and reads its healthz and metrics over HTTP, as a monitoring system
 * would. One test makes a known number of sign-ins and orders and compares the counters with them.
 * Another reaches the server through a non-loopback address to see who gets an answer, and the
 * last takes the database away and gives it back. Those two skip themselves where the machine or
 * the store cannot provide what they need.
 */
#include "ContestClient.h"
#include "ServerProcess.h"

#include "WaitUntil.h"
#include "common/GbkCodec.h"

#include <QNetworkInterface>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// The value of the series `series` (name and labels, as the text writes them) in a scrape, or -1.
double seriesValue(const QByteArray& scrape, const QString& series)
{
    // Braces and quotes belong to the series name, so it is escaped before it enters the pattern.
    // Multiline mode ties ^ and $ to each line, which keeps a name from matching inside a longer
    // one.
    const QRegularExpression line(u'^' + QRegularExpression::escape(series) + QStringLiteral(" (\\S+)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(scrape));
    // A missing series gives -1 and not 0, so that a check for 0 fails when the line is absent.
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// An IPv4 address of this machine that is not loopback: a connection to it comes from it.
QHostAddress interfaceAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address;
    }
    // A null address tells the caller that there is none, and the test is then skipped.
    return {};
}

TEST(OperatorEndpointsProcessTest, LoopbackReadsHealthAndMetricsThatCountTheService)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    ContestClient client(server.baseUrl());
    ASSERT_TRUE(client.loadKeys());

    const HttpReply health = client.get(QStringLiteral("healthz"));
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");

    // The refusal stands in the body, and the request still counts as served: with the sign-in
    // below, login comes to 2 and password failures to 1.
    EXPECT_TRUE(client.login(QStringLiteral("site1"), "demo", "wrong99", 1, false).body.startsWith("1:"));
    const HttpReply login = client.login(QStringLiteral("site1"), "demo", "demo123", 1, false);
    ASSERT_TRUE(login.body.startsWith("0:")) << fromGbk(login.body).toStdString();
    // mid(2) drops the result mark 0: in front of the payload that holds the key.
    const QByteArray key = ContestClient::accountKeyOf(login.body.mid(2));
    const auto order = [&](const QByteArray& message) {
        return client.request(QStringLiteral("site1"), "wt.dll", key, "userid=" + key + "&msg=" + message)
            .body;
    };
    const QByteArray buy = client.buyMessage("600000", QStringLiteral("浦发银行"));
    EXPECT_TRUE(order(ContestClient::restingBuy(buy)).startsWith("0:"));
    // replace works in place, so it is given a copy of the message. This order is refused but
    // served, so it counts both as a request and under its own outcome.
    EXPECT_TRUE(order(QByteArray(buy).replace("600000", "999999")).startsWith("1:"));
    // An unknown path must be counted under a shared label; if paths became labels, each caller
    // could add new series.
    EXPECT_EQ(client.get(QStringLiteral("no/such/place")).status, 404);

    // Read after the requests above, since the exact counts below depend on them.
    const HttpReply scrape = client.get(QStringLiteral("metrics"));
    ASSERT_EQ(scrape.status, 200);
    EXPECT_TRUE(scrape.header("Content-Type").startsWith("text/plain; version=0.0.4"));
    const QByteArray& text = scrape.body;
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_http_requests_total{endpoint=\"login\"}")), 2);
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_http_requests_total{endpoint=\"order\"}")), 2);
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_http_requests_total{endpoint=\"healthz\"}")), 1);
    // The unknown path guarantees one; the bound leaves room for other requests that fall under
    // this label.
    EXPECT_GE(seriesValue(text, QStringLiteral("morlix_http_requests_total{endpoint=\"other\"}")), 1);
    // A refused order is a regular answer, so it does not raise the error counter.
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_http_request_errors_total{endpoint=\"order\"}")), 0);
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_sign_in_failures_total{reason=\"password\"}")), 1);
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_orders_total{outcome=\"placed\"}")), 1);
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_orders_total{outcome=\"refused\"}")), 1);
    // The connection that carries this scrape is itself open.
    EXPECT_GE(seriesValue(text, QStringLiteral("morlix_http_open_connections")), 1);
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_tracking_links")), 0);
    EXPECT_EQ(seriesValue(text, QStringLiteral("morlix_database_failures_total")), 0);
    // The value is in seconds since 1970, so a time counted from boot, or left at 0, stays far
    // below the bound.
    EXPECT_GT(seriesValue(text, QStringLiteral("process_start_time_seconds")), 1.7e9);
    EXPECT_FALSE(text.contains("no/such")) << "a path became a label";

    // The path exists, so a wrong method gives 405 and not 404.
    EXPECT_EQ(client.post(QStringLiteral("metrics"), "x=1", {}).status, 405);
}

// Another machine gets 404 from both addresses unless --metrics-allow names it. The test reaches the
// server through an address of one of this machine's interfaces, so the server sees that address as
// the peer, as it would see another machine's.
TEST(OperatorEndpointsProcessTest, AnotherAddressGetsNotFoundUnlessAllowed)
{
    const QHostAddress outside = interfaceAddress();
    if (outside.isNull())
        GTEST_SKIP() << "This machine has no IPv4 address besides loopback; AddressAllowListTest covers it";
    const QString url = QStringLiteral("http://%1:%2/");
    const QStringList anyAddress = {QStringLiteral("--listen"), QStringLiteral("0.0.0.0")};

    ServerProcess closed(anyAddress);
    ASSERT_TRUE(closed.start()) << closed.errors().toStdString();
    ContestClient stranger(url.arg(outside.toString()).arg(closed.port()));
    EXPECT_EQ(stranger.get(QStringLiteral("metrics")).status, 404);
    EXPECT_EQ(stranger.get(QStringLiteral("healthz")).status, 404);
    // The same client still gets the contest's own file, so only the operator addresses are closed
    // to it.
    EXPECT_EQ(stranger.get(QStringLiteral("config.ini")).status, 200);
    // The same server reached through loopback: the peer's address decides, not the one listened
    // on.
    ContestClient local(url.arg(QStringLiteral("127.0.0.1")).arg(closed.port()));
    EXPECT_EQ(local.get(QStringLiteral("metrics")).status, 200);

    // A /32 names exactly this one address.
    ServerProcess allowed(anyAddress + QStringList{QStringLiteral("--metrics-allow"),
                                                   outside.toString() + QStringLiteral("/32")});
    ASSERT_TRUE(allowed.start()) << allowed.errors().toStdString();
    ContestClient operatorMachine(url.arg(outside.toString()).arg(allowed.port()));
    EXPECT_EQ(operatorMachine.get(QStringLiteral("metrics")).status, 200);
    EXPECT_EQ(operatorMachine.get(QStringLiteral("healthz")).status, 200);
}

TEST(OperatorEndpointsProcessTest, HealthIsUnavailableWhileTheDatabaseIsDown)
{
    if (!TestStore::onPostgres())
        GTEST_SKIP() << "Needs a database server to stop; test_server_postgres runs this";
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    ContestClient client(server.baseUrl());
    ASSERT_EQ(client.get(QStringLiteral("healthz")).status, 200);

    // Both steps are needed: with the first alone the server could connect again at once, and with
    // the second alone it would keep the session it already has.
    ASSERT_EQ(server.store()->endOtherSessions(), QString());
    ASSERT_EQ(server.store()->allowConnections(false), QString());
    HttpReply down;
    // The change may take a moment to show, so the status is awaited. The assignment keeps the
    // last reply for the check of its body.
    EXPECT_TRUE(waitUntil([&] { return (down = client.get(QStringLiteral("healthz"))).status == 503; }));
    EXPECT_TRUE(down.body.startsWith("unavailable: ")) << down.body.toStdString();
    // The metrics do not depend on the database, so they can still be read during the outage.
    EXPECT_EQ(client.get(QStringLiteral("metrics")).status, 200);

    ASSERT_EQ(server.store()->allowConnections(true), QString());
    EXPECT_TRUE(waitUntil([&] { return client.get(QStringLiteral("healthz")).status == 200; }, 30000));
    const QByteArray text = client.get(QStringLiteral("metrics")).body;
    // How many attempts fail during the outage depends on timing, so only lower bounds are
    // certain.
    EXPECT_GE(seriesValue(text, QStringLiteral("morlix_database_reconnects_total")), 1);
    EXPECT_GE(seriesValue(text, QStringLiteral("morlix_database_failures_total")), 1);
}

} // namespace
} // namespace morlix::test
