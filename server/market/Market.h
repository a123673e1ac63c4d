#pragma once

#include "common/Clock.h"
#include "common/Result.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace morlix::server {

struct HoldingRow;
struct OrderRow;
struct SecurityQuote;

// One listed security as the code list and the order rules see it. Texts are GBK bytes.
struct SecurityInfo
{
    QByteArray code;   // six digits
    QByteArray name;   // GBK, as listed ("浦发银行", "ST...", "N...")
    QByteArray pinyin; // initials of the name, upper case ("PFYH")
    char market = 0;   // market digit of the quote code: '1' Shanghai, '0' Shenzhen
    char kind = 0;     // kind letter of the client's code rules ('A', 'B', 'C', 'E', 'F', 'I', 'Z')
};

struct MarketOptions
{
    // Keep the market open around the clock (demos); by default it follows the exchange day.
    bool alwaysOpen = false;
    // Seed of the price walk; 0 takes one from the clock. Tests fix it to replay the same prices.
    quint64 seed = 0;
};

// The simulated market and every account's money, holdings, orders and deals, kept in the shared
// database (its tables are steps of the Database schema), which other server processes may share on
// PostgreSQL. All texts in and out are GBK bytes; replies
// are the payloads that follow "0:", and a failed Result carries the readable text that follows "1:". Every
// order and its deals are written in one transaction, so a restart loses none of them. Use it from the thread
// that owns the database connection.
class Market
{
public:
    Market(QSqlDatabase db, const Clock& clock, MarketOptions options);
    ~Market();
    Market(const Market&) = delete;
    Market& operator=(const Market&) = delete;

    // Lists the securities and opens the book on first start; on later starts loads the day's quotes.
    [[nodiscard]] Status seedIfEmpty();
    // Gives a new account its capital; an account that already exists keeps what it has.
    [[nodiscard]] Status openAccount(qint64 accountId, double initialCapital);

    // Books the round lots of `code` that `budget` buys at the previous close as bought on the trading
    // day before, so all of them can be sold today; the funds pay the cost and the buy fee as for a
    // filled buy. Refused when not one lot fits the budget or the account cannot pay.
    [[nodiscard]] Status addPriorDayHolding(qint64 accountId, const QByteArray& code, double budget);

    // The listed securities, once seedIfEmpty() has run.
    QList<SecurityInfo> securities() const;

    // "money.dll": "available,total".
    Result<QByteArray> moneyReply(qint64 accountId);
    // "stocks.dll": "code,name,sellable,cost" records joined by "|".
    Result<QByteArray> stocksReply(qint64 accountId);
    // Second segment of "userinfo.dll": the 13 fund figures, comma-separated.
    Result<QByteArray> fundFigures(qint64 accountId);
    // Third segment of "userinfo.dll": holdings rows of 13 items joined by ";".
    Result<QByteArray> holdingsRows(qint64 accountId);
    // "wt.dll": the order message (seven comma fields, eight for a cancel). Returns the text shown
    // to the user on success.
    Result<QByteArray> placeOrder(qint64 accountId, const QByteArray& message);
    // "entrust.dll" with type "0" or "1".
    Result<QByteArray> entrustReply(qint64 accountId, const QByteArray& type);
    // "deal.dll".
    Result<QByteArray> dealReply(qint64 accountId);
    // "BinStock.dll": one record per requested code in request order.
    QByteArray quoteReply(const QList<QByteArrayView>& codes, const QByteArray& fields);

    // "chart.dll" of a quote code (seven characters) or a six-digit code; an empty reply for an unknown
    // code. Minute bars of the trading day, or the last `count` daily bars: the synthetic history before
    // the data folder's first day, the days the market has run, and today's while the security trades.
    Result<QByteArray> minuteChartReply(QByteArrayView stock);
    Result<QByteArray> dayChartReply(QByteArrayView stock, int count);

    // Moves prices and matches resting orders while the market is open; the server calls it on a
    // timer. Every operation first settles the day when the clock has passed 16:30 of the trading
    // day (or a later date): resting orders expire, shares bought become sellable, figures roll.
    void step();
    // Admin and tests: move to the next trading day at once (T+1 release, daily figures).
    [[nodiscard]] Status advanceDay();

    // True while orders can deal: exchange hours of a trading day, or always with alwaysOpen.
    bool matchingOpen() const;
    // The market trades around the clock (--always-open).
    bool alwaysOpen() const { return m_options.alwaysOpen; }

    // On a store shared with other processes, a step writes only while the PostgreSQL session
    // `backendPid` holds the market's lock (MarketElection), checked inside the step's transaction once
    // the day's row is locked; 0, the default, checks nothing (SQLite, and a market stepped alone).
    void setLockHolder(qint64 backendPid) { m_lockHolder = backendPid; }

    // Called with an order's contract number once a change to it is committed: placed (and perhaps
    // filled at once), filled while resting, or cancelled. Cancel requests themselves are not reported.
    using OrderListener = std::function<void(qint64 orderId)>;
    void setOrderListener(OrderListener listener) { m_orderListener = std::move(listener); }

    // Called once for every new order taken (placed, and perhaps filled at once), every order filled,
    // and every new order refused, whatever the reason; cancels are neither. For the operator's metrics.
    enum class OrderOutcome { Placed, Filled, Refused };
    using OutcomeListener = std::function<void(OrderOutcome outcome)>;
    void setOutcomeListener(OutcomeListener listener) { m_outcomeListener = std::move(listener); }

private:
    struct State;

    [[nodiscard]] Status ensureLoaded();
    struct AccountView;
    // The account and its holdings as every account reply starts from them.
    Result<AccountView> accountView(qint64 accountId);
    [[nodiscard]] Status load();
    std::optional<qint64> readDataVersion();
    // Sharing one PostgreSQL store with other server processes (MarketSharing.cpp).
    bool sharedStore() const;
    // The resting orders as the database has them, oldest first; locked on PostgreSQL until the
    // transaction ends.
    Result<QList<OrderRow>> readRestingRows();
    // readRestingRows into the market's resting orders by code.
    [[nodiscard]] Status readResting();
    // The stored trading day, its row locked on PostgreSQL until the transaction ends.
    Result<QDate> lockMarketDay();
    // Whether the session of setLockHolder() still holds the market's lock.
    [[nodiscard]] Status checkLockHolder();
    // Reads the stored quote of `code`, or of every security when it is empty, into the board.
    [[nodiscard]] Status refreshQuotes(const QByteArray& code);
    void refreshBoardIfOld();
    [[nodiscard]] Status syncWithOtherWriters();
    [[nodiscard]] Status persistQuote(const SecurityQuote& quote);
    [[nodiscard]] Status persistQuotes();
    // One price walk with the matching of resting orders, written in one transaction.
    [[nodiscard]] Status writeStep(QList<OrderRow>& filled);
    [[nodiscard]] Status matchResting(QList<OrderRow>& filled);
    // Carries out an order at the deal price. A resting order has already held back its funds or
    // shares; an order that deals as it arrives has not.
    [[nodiscard]] Status fill(const OrderRow& order, qint64 dealPrice, std::optional<HoldingRow> held,
                              bool resting);
    // Settles the day and moves to `newDay`; on any failure memory is read back from the database.
    [[nodiscard]] Status rollDay(const QDate& newDay);
    // The database side of rollDay in one transaction; the board rolls in memory on the way.
    // `expired` gets the orders that expired with the day.
    // `rolledElsewhere` is set when another process has settled the day first.
    [[nodiscard]] Status writeRolledDay(const QDate& newDay, QList<qint64>& expired, bool& rolledElsewhere);
    [[nodiscard]] Status expireRestingOrders(QList<qint64>& expired);
    // The closing bars of the day that ends, written in the transaction that rolls it.
    [[nodiscard]] Status writeDayBars(const QDate& day);
    // Writes the sampled bars of the minutes before `beforeMinute` that are not stored yet.
    [[nodiscard]] Status storeMinuteBars(int beforeMinute);
    // Lets the minute lines go on from the stored ones, after a start or a takeover.
    [[nodiscard]] Status resumeMinuteLines();
    // Reads the folder's first trading day; until one is recorded, the current trading day is the first.
    [[nodiscard]] Status loadFirstDay();
    // Records the folder's first trading day unless it has one: at the first start, and for a folder
    // from before the charts when its first day rolls.
    [[nodiscard]] Status recordFirstDay(const QDate& day);
    [[nodiscard]] Status rollAccounts(const QDate& oldDay, const QDate& newDay);
    // placeOrder without the outcome's report; `cancel` tells whether the message asked for a cancel.
    Result<QByteArray> enterOrder(qint64 accountId, const QByteArray& message, bool& cancel);
    void reportOutcome(OrderOutcome outcome) const
    {
        if (m_outcomeListener)
            m_outcomeListener(outcome);
    }
    Result<QByteArray> cancelOrder(qint64 accountId, const QByteArray& contractText);
    // Where an order would deal against the book now; 0 while matching is closed or out of reach.
    qint64 dealPriceNow(const SecurityQuote& quote, char kind, qint64 price) const;

    QSqlDatabase m_db;
    const Clock& m_clock;
    MarketOptions m_options;
    std::unique_ptr<State> m_state;
    OrderListener m_orderListener;
    OutcomeListener m_outcomeListener;
    qint64 m_lockHolder = 0;
};

} // namespace morlix::server
