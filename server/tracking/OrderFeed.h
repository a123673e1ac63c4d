#pragma once

#include "common/Result.h"
#include "store/DatabaseLocation.h"
#include "store/PreparedQueries.h"

#include <QObject>
#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace morlix::server {

class Database;

// Carries each changed order to the tracking server of every process that shares the store, so that a
// follower hears of an expert's order whichever process took it or the market filled it in. On
// PostgreSQL an order's number goes out with NOTIFY and a connection of its own LISTENs, in this
// process too; on SQLite it goes straight to this process's tracking server, after the current event.
class OrderFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderFeed)

public:
    using Deliver = std::function<void(qint64 orderId)>;

    ~OrderFeed() override;
    static Result<std::unique_ptr<OrderFeed>> open(QSqlDatabase db, const DatabaseLocation& location,
                                                   Deliver deliver);

    // Called once the order's change is committed.
    void publish(qint64 orderId);

private:
    OrderFeed(QSqlDatabase db, Deliver deliver);
    void heard(const QString& name, const QVariant& payload);

    PreparedQueries m_sql;
    Deliver m_deliver;
    std::unique_ptr<Database> m_listener;
};

} // namespace morlix::server
