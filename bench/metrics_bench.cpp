// What counting one request adds to the serving thread: the two clock reads and the series of its
// endpoint, beside the two clock reads alone.
#include "ops/ServerMetrics.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_ClockReadsAlone(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(timer.nsecsElapsed());
    }
}

void BM_RequestCounted(benchmark::State& state)
{
    morlix::server::ServerMetrics metrics;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        metrics.requestServed(morlix::server::ServedEndpoint::Order, false,
                              static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// A scrape of every series, for the operator's scrape interval.
void BM_Scrape(benchmark::State& state)
{
    morlix::server::ServerMetrics metrics;
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.text());
}

} // namespace

BENCHMARK(BM_ClockReadsAlone);
BENCHMARK(BM_RequestCounted);
BENCHMARK(BM_Scrape)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
