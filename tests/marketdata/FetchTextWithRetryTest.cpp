/*
 * Counts the requests a local server sees to check that a dropped connection is retried, up to
 * three tries in all, while an HTTP answer ends the fetch even when it is an error page.
 */
#include "marketdata/FetchTextWithRetry.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;
using Fault = TestHttpServer::Fault;

TEST(FetchTextWithRetry, TriesUpToThreeTimes)
{
    TestHttpServer server;
    server.setRouteSequence("/twice", {Route::faulty(Fault::DropConnection),
                                       Route::faulty(Fault::DropConnection), Route::ok("text:'A',")});
    const FetchedText third = FetchTextWithRetry(server.url(QStringLiteral("/twice")));
    EXPECT_TRUE(third.error.isEmpty()) << third.error.toStdString();
    EXPECT_EQ(third.text, "text:'A',");

    server.setRoute("/never", Route::faulty(Fault::DropConnection));
    // The server already holds the requests for /twice, so the difference is compared, not the
    // total.
    const qsizetype before = server.requests().size();
    const FetchedText failed = FetchTextWithRetry(server.url(QStringLiteral("/never")));
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(server.requests().size() - before, 3);
}

TEST(FetchTextWithRetry, ErrorPageIsTextAndStopsAtOnce)
{
    TestHttpServer server;
    const FetchedText page = FetchTextWithRetry(server.url(QStringLiteral("/missing")));
    // The 404 page comes back as text with no error set, so a caller has to judge the content
    // itself.
    EXPECT_TRUE(page.error.isEmpty());
    EXPECT_FALSE(page.text.isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
} // namespace morlix::test
