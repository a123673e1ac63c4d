/*
 * Drives a chart feed against a local HTTP server and a settable clock, and judges it by its
 * state, the bars it holds and the number of chart requests the server saw. Routes and the server
 * address have to be in place before show, which sends the request; the answer arrives later and
 * is waited for. The cases cover how often each kind of chart is asked for, and which failures
 * stop further requests and which do not.
 */
#include "marketdata/ChartFeed.h"

#include "FakeClock.h"
#include "TestHttpServer.h"
#include "WaitUntil.h"
#include "settings/QuoteServerChoice.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;

const QByteArray minuteReply = "600000,20261216,10.50;0930,10.52,10.515,12300;0931,10.55,10.530,800";
const QByteArray dayReply =
    "600000,2;20261215,10.00,10.60,9.90,10.50,500;20261216,10.50,10.60,10.40,10.55,600";

int chartRequests(const TestHttpServer& server)
{
    int count = 0;
    for (const QByteArray& request : server.requests())
        count += request.contains("/chart.dll?") ? 1 : 0;
    return count;
}

struct ChartFeedFixture : ::testing::Test
{
    ChartFeedFixture() { clock.set(QDateTime(QDate(2026, 12, 16), QTime(10, 0))); }

    bool settlesIn(ChartFeed::State state)
    {
        return waitUntil([&] { return feed.state() == state; });
    }

    // The feed is built from the clock and the server choice, so both stand before it: they are
    // constructed earlier and destroyed later.
    FakeClock clock;
    TestHttpServer server;
    QuoteServerChoice servers;
    ChartFeed feed{clock, &servers};
};

TEST_F(ChartFeedFixture, MinuteBarsEveryPollDailyBarsOnceADay)
{
    server.setRoute("/hq1/chart.dll", Route::ok(minuteReply));
    servers.reset({server.url(QStringLiteral("/hq1/"))}, 0);
    feed.show(QStringLiteral("600000"), ChartKind::Minute);
    EXPECT_EQ(feed.state(), ChartFeed::State::Waiting);
    ASSERT_TRUE(settlesIn(ChartFeed::State::Drawn));
    ASSERT_NE(feed.minuteChart(), nullptr);
    EXPECT_EQ(feed.minuteChart()->bars.size(), 2u);
    // The code goes out with a 1 in front, and the trailing space pins the end of the request
    // address, so an extra parameter would fail the check.
    EXPECT_TRUE(server.requests().front().contains("GET /hq1/chart.dll?stock=1600000&kind=minute "));
    // A refresh of the minute chart asks again although bars are at hand and the clock has not
    // moved.
    feed.refresh();
    ASSERT_TRUE(waitUntil([&] { return chartRequests(server) == 2; }));

    server.setRoute("/hq1/chart.dll", Route::ok(dayReply));
    feed.show(QStringLiteral("600000"), ChartKind::Day);
    ASSERT_TRUE(waitUntil([&] { return feed.dayChart() != nullptr; }));
    EXPECT_EQ(feed.dayChart()->bars.size(), 2u);
    EXPECT_EQ(feed.minuteChart(), nullptr);
    EXPECT_TRUE(server.requests().back().contains("kind=day&count=500"));
    // The count is taken with the day's bars in hand. The total of asked + 1 further down then
    // shows that the refresh right after this sent nothing and that the one new request was for
    // minute bars.
    const int asked = chartRequests(server);
    feed.refresh();
    server.setRoute("/hq1/chart.dll", Route::ok(minuteReply));
    feed.show(QStringLiteral("600000"), ChartKind::Minute);
    ASSERT_TRUE(waitUntil([&] { return chartRequests(server) == asked + 1; }));
    ASSERT_TRUE(settlesIn(ChartFeed::State::Drawn));
    feed.show(QStringLiteral("600000"), ChartKind::Day); // the day's bars are at hand
    EXPECT_NE(feed.dayChart(), nullptr);
    feed.refresh();
    EXPECT_EQ(chartRequests(server), asked + 1);

    // The next day brings them again.
    server.setRoute("/hq1/chart.dll", Route::ok(dayReply));
    // The clock moves from 16 to 17 December, so the daily bars held count as the previous day's
    // and refresh asks again.
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    feed.refresh();
    ASSERT_TRUE(waitUntil([&] { return chartRequests(server) == asked + 2; }));
}

TEST_F(ChartFeedFixture, AServerWithoutChartsIsAskedOnce)
{
    // Unknown paths answer 404 with a page of their own.
    servers.reset({server.url(QStringLiteral("/hq1/"))}, 0);
    feed.show(QStringLiteral("600000"), ChartKind::Minute);
    ASSERT_TRUE(settlesIn(ChartFeed::State::NoData));
    for (int i = 0; i < 3; ++i)
        feed.refresh();
    // The verdict is kept for the server, not for the chart: another stock and the other kind get
    // NoData at once, without a second request.
    feed.show(QStringLiteral("000001"), ChartKind::Day);
    EXPECT_EQ(feed.state(), ChartFeed::State::NoData);
    EXPECT_EQ(chartRequests(server), 1);
}

TEST_F(ChartFeedFixture, NoBarsAndNoServerSayNoData)
{
    // With a null choice there is no address to ask, so NoData is set within show and nothing has
    // to be waited for.
    ChartFeed without(clock, nullptr);
    without.show(QStringLiteral("600000"), ChartKind::Minute);
    EXPECT_EQ(without.state(), ChartFeed::State::NoData);

    server.setRoute("/hq1/chart.dll", Route::ok(QByteArray()));
    servers.reset({server.url(QStringLiteral("/hq1/"))}, 0);
    feed.show(QStringLiteral("999999"), ChartKind::Minute);
    ASSERT_TRUE(settlesIn(ChartFeed::State::NoData));
    // An empty answer is about the stock, not the server: the next stock is asked for.
    server.setRoute("/hq1/chart.dll", Route::ok(minuteReply));
    feed.show(QStringLiteral("600000"), ChartKind::Minute);
    ASSERT_TRUE(settlesIn(ChartFeed::State::Drawn));
}

TEST_F(ChartFeedFixture, AChartOfAnotherStockIsNotShown)
{
    server.setRoute("/hq1/chart.dll", Route::ok(minuteReply));
    servers.reset({server.url(QStringLiteral("/hq1/"))}, 0);
    // The reply begins with 600000 while 000001 is on show, so its bars are dropped rather than
    // drawn under the wrong stock.
    feed.show(QStringLiteral("000001"), ChartKind::Minute);
    ASSERT_TRUE(settlesIn(ChartFeed::State::NoData));
    EXPECT_EQ(feed.minuteChart(), nullptr);
}

} // namespace
} // namespace morlix::test
