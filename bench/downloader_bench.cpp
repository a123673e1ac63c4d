// How quickly a blocked download returns after Cancel on a connection that sends nothing, and how
// long a service request takes from post to its handler on the posting thread (local server).

#include "protocol/TokenCipher.h"
#include "service/CurlServiceClient.h"
#include "service/vurHTTP.h"

#include "support/FakeClock.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using morlix::test::TestHttpServer;
using SteadyClock = std::chrono::steady_clock;

// Only the span from just before Cancel to the return of DownloadToText counts; starting the
// thread, reaching the server and joining are left out.
void BM_CancelIdleDownload(benchmark::State& state)
{
    TestHttpServer server;
    server.setRoute("/stall", TestHttpServer::Route::faulty(TestHttpServer::Fault::Stall));
    const QString url = server.url(QStringLiteral("/stall"));
    int requests = 0;
    for (auto _ : state) {
        morlix::TzypHTTP http(morlix::TransferPolicy::download().withProxy(morlix::ProxyMode::Direct));
        // Written by the download thread and read here only after join, which orders the two
        // accesses, so no lock or atomic is needed.
        SteadyClock::time_point returned;
        std::thread download([&] {
            benchmark::DoNotOptimize(http.DownloadToText(url));
            returned = SteadyClock::now();
        });
        // The awaited count grows with the iterations, 1, then 2, then 3, because one server
        // serves them all. Cancelling before the request has arrived would time something other
        // than a stalled transfer.
        server.waitForRequests(++requests, 10000);
        const SteadyClock::time_point cancelled = SteadyClock::now();
        http.Cancel();
        download.join();
        state.SetIterationTime(std::chrono::duration<double>(returned - cancelled).count());
        // Stalls are released only after the join, so the server letting go cannot be what ended
        // the download.
        server.releaseStalls();
    }
}
BENCHMARK(BM_CancelIdleDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ServiceRequestRoundTrip(benchmark::State& state)
{
    TestHttpServer server;
    server.setRoute("/dll/x.dll", TestHttpServer::Route::ok("0:ok"));
    const morlix::test::FakeClock clock;
    const morlix::TokenKeyTable keys = morlix::TokenKeyTable::fromKeys(
        {"k0a9Z", "Q1w2E", "zx!cv", "55555", "abcde", "M0rl1", "#$%&(", "key_7", "ab8c2", "nine9"});
    const morlix::ServiceRequestContext context{clock, keys, QStringLiteral("user")};
    const QString url = server.url(QStringLiteral("/dll/x.dll"));
    QObject owner;
    morlix::CurlServiceClient service;
    for (auto _ : state) {
        bool done = false;
        service.PostServiceRequest(context, url, {{QStringLiteral("userid"), QStringLiteral("user")}}, &owner,
                                   [&](const morlix::ServiceReply&) { done = true; });
        // The handler sets done through a reference to this iteration's local, so the loop must
        // not leave before it has run. It runs on this thread from processEvents, hence a plain
        // bool, and WaitForMoreEvents sleeps instead of spinning.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(BM_ServiceRequestRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
