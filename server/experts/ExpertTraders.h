#pragma once

#include "common/Clock.h"
#include "store/CommunityQueries.h"
#include "store/CommunityStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <random>

namespace morlix::server {

class Market;

// Trades for the scripted experts through the market's own order entry, so that their followers see a
// steady stream of orders: each expert acts about once per interval, buying, selling what it may
// sell, or cancelling an open order. Outside the market's hours the market refuses and nothing happens.
class ExpertTraders final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpertTraders)

public:
    ExpertTraders(QSqlDatabase db, Market& market, const Clock& clock, int intervalSeconds,
                  QObject* parent = nullptr);

    // Looks at the experts once a second, until stopped.
    void start();
    void stop();
    // One look: every expert whose turn has come places, or cancels, one order.
    void tick();

private:
    void act(qint64 accountId);
    bool cancelOpenOrder(qint64 accountId);
    bool sellHolding(qint64 accountId);
    bool buySomething(qint64 accountId);
    // The best bid and ask of a two-decimal share, or false when it has none.
    bool bestPrices(const QByteArray& code, char market, QByteArray& bid, QByteArray& ask);
    bool chance(int percent);

    Market& m_market;
    const Clock& m_clock;
    CommunityStore m_community;
    CommunityQueries m_queries;
    int m_intervalMs;
    QHash<qint64, QDateTime> m_nextTurn;
    std::mt19937_64 m_random;
    QTimer m_timer;
};

} // namespace morlix::server
