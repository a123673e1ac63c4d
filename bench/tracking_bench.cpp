// Expert tracking under load: decoding a pushed order packet of 10,000 records beside a memcpy of the
// same bytes, and handling a burst of 100,000 pushed records of 1,000 experts (registry lookup, the
// new-record decision and the row text of each new record; aim: at most 300 ms for the burst).

#include "protocol/TrackStreamDecoder.h"
#include "tracking/ExpertRegistry.h"
#include "tracking/TrackOrderText.h"

#include "common/GbkCodec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using morlix::TrackOrderRecord;

// The record depends only on the arguments, so the same expert and order with status 0 and then 1
// differ only in Status, DealPrice and DealTime.
TrackOrderRecord pushedRecord(int expert, int order, quint8 status)
{
    TrackOrderRecord r;
    r.OrderNo = QByteArray::number(100000 + order);
    r.ServerId = 1 + expert % 4;
    r.ExpertId = "expert" + QByteArray::number(expert);
    r.ExpertName = morlix::toGbk(u"高手") + QByteArray::number(expert);
    r.StockCode = "SHSE" + QByteArray::number(600000 + order % 900);
    r.StockName = morlix::toGbk(u"浦发银行");
    r.OrderType = order % 2 ? 'r' : 'c';
    r.OrderPrice = 10000 + order;
    r.OrderVolume = 100 * (1 + order % 50);
    r.OrderTime = 46006.4 + order / 100000.0;
    r.Status = status;
    // Only status 1 fills in a deal; for any other status the deal fields keep the values a new
    // record starts with.
    if (status == 1) {
        r.DealPrice = r.OrderPrice - 10;
        r.DealTime = r.OrderTime + 0.001;
    }
    return r;
}

// Both the expert and the status come from i, so each expert keeps one status throughout: record
// 1001 is expert 1, order 1001, status 1.
QByteArray matchDataPacket(int records)
{
    QByteArray body;
    body.reserve(records * morlix::TrackOrderRecordSize);
    for (int i = 0; i < records; ++i)
        body += morlix::encodeTrackOrderRecord(pushedRecord(i % 1000, i, static_cast<quint8>(i % 2)));
    return morlix::buildTrackPacket(morlix::ptMatchData, body);
}

void BM_DecodeMatchData10000(benchmark::State& state)
{
    const QByteArray packet = matchDataPacket(10000);
    for (auto _ : state) {
        // A new decoder for each pass, so nothing fed earlier carries over; creating and
        // destroying it is part of the measured time.
        morlix::TrackStreamDecoder decoder;
        const auto items = decoder.feed(packet);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetBytesProcessed(state.iterations() * packet.size());
}
BENCHMARK(BM_DecodeMatchData10000)->Unit(benchmark::kMillisecond);

void BM_MemcpyMatchData10000(benchmark::State& state)
{
    const QByteArray packet = matchDataPacket(10000);
    // Allocated before the loop, so that the loop times the copy alone.
    std::vector<char> copy(static_cast<size_t>(packet.size()));
    for (auto _ : state) {
        std::memcpy(copy.data(), packet.constData(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read; otherwise it could drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * packet.size());
}
BENCHMARK(BM_MemcpyMatchData10000)->Unit(benchmark::kMillisecond);

// 1,000 experts whose orders are each pushed as reported, then as filled, then once more as filled:
// the first 100,000 of these pushes, two thirds of them new.
std::vector<TrackOrderRecord> burst()
{
    std::vector<TrackOrderRecord> records;
    records.reserve(100000);
    for (int round = 0; records.size() < 100000; ++round) {
        for (int expert = 0; expert < 1000 && records.size() < 100000; ++expert) {
            // Three successive rounds share an order number: expert 7 gets 7001 in rounds 3, 4 and
            // 5, with status 0, 1 and 1. The 100 rounds keep round / 3 at 33 or below, so the
            // numbers of two experts never meet.
            const int order = expert * 1000 + round / 3;
            records.push_back(pushedRecord(expert, order, round % 3 == 0 ? 0 : 1));
        }
    }
    return records;
}

void BM_HandlePushedBurst100000(benchmark::State& state)
{
    const std::vector<TrackOrderRecord> records = burst();
    const QString serverName = QStringLiteral("一区");
    const QString serverAddress = QStringLiteral("http://contest.example");
    const QString expertPage = QStringLiteral("/user/grzy.asp?userid=");
    qint64 stored = 0;
    for (auto _ : state) {
        // Registry and text cache start empty in each pass; a registry kept from the pass before
        // would already hold the records, and the row text would hardly be measured.
        morlix::ExpertRegistry registry;
        morlix::ShownTextCache texts;
        // Reset so that the counter reports one pass, not the sum of all.
        stored = 0;
        for (const TrackOrderRecord& record : records) {
            if (registry.storeOrder(record).stored) {
                ++stored;
                const QStringList row =
                    morlix::trackOrderRow(record, serverName, serverAddress, expertPage, texts);
                benchmark::DoNotOptimize(row.constData());
            }
        }
    }
    state.counters["new_records"] = static_cast<double>(stored);
    // The library multiplies this count by the iterations before dividing by the time, so it must
    // be the size of one burst.
    state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(records.size()),
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HandlePushedBurst100000)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
