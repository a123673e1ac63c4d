/*
 * Answers four requests about one account: its money, its stocks to sell, its performance figures
 * and its holdings. All four start in accountView, which loads the market, refreshes the board and
 * reads the account row together with its holdings. The replies then value those rows with prices
 * from the in-memory board, so the rows come from the database and the prices from memory. A
 * failure in accountView is passed on as it stands, and no partial reply is built.
 */
#include "MarketState.h"

#include "common/GbkCodec.h"
#include "protocol/AccountRecords.h"

#include <algorithm>
#include <optional>

namespace morlix::server {

// The holdings belong to the account row beside them: on a shared store both were read in one
// snapshot, so money spent on a stock and the stock itself show up together.
struct Market::AccountView
{
    AccountRow account;
    QList<HoldingRow> holdings;
};

Result<Market::AccountView> Market::accountView(qint64 accountId)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<AccountView>::failure(loaded.error());
    refreshBoardIfOld();
    // Other processes may write between the two reads: on PostgreSQL both read one snapshot.
    std::optional<SqlTransaction> snapshot;
    // The optional stays empty when this process has the store to itself, and the two reads then
    // run without a transaction.
    if (sharedStore()) {
        snapshot.emplace(m_db);
        if (Status begun = snapshot->begun(); !begun)
            return Result<AccountView>::failure(begun.error());
        // PostgreSQL takes a change of isolation level only before the first query of a
        // transaction, so this must stay between begin and readAccount.
        if (!m_state->sql.execUnprepared(
                QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")))
            return Result<AccountView>::failure(loggedDatabaseFailure().error());
    }
    QString error;
    std::optional<AccountRow> account = readAccount(m_state->sql, accountId, error);
    // The text that readAccount left in error goes to the caller unchanged; the holdings read
    // below reports a logged database failure instead.
    if (!account)
        return Result<AccountView>::failure(error);
    std::optional<QList<HoldingRow>> holdings = readHoldings(m_state->sql, accountId);
    if (!holdings)
        return Result<AccountView>::failure(loggedDatabaseFailure().error());
    if (snapshot) {
        if (Status ended = snapshot->commit(); !ended)
            return Result<AccountView>::failure(ended.error());
    }
    return AccountView{std::move(*account), std::move(*holdings)};
}

Result<QByteArray> Market::moneyReply(qint64 accountId)
{
    const Result<AccountView> view = accountView(accountId);
    if (!view)
        return Result<QByteArray>::failure(view.error());
    const AccountRow* account = &view->account;
    const QList<HoldingRow>* holdings = &view->holdings;
    // Money held back for resting buys still belongs to the account: 1000 available, 500 frozen
    // and stocks worth 2000 give a total of 3500, while the first field stays 1000.
    const double total = account->available + account->frozen + marketValue(m_state->board, *holdings);
    return writeMoneyRecord({amountText(account->available), amountText(total)});
}

Result<QByteArray> Market::stocksReply(qint64 accountId)
{
    const Result<AccountView> view = accountView(accountId);
    if (!view)
        return Result<QByteArray>::failure(view.error());
    const QList<HoldingRow>* holdings = &view->holdings;
    QList<StocksRecord> records;
    records.reserve(holdings->size());
    for (const HoldingRow& h : *holdings) {
        // A holding whose code is not on the board keeps its record here, with an empty name and
        // two decimals. The record needs no price, unlike those of holdingsRows.
        const SecurityQuote* quote = m_state->board.find(h.code);
        const int decimals = quote ? quote->decimals() : 2;
        records.append({h.code, quote ? quote->info.name : QByteArray(), QByteArray::number(h.sellable),
                        QByteArray::number(h.buyCost, 'f', decimals)});
    }
    return writeStocksRecords(records);
}

Result<QByteArray> Market::fundFigures(qint64 accountId)
{
    const Result<AccountView> view = accountView(accountId);
    if (!view)
        return Result<QByteArray>::failure(view.error());
    const AccountRow* account = &view->account;
    const QList<HoldingRow>* holdings = &view->holdings;
    // Ranking needs the assets of the other accounts too. This read runs after accountView has
    // ended its snapshot, so it stands apart from the account's own rows.
    const std::optional<QHash<qint64, double>> assets = allAssets(m_state->sql, m_state->board);
    if (!assets)
        return Result<QByteArray>::failure(loggedDatabaseFailure().error());
    const double stockValue = marketValue(m_state->board, *holdings);
    const double total = account->available + account->frozen + stockValue;
    // Measured against the starting money: 110000 now from an initial 100000 is a gain of 10, and
    // over 20 days the daily average below is 0.5. A day count of 0 is divided as 1.
    const double gain = percentOf(total - account->initial, account->initial);
    // A smaller rank is better, so the change is the previous rank minus this one: from 8 to 5
    // gives 3. Without a previous rank above 0 the change is given as 0.
    const int rank = rankOf(*assets, accountId);
    // The values are matched to the fields of FundFigures by position, so a reordering on either
    // side must be made on both.
    const FundFigures figures = {
        amountText(account->available),
        amountText(total),
        amountText(gain / std::max(1, account->days)),
        amountText(account->dayGain),
        amountText(account->weekGain),
        amountText(account->monthGain),
        amountText(gain),
        amountText(percentOf(account->wins, account->sells)),
        amountText(percentOf(account->tradedAmount, account->initial)),
        QByteArray::number(rank),
        QByteArray::number(account->prevRank > 0 ? account->prevRank - rank : 0),
        amountText(percentOf(stockValue, total)) + '%',
        ratingName(account->level),
    };
    return writeFundFigures(figures);
}

Result<QByteArray> Market::holdingsRows(qint64 accountId)
{
    const Result<AccountView> view = accountView(accountId);
    if (!view)
        return Result<QByteArray>::failure(view.error());
    const QList<HoldingRow>* holdings = &view->holdings;
    QList<HoldingRecord> records;
    for (const HoldingRow& h : *holdings) {
        const SecurityQuote* quote = m_state->board.find(h.code);
        // Nearly all the fields below need a price, so a holding without a quote is left out of
        // the reply.
        if (!quote)
            continue;
        const int decimals = quote->decimals();
        // Board prices are whole thousandths: 12340 is 12.34. The costs in a holding are already
        // in full units, so the prices are converted before the two are compared.
        const double price = static_cast<double>(quote->reference()) / 1000.0;
        const double prevClose = static_cast<double>(quote->prevClose) / 1000.0;
        // The break-even price near the end of the record adds both fees to the cost: a cost of
        // 10.00 with rates of 0.002 together gives 10.02.
        const double rate = buyFeeRate(quote->info.kind) + sellFeeRate(quote->info.kind);
        // Filled by position like the fund figures. The day's change is given as 0 while the stock
        // has not traded, whereas profit and value use the reference price in either case.
        records.append({
            h.code,
            quote->info.name,
            QByteArray::number(h.quantity),
            QByteArray::number(h.sellable),
            QByteArray::number(h.buyCost, 'f', decimals),
            QByteArray::number(h.plCost, 'f', decimals),
            priceText(quote->reference(), decimals),
            amountText(quote->traded ? percentOf(price - prevClose, prevClose) : 0.0),
            amountText(percentOf(price - h.plCost, h.plCost)),
            amountText((price - h.plCost) * static_cast<double>(h.quantity)),
            amountText(price * static_cast<double>(h.quantity)),
            QByteArray::number(h.plCost * (1 + rate), 'f', decimals),
            quote->suspended ? toGbk(u"停牌") : toGbk(u"正常"),
        });
    }
    return writeHoldingRows(records);
}

} // namespace morlix::server
