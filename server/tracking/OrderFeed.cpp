#include "tracking/OrderFeed.h"

#include "store/Database.h"
#include "store/DatabaseFailure.h"

#include <QSqlDriver>

namespace morlix::server {

namespace {

const QString channel = QStringLiteral("morlix_orders");

} // namespace

OrderFeed::OrderFeed(QSqlDatabase db, Deliver deliver) : m_sql(std::move(db)), m_deliver(std::move(deliver))
{
}

OrderFeed::~OrderFeed() = default;

Result<std::unique_ptr<OrderFeed>> OrderFeed::open(QSqlDatabase db, const DatabaseLocation& location,
                                                   Deliver deliver)
{
    std::unique_ptr<OrderFeed> feed(new OrderFeed(std::move(db), std::move(deliver)));
    if (!location.isPostgres())
        return feed;
    Result<std::unique_ptr<Database>> listener = Database::connect(location);
    if (!listener)
        return Result<std::unique_ptr<OrderFeed>>::failure(listener.error());
    feed->m_listener = std::move(listener).value();
    QSqlDriver* driver = feed->m_listener->handle().driver();
    if (!driver->subscribeToNotification(channel))
        return Result<std::unique_ptr<OrderFeed>>::failure(
            QStringLiteral("Cannot listen for orders of the other processes"));
    OrderFeed* self = feed.get();
    connect(driver, &QSqlDriver::notification, self,
            [self](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                self->heard(name, payload);
            });
    return feed;
}

void OrderFeed::publish(qint64 orderId)
{
    if (!m_listener) {
        QMetaObject::invokeMethod(
            this, [this, orderId] { m_deliver(orderId); }, Qt::QueuedConnection);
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
    if (name == channel && numeric)
        m_deliver(orderId);
}

} // namespace morlix::server
