/*
 * Passes the numbers of changed orders to a delivery callback, either directly through the event
 * loop or by way of PostgreSQL notifications. With PostgreSQL, publish() sends a notice, heard()
 * receives it on a separate connection, and deliver() calls the callback and keeps the number if
 * it reports failure. A timer runs check(), which restores a lost listener, catches up on the
 * orders of the gap and then retries the kept numbers. m_lastHeardId marks where a catch-up
 * starts.
 */
#include "push/OrderFeed.h"

#include "store/Database.h"
#include "store/DatabaseFailure.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace morlix::server {

namespace {

const QString channel = QStringLiteral("morlix_orders");

} // namespace

OrderFeed::OrderFeed(QSqlDatabase db, DatabaseLocation location, const Clock& clock, TradeDay tradeDay,
                     Deliver deliver)
    : m_sql(std::move(db)), m_location(std::move(location)), m_clock(clock), m_tradeDay(std::move(tradeDay)),
      m_deliver(std::move(deliver))
{
    m_check.setInterval(checkMs);
    connect(&m_check, &QTimer::timeout, this, &OrderFeed::check);
}

OrderFeed::~OrderFeed() = default;

Result<std::unique_ptr<OrderFeed>> OrderFeed::open(QSqlDatabase db, const DatabaseLocation& location,
                                                   const Clock& clock, TradeDay tradeDay, Deliver deliver)
{
    using Opened = Result<std::unique_ptr<OrderFeed>>;
    std::unique_ptr<OrderFeed> feed(
        new OrderFeed(std::move(db), location, clock, std::move(tradeDay), std::move(deliver)));
    // Without PostgreSQL there is no listener to watch, so the timer stays stopped and check()
    // does not run.
    if (!location.isPostgres())
        return feed;
    // Sets the starting mark for a later catch-up. An empty table gives 0, below the first order's
    // number.
    const Result<SqlRows*> last =
        feed->m_sql.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM mk_order"), {});
    if (!last || !(*last)->next())
        return Opened::failure(QStringLiteral("Cannot read the last order number"));
    feed->m_lastHeardId = (*last)->value(0).toLongLong();
    (*last)->finish();
    if (Status listens = feed->listen(); !listens)
        return Opened::failure(listens.error());
    feed->m_check.start();
    return feed;
}

Status OrderFeed::listen()
{
    // The old connection goes first, so if any later step fails m_listener stays null and the next
    // check() sees that nothing is listening.
    m_listener.reset();
    Result<std::unique_ptr<Database>> listener = Database::connect(m_location, m_clock);
    if (!listener)
        return Status::failure(listener.error());
    QSqlDriver* driver = (*listener)->handle().driver();
    if (!driver->subscribeToNotification(channel))
        return Status::failure(QStringLiteral("Cannot listen for orders of the other processes: %1")
                                   .arg(driver->lastError().text()));
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                heard(name, payload);
            });
    // Kept only once the subscription has succeeded. Moving the unique_ptr leaves the Database
    // object in place, so the driver connected above remains the same one.
    m_listener = std::move(listener).value();
    return Status::success();
}

bool OrderFeed::listening()
{
    if (!m_listener || !m_listener->handle().isOpen())
        return false;
    // A link that died without a word is found only by using it.
    QSqlQuery probe(m_listener->handle());
    return probe.exec(QStringLiteral("SELECT 1"));
}

void OrderFeed::check()
{
    if (!listening()) {
        if (!m_outage)
            qWarning().noquote() << QStringLiteral("Lost the connection that hears the orders of the other "
                                                   "processes (database %1); listening again")
                                        .arg(m_location.displayText());
        m_outage = true;
        const qint64 startedMs = m_clock.tickMs();
        // An attempt that is not due ends the check here, and so does a failed one below. Catch-up
        // and kept orders wait until a listener works again.
        if (!m_pace.due(startedMs))
            return;
        if (Status listens = listen(); !listens) {
            m_pace.failed(startedMs, m_clock.tickMs());
            if (!m_failureLogged)
                qWarning().noquote() << QStringLiteral("Cannot listen for the orders of the other processes: "
                                                       "%1; trying again every %2 seconds or more")
                                            .arg(listens.error())
                                            .arg(checkMs / 1000);
            m_failureLogged = true;
            return;
        }
        qWarning().noquote() << QStringLiteral("Listening again for the orders of the other processes");
        m_pace.succeeded();
        m_outage = false;
        m_failureLogged = false;
        // The flag outlives this check: if catchUp() fails, the listener is already back, and only
        // the flag makes the next check try the query again.
        m_catchUpDue = true;
    }
    if (m_catchUpDue && catchUp())
        m_catchUpDue = false;
    // The list is emptied before the loop because deliver() appends to it. With 7 and 9 owed and 7
    // failing again, m_undelivered ends up holding only 7, and the loop runs over its own copy.
    const QList<qint64> owed = std::exchange(m_undelivered, {});
    for (const qint64 orderId : owed)
        deliver(orderId);
}

Status OrderFeed::catchUp()
{
    // Only experts' orders are pushed; the gap of a large contest holds many more of everyone else's.
    const Result<SqlRows*> gap =
        m_sql.run(QStringLiteral(
                      "SELECT o.id FROM mk_order o JOIN accounts a ON a.id = o.account_id WHERE o.id > ? AND "
                      "o.trade_day = ? AND a.expert <> 0 ORDER BY o.id"),
                  {m_lastHeardId, m_tradeDay()});
    if (!gap)
        return loggedDatabaseFailure();
    // The numbers are copied out and the query finished before the first delivery, so no result is
    // left open while the callback runs.
    QList<qint64> placed;
    while ((*gap)->next())
        placed.append((*gap)->value(0).toLongLong());
    (*gap)->finish();
    for (const qint64 orderId : placed) {
        // The mark moves on even when the delivery fails, because deliver() then keeps the number
        // itself, up to its limit.
        m_lastHeardId = std::max(m_lastHeardId, orderId);
        deliver(orderId);
    }
    return Status::success();
}

void OrderFeed::publish(qint64 orderId)
{
    // The queued call runs after the current event, and Qt discards it if the feed is destroyed
    // first.
    if (!m_location.isPostgres()) {
        QMetaObject::invokeMethod(
            this, [this, orderId] { static_cast<void>(m_deliver(orderId)); }, Qt::QueuedConnection);
        return;
    }
    // A lost notice costs a follower one push, not the order: it is logged and the order stands.
    static_cast<void>(
        m_sql.exec(QStringLiteral("SELECT pg_notify(?, ?)"), {channel, QString::number(orderId)}));
}

void OrderFeed::heard(const QString& name, const QVariant& payload)
{
    bool numeric = false;
    const qint64 orderId = payload.toString().toLongLong(&numeric);
    if (name != channel || !numeric)
        return;
    // A notice may concern an older order, such as one filled late, and must not move the mark
    // back: with 120 heard, a notice for 95 leaves it at 120.
    m_lastHeardId = std::max(m_lastHeardId, orderId);
    deliver(orderId);
}

void OrderFeed::deliver(qint64 orderId)
{
    // The callback comes first in the condition, so a full list stops only the keeping and not the
    // attempt. A number already kept is not added twice.
    if (!m_deliver(orderId) && m_undelivered.size() < maxUndelivered && !m_undelivered.contains(orderId))
        m_undelivered.append(orderId);
}

} // namespace morlix::server
