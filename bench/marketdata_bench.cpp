// Quote reply processing, directory searches and code list parsing at the sizes the client meets:
// 1,000 held or watched stocks in one reply, a directory of 20,000 securities.

#include "SyntheticQuoteReply.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/QuoteTextCache.h"
#include "marketdata/StockSearchUnit.h"
#include "protocol/CodeList.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using morlix::toGbk;

using morlix::bench::stockNameCount;
using morlix::bench::stockNames;
using morlix::bench::syntheticQuoteReply;

// As the client's polls of one list process their replies on the poll's thread: the stocks' all-day
// texts are kept from the list's previous poll. The rows are freed untimed, as the client frees them
// later on the user-interface thread when the next poll's rows replace them on the grid; that share
// is timed on its own below.
void BM_ProcessQuoteReply1000(benchmark::State& state)
{
    QByteArray codeText;
    const QByteArray reply = syntheticQuoteReply(1000, codeText);
    morlix::QuoteTextCache texts;
    for (auto _ : state) {
        QList<morlix::QuoteRow> rows = morlix::ProcessQuoteReply(reply, codeText, &texts).value();
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_ProcessQuoteReply1000)->Unit(benchmark::kMicrosecond);

// Freeing one processed reply's rows, the share that falls to the user-interface thread.
void BM_FreeQuoteRows1000(benchmark::State& state)
{
    QByteArray codeText;
    const QByteArray reply = syntheticQuoteReply(1000, codeText);
    morlix::QuoteTextCache texts;
    for (auto _ : state) {
        state.PauseTiming();
        QList<morlix::QuoteRow> rows = morlix::ProcessQuoteReply(reply, codeText, &texts).value();
        state.ResumeTiming();
        rows.clear();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FreeQuoteRows1000)->Unit(benchmark::kMicrosecond);

// The floor for the same bytes: finding every record and field separator with memchr.
void BM_MemchrScanQuoteReply1000(benchmark::State& state)
{
    QByteArray codeText;
    const QByteArray reply = syntheticQuoteReply(1000, codeText);
    for (auto _ : state) {
        std::size_t separators = 0;
        const char* at = reply.constData();
        const char* const end = at + reply.size();
        while ((at = static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(end - at))))) {
            ++separators;
            ++at;
        }
        benchmark::DoNotOptimize(separators);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_MemchrScanQuoteReply1000)->Unit(benchmark::kMicrosecond);

// The floor that the row layout sets: per record the heap blocks that a processed row allocates once
// its list's all-day texts are kept (seven cell texts, their list, the quote and book records in one
// block; the other four cells share kept texts), filled from the record's bytes with no parsing or
// formatting, and all freed again.
void BM_QuoteRowBlocksOnly1000(benchmark::State& state)
{
    QByteArray codeText;
    const QByteArray reply = syntheticQuoteReply(1000, codeText);
    QList<QByteArrayView> records;
    for (qsizetype start = 0, end; (end = reply.indexOf(';', start)) >= 0; start = end + 1)
        records.append(QByteArrayView(reply).sliced(start, end - start));
    constexpr int keptCells = 4;
    const QString kept = QStringLiteral("kept");
    struct Records
    {
        morlix::THQGridAttach quote;
        morlix::THQBuySale book;
    };
    for (auto _ : state) {
        QList<morlix::QuoteRow> rows;
        rows.reserve(records.size());
        for (const QByteArrayView record : records) {
            morlix::QuoteRow& row = rows.emplace_back();
            row.cells.resize(morlix::quoteColumnCount);
            for (int cell = 0; cell < morlix::quoteColumnCount; ++cell)
                row.cells[cell] = cell < keptCells ? kept : QString::fromLatin1(record.sliced(7 * cell, 6));
            auto both =
                std::make_shared<Records>(Records{{}, morlix::THQBuySale(record.sliced(record.size() / 3))});
            row.quote = std::shared_ptr<morlix::THQGridAttach>(both, &both->quote);
            row.book = std::shared_ptr<morlix::THQBuySale>(both, &both->book);
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_QuoteRowBlocksOnly1000)->Unit(benchmark::kMicrosecond);

// Putting processed rows onto a quote grid pair, for reference beside the processing.
void BM_ApplyQuoteRows1000(benchmark::State& state)
{
    QByteArray codeText;
    const QByteArray reply = syntheticQuoteReply(1000, codeText);
    const auto rows = morlix::ProcessQuoteReply(reply, codeText);
    if (!rows) {
        state.SkipWithError("reply refused");
        return;
    }
    morlix::StringGrid book;
    morlix::StringGrid quotes;
    morlix::SetupBookGrid(book);
    morlix::SetupQuoteGrid(quotes, book);
    for (auto _ : state)
        morlix::applyQuoteRows(quotes, *rows, 1, &book);
}
BENCHMARK(BM_ApplyQuoteRows1000)->Unit(benchmark::kMicrosecond);

QList<QByteArray> directory(int count)
{
    QList<QByteArray> entries;
    entries.reserve(count);
    const char* initials[] = {"PFYH", "PAYH", "ZSYH", "GSYH", "TRD", "STHD", "50ETF"};
    for (int i = 0; i < count; ++i) {
        QByteArray name = toGbk(QStringView(stockNames[i % stockNameCount]));
        name.append(QByteArray(8 - name.size(), ' '));
        const int code = i % 2 ? 600000 + i : i;
        entries.append(QByteArray::number(code).rightJustified(6, '0') + "   " + name + initials[i % 7]);
    }
    return entries;
}

// Two queries in turn, since a search for the query just searched is skipped.
void searchInTurn(benchmark::State& state, const char* first, const char* second, qsizetype expected)
{
    morlix::TStockSearch search(20);
    search.setItems(directory(20000));
    bool flip = false;
    for (auto _ : state) {
        search.Search((flip = !flip) ? first : second);
        if (search.Results().size() != expected)
            state.SkipWithError("unexpected number of results");
    }
}

void BM_SearchNoMatch20000(benchmark::State& state)
{
    searchInTurn(state, "QQQQ", "QQQX", 0);
}
BENCHMARK(BM_SearchNoMatch20000)->Unit(benchmark::kMicrosecond);

void BM_SearchCapHitEarly20000(benchmark::State& state)
{
    searchInTurn(state, "60", "600", 20);
}
BENCHMARK(BM_SearchCapHitEarly20000)->Unit(benchmark::kMicrosecond);

void BM_ParseCodeList20000(benchmark::State& state)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<stocks><![CDATA[\r\n[\r\n");
    for (const QByteArray& entry : directory(20000))
        text += QStringLiteral("{text:'") + morlix::fromGbk(entry) + QStringLiteral("',value:'") +
                QString::fromLatin1(entry.left(6)) + QStringLiteral("'},\r\n");
    text += QStringLiteral("]\r\n]]></stocks>\r\n");
    const QByteArray utf8 = text.toUtf8();
    for (auto _ : state) {
        auto entries = morlix::ParseCodeList(utf8);
        if (!entries || entries->size() != 20000)
            state.SkipWithError("unexpected entries");
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_ParseCodeList20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
