/*
 * Lets the scripted experts trade at random, driven by a one-second timer. While matching is open,
 * each tick compares the experts' due times in m_nextTurn with the clock, and act() then tries to
 * cancel, sell or buy, going on to another kind of order when one could not be placed. Prices,
 * holdings and money are read from the market's own replies, and orders go back to it as written
 * messages. All random choices draw on m_random.
 */
#include "experts/ExpertTraders.h"

#include "market/Market.h"
#include "market/MarketState.h"
#include "protocol/AccountRecords.h"
#include "protocol/OrderMessage.h"

namespace morlix::server {

namespace {

constexpr int lookIntervalMs = 1000;

} // namespace

// An interval below 1 is raised to 1, which keeps the random ranges in tick() valid. The market
// and the clock are held by reference and must outlive this object.
ExpertTraders::ExpertTraders(QSqlDatabase db, Market& market, const Clock& clock, int intervalSeconds,
                             QObject* parent)
    : QObject(parent), m_market(market), m_clock(clock), m_community(db), m_queries(db),
      m_intervalMs(qMax(1, intervalSeconds) * 1000),
      m_random(static_cast<quint64>(clock.now().toMSecsSinceEpoch()))
{
    m_timer.setInterval(lookIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ExpertTraders::tick);
}

void ExpertTraders::start()
{
    m_timer.start();
}

void ExpertTraders::stop()
{
    m_timer.stop();
}

bool ExpertTraders::chance(int percent)
{
    return std::uniform_int_distribution<int>(1, 100)(m_random) <= percent;
}

void ExpertTraders::tick()
{
    if (!m_market.matchingOpen())
        return;
    const QDateTime now = m_clock.now();
    for (const qint64 expert : m_community.scriptedExperts()) {
        auto next = m_nextTurn.find(expert);
        if (next == m_nextTurn.end()) {
            // Spread the first turns so that the experts do not all trade in the same second.
            const int offset = std::uniform_int_distribution<int>(0, m_intervalMs)(m_random);
            m_nextTurn.insert(expert, now.addMSecs(offset));
            continue;
        }
        if (now < *next)
            continue;
        act(expert);
        // Half to one and a half times the interval: with 60 seconds, the next turn is due 30 to
        // 90 seconds later. The iterator is still valid here, as act() does not touch m_nextTurn.
        const int jitter =
            std::uniform_int_distribution<int>(m_intervalMs / 2, m_intervalMs * 3 / 2)(m_random);
        *next = now.addMSecs(jitter);
    }
}

// When every kind of order can be placed, 30% of the turns cancel, 35% sell (half of the remaining
// 70%) and 35% buy. A failed attempt falls through to the next step, and a failed purchase ends in
// a sale attempt.
void ExpertTraders::act(qint64 accountId)
{
    if (chance(30) && cancelOpenOrder(accountId))
        return;
    if (chance(50) && sellHolding(accountId))
        return;
    if (!buySomething(accountId))
        sellHolding(accountId);
}

// Tries the first order of the trading day with status 0 and no other; if the market refuses,
// false lets act() go on to a sale or a purchase.
bool ExpertTraders::cancelOpenOrder(qint64 accountId)
{
    const QList<OrderView> orders = m_queries.ordersOf(accountId, dayText(tradingDayAt(m_clock.now())));
    for (const OrderView& order : orders) {
        if (order.status != 0)
            continue;
        const OrderMessage cancel = {OrderKind::Cancel,
                                     order.code,
                                     {},
                                     {},
                                     {},
                                     QByteArray::number(static_cast<double>(order.price) / 1000.0, 'f', 2),
                                     QByteArray::number(order.quantity),
                                     QByteArray::number(order.id)};
        return m_market.placeOrder(accountId, writeOrderMessage(cancel)).ok();
    }
    return false;
}

bool ExpertTraders::sellHolding(qint64 accountId)
{
    const Result<QByteArray> reply = m_market.stocksReply(accountId);
    if (!reply)
        return false;
    const std::optional<QList<StocksRecord>> stocks = readStocksRecords(*reply);
    if (!stocks)
        return false;
    for (const StocksRecord& stock : *stocks) {
        // A missing or unreadable figure becomes 0, and the holding is passed over.
        const qint64 sellable = stock.sellable.value_or(QByteArray()).trimmed().toLongLong();
        const QByteArray& code = stock.code;
        if (sellable <= 0 || code.isEmpty())
            continue;
        char market = 0;
        for (const SecurityInfo& info : m_market.securities()) {
            if (info.code == code)
                market = info.market;
        }
        QByteArray bid;
        QByteArray ask;
        if (!market || !bestPrices(code, market, bid, ask))
            continue;
        // A holding smaller than a lot still gives one lot here, which qMin below cuts to what may
        // be sold: with lots of 100 and 50 sellable shares, the order is for 50.
        const qint64 lots =
            std::uniform_int_distribution<qint64>(1, qMax<qint64>(1, sellable / sharesPerLot))(m_random);
        const qint64 quantity = qMin(sellable, lots * sharesPerLot);
        const OrderMessage sell =
            orderMessageOf(OrderKind::Sell, code, {}, chance(60) ? bid : ask, QByteArray::number(quantity));
        return m_market.placeOrder(accountId, writeOrderMessage(sell)).ok();
    }
    return false;
}

bool ExpertTraders::buySomething(qint64 accountId)
{
    const Result<QByteArray> reply = m_market.moneyReply(accountId);
    if (!reply)
        return false;
    const std::optional<MoneyRecord> money = readMoneyRecord(*reply);
    if (!money)
        return false;
    const double available = money->available.toDouble();
    QList<SecurityInfo> shares;
    for (const SecurityInfo& info : m_market.securities()) {
        if (info.kind == 'A')
            shares.append(info);
    }
    if (shares.isEmpty())
        return false;
    const SecurityInfo& pick =
        shares[std::uniform_int_distribution<qsizetype>(0, shares.size() - 1)(m_random)];
    QByteArray bid;
    QByteArray ask;
    if (!bestPrices(pick.code, pick.market, bid, ask))
        return false;
    const QByteArray price = chance(60) ? ask : bid;
    // Adds one percent to the cost of a lot; a purchase may use a fifth of the available money.
    // With lots of 100, 100000 available and a price of 10.00, a lot counts as 1010, 19 are
    // affordable, and the draw is from 1 to 10 lots.
    const double perLot = price.toDouble() * sharesPerLot * 1.01;
    const qint64 affordable = perLot > 0 ? static_cast<qint64>(available * 0.2 / perLot) : 0;
    if (affordable < 1)
        return false;
    const qint64 lots = std::uniform_int_distribution<qint64>(1, qMin<qint64>(affordable, 10))(m_random);
    const OrderMessage buy =
        orderMessageOf(OrderKind::Buy, pick.code, {}, price, QByteArray::number(lots * sharesPerLot));
    return m_market.placeOrder(accountId, writeOrderMessage(buy)).ok();
}

bool ExpertTraders::bestPrices(const QByteArray& code, char market, QByteArray& bid, QByteArray& ask)
{
    const QByteArray quoteCode = QByteArray(1, market) + code;
    const QByteArray record = m_market.quoteReply({quoteCode}, "bj1,sj1");
    const QList<QByteArray> fields = record.split(',');
    // The two requested fields follow two others in the record. value() gives an empty array for a
    // missing field, which converts to 0 and so fails the test below.
    bid = fields.value(2).trimmed();
    ask = fields.value(3).trimmed();
    return bid.toDouble() > 0 && ask.toDouble() > 0;
}

} // namespace morlix::server
