// The holdings figures at the size of a large account: 1,000 holdings valued at their quotes, alone
// and as the whole user-interface-thread share of one holdings quote message (the poll's rows put on
// the quote grid, then the holdings revalued).

#include "SyntheticQuoteReply.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/QuoteTextCache.h"
#include "trading/Holdings.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int holdingCount = 1000;

// Holdings in reverse order of their quotes, so every row is found by code rather than by position.
QStringList holdings()
{
    QStringList rows;
    for (int i = holdingCount - 1; i >= 0; --i)
        rows.append(QStringLiteral("%1,浦发银行,%2,%2,10.00,%3")
                        .arg(600000 + i)
                        .arg(100 * (i % 50 + 1))
                        .arg(9.5 + i % 7));
    return rows;
}

struct Account
{
    Account()
    {
        morlix::SetupBookGrid(book);
        morlix::SetupQuoteGrid(quotes, book);
        morlix::SetupHoldingsGrid(stock);
        morlix::FillHoldingsGrid(stock, holdings());
        reply = morlix::bench::syntheticQuoteReply(holdingCount, codeText);
    }

    morlix::StringGrid book;
    morlix::StringGrid quotes;
    morlix::StringGrid stock;
    QByteArray codeText;
    QByteArray reply;
};

void BM_RecalcHoldings1000(benchmark::State& state)
{
    Account account;
    const auto rows = morlix::ProcessQuoteReply(account.reply, account.codeText);
    if (!rows) {
        state.SkipWithError("reply refused");
        return;
    }
    morlix::applyQuoteRows(account.quotes, *rows, 1, &account.book);
    for (auto _ : state)
        benchmark::DoNotOptimize(morlix::RecalcHoldings(account.stock, account.quotes));
}
BENCHMARK(BM_RecalcHoldings1000)->Unit(benchmark::kMicrosecond);

// What one holdings quote message costs the user-interface thread; the reply is processed on the
// poll's own thread before.
void BM_HoldingsQuoteMessage1000(benchmark::State& state)
{
    Account account;
    const auto rows = morlix::ProcessQuoteReply(account.reply, account.codeText);
    if (!rows) {
        state.SkipWithError("reply refused");
        return;
    }
    for (auto _ : state) {
        morlix::applyQuoteRows(account.quotes, *rows, 1, &account.book);
        benchmark::DoNotOptimize(morlix::RecalcHoldings(account.stock, account.quotes));
    }
}
BENCHMARK(BM_HoldingsQuoteMessage1000)->Unit(benchmark::kMicrosecond);

// For reference: the poll thread's share of the same message, with the all-day texts kept from the
// list's previous poll.
void BM_ProcessHoldingsReply1000(benchmark::State& state)
{
    Account account;
    morlix::QuoteTextCache texts;
    for (auto _ : state)
        benchmark::DoNotOptimize(morlix::ProcessQuoteReply(account.reply, account.codeText, &texts));
}
BENCHMARK(BM_ProcessHoldingsReply1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
