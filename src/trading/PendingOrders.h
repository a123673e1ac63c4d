#pragma once

#include <QString>

#include <vector>

namespace morlix {

// The buys and sells sent and not yet answered, each with what it took from the shown figures at
// once: funds for a buy, sellable shares of its stock for a sell. A refusal gives back exactly what
// that order still takes, whatever else was sent, answered or refreshed meanwhile. A refresh of the
// figures shows the service's own count, which holds every order sent before the refresh was asked;
// from then on only the orders sent after it are still taken on top.
class PendingOrders
{
public:
    struct Taken
    {
        double funds = 0.0;
        qint64 shares = 0;
    };

    // A buy or sell just sent; its id, never 0.
    quint64 add(bool sell, const QString& code, Taken taken);
    // The point a refresh asked now counts from: the last order sent.
    quint64 mark() const { return m_lastId; }
    // The order's answer arrived: it is pending no more. What it still takes from the shown figures,
    // for a refusal to give back; nothing for an id that is not pending.
    Taken finish(quint64 id);

    // A funds refresh asked at `mark` arrived: the buys sent up to then are in its figure. The funds
    // that the later buys still take.
    double fundsRefreshed(quint64 mark);
    // The same for a refresh of the sellable shares of every stock.
    void sharesRefreshed(quint64 mark);
    // The shares of `code` that the sells still pending take.
    qint64 sharesTaken(const QString& code) const;

private:
    struct Order
    {
        quint64 id;
        bool sell;
        QString code;
        Taken taken;
    };
    std::vector<Order> m_orders;
    quint64 m_lastId = 0;
};

} // namespace morlix
