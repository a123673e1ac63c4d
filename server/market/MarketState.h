#pragma once

// Shared by the parts of the market: its in-memory state, the rows it reads, and small helpers.

#include "ChartBars.h"
#include "Market.h"
#include "QuoteBoard.h"
#include "SecurityRules.h"
#include "protocol/DefineUnit.h"
#include "store/DatabaseFailure.h"
#include "store/PreparedQueries.h"
#include "store/SqlTransaction.h"

#include <QDate>
#include <QHash>

#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace morlix::server {

enum OrderStatus { Reported = 0, Filled = 1, Cancelled = 2 };

struct OrderRow
{
    qint64 id = 0;
    qint64 accountId = 0;
    QByteArray code;
    char kind = 'r';
    Mils price = 0;
    qint64 quantity = 0;
    double frozen = 0.0; // funds a resting buy holds back
    QByteArray orderTime;
};

struct HoldingRow
{
    QByteArray code;
    qint64 quantity = 0;
    qint64 sellable = 0;
    double buyCost = 0.0;
    double plCost = 0.0;
};

// A buy of `quantity` shares at `price` added to what is already held: the deal amount, its fee,
// and the per-share costs of the holding afterwards.
struct BuyBooking
{
    double amount = 0.0;
    double fee = 0.0;
    double cost = 0.0; // amount and fee: what leaves the funds
    qint64 quantity = 0;
    double buyCost = 0.0;
    double plCost = 0.0;
};

inline BuyBooking bookBuy(const HoldingRow& held, qint64 quantity, Mils price, char securityKind)
{
    BuyBooking b;
    b.amount = static_cast<double>(quantity) * static_cast<double>(price) / 1000.0;
    b.fee = roundCents(b.amount * buyFeeRate(securityKind));
    b.cost = b.amount + b.fee;
    b.quantity = held.quantity + quantity;
    b.buyCost =
        (static_cast<double>(held.quantity) * held.buyCost + b.cost) / static_cast<double>(b.quantity);
    b.plCost = (static_cast<double>(held.quantity) * held.plCost + b.cost) / static_cast<double>(b.quantity);
    return b;
}

struct AccountRow
{
    double initial = 0.0;
    double available = 0.0;
    double frozen = 0.0;
    int days = 1;
    double dayGain = 0.0;
    double weekGain = 0.0;
    double monthGain = 0.0;
    int prevRank = 0;
    int level = 1;
    int sells = 0;
    int wins = 0;
    double tradedAmount = 0.0;
};

struct Market::State
{
    explicit State(QSqlDatabase db) : sql(std::move(db)) {}

    PreparedQueries sql;
    QuoteBoard board;
    std::vector<quint64> persistedVersions; // version of each quote last written, by board position
    std::mt19937_64 random;
    QDate tradeDay;
    bool loaded = false;
    qint64 dataVersion = -1;  // SQLite's count of other connections' commits when last read
    qint64 boardReadAtMs = 0; // clock tick of the last full read of the stored board
    // Orders waiting for their price, by code, in the order they came; the same as the rows of
    // status "reported" in the database once a transaction has committed.
    QHash<QByteArray, QList<OrderRow>> resting;
    // The trading day's minute bars; they begin again with each day.
    MinuteLines minuteLines;
    // Clock tick of the last step this process ran; far in the past before the first.
    qint64 lastStepMs = std::numeric_limits<qint64>::min() / 2;
    // The first trading day of this data folder: the synthetic history of the daily bars ends the day before.
    QDate firstDay;

    void forgetResting(const OrderRow& order)
    {
        auto it = resting.find(order.code);
        if (it == resting.end())
            return;
        it->removeIf([&](const OrderRow& r) { return r.id == order.id; });
        if (it->isEmpty())
            resting.erase(it);
    }
};

QByteArray statusName(int status);
QByteArray ratingName(int level);
QDate nextTradingDay(QDate day);
// The trading day that orders placed now belong to: today until the day is settled at 16:30, then
// the next trading day.
QDate tradingDayAt(const QDateTime& now);
QString dayText(const QDate& day);
QByteArray timeText(const QDateTime& when);
double percentOf(double part, double base);

// The account's row; the error text tells a missing account from a database failure.
std::optional<AccountRow> readAccount(PreparedQueries& sql, qint64 accountId, QString& error);
std::optional<QList<HoldingRow>> readHoldings(PreparedQueries& sql, qint64 accountId);
// Holdings valued at the reference prices of the board.
double marketValue(const QuoteBoard& board, const QList<HoldingRow>& holdings);
// Total assets of every account, for ranks.
std::optional<QHash<qint64, double>> allAssets(PreparedQueries& sql, const QuoteBoard& board);
int rankOf(const QHash<qint64, double>& assets, qint64 accountId);

} // namespace morlix::server
