/*
 * Tracks what each unanswered order still holds back from the shown funds and shares. Ids rise by
 * one with each add, so comparing them with a mark tells which orders a refresh already counts.
 */
#include "trading/PendingOrders.h"

#include <algorithm>

namespace morlix {

quint64 PendingOrders::add(bool sell, const QString& code, Taken taken)
{
    m_orders.push_back({++m_lastId, sell, code, taken});
    return m_lastId;
}

PendingOrders::Taken PendingOrders::finish(quint64 id)
{
    const auto found =
        std::find_if(m_orders.begin(), m_orders.end(), [id](const Order& order) { return order.id == id; });
    if (found == m_orders.end())
        return {};
    const Taken taken = found->taken;
    m_orders.erase(found);
    return taken;
}

double PendingOrders::fundsRefreshed(quint64 mark)
{
    double stillTaken = 0.0;
    for (Order& order : m_orders) {
        if (order.sell)
            continue;
        // With mark 5, buy 5 is zeroed and buy 6 stays. The entry itself remains, so finishing 5
        // later returns 0 funds.
        if (order.id <= mark)
            order.taken.funds = 0.0;
        stillTaken += order.taken.funds;
    }
    return stillTaken;
}

void PendingOrders::sharesRefreshed(quint64 mark)
{
    for (Order& order : m_orders) {
        if (order.sell && order.id <= mark)
            order.taken.shares = 0;
    }
}

qint64 PendingOrders::sharesTaken(const QString& code) const
{
    qint64 shares = 0;
    for (const Order& order : m_orders) {
        if (order.sell && order.code == code)
            shares += order.taken.shares;
    }
    return shares;
}

} // namespace morlix
