#pragma once

#include "common/Clock.h"
#include "common/Result.h"
#include "store/DatabaseLocation.h"
#include "store/PreparedQueries.h"
#include "store/ReconnectPace.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <functional>
#include <memory>

namespace morlix::server {

class Database;

// Carries each changed order to the tracking server of every process that shares the store, so that a
// follower hears of an expert's order whichever process took it or the market filled it in. On
// PostgreSQL an order's number goes out with NOTIFY and a connection of its own LISTENs, in this
// process too; on SQLite it goes straight to this process's tracking server, after the current event.
//
// On PostgreSQL the listening connection is checked every checkMs. When it broke, a new one listens, and
// the experts' orders of the trading day placed since the last one heard of (by any process) are
// delivered then, so that a follower misses no new order of the gap (one placed between the new LISTEN
// and that look-up is delivered twice); a fill or cancel of an older order within the gap is not
// replayed. An order that the tracking server could not read (the serving
// connection broke) is offered to it again at the next check.
class OrderFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderFeed)

public:
    // False when the order could not be read now; it is delivered again later.
    using Deliver = std::function<bool(qint64 orderId)>;
    // The trading day that orders placed now belong to, as stored ("yyyy-MM-dd").
    using TradeDay = std::function<QString()>;

    ~OrderFeed() override;
    // `clock` paces the attempts to listen again; it must outlive the feed.
    static Result<std::unique_ptr<OrderFeed>> open(QSqlDatabase db, const DatabaseLocation& location,
                                                   const Clock& clock, TradeDay tradeDay, Deliver deliver);

    // Called once the order's change is committed.
    void publish(qint64 orderId);

    static constexpr int checkMs = 2000;
    // Orders kept for a second delivery at most; beyond them a broken connection costs pushes.
    static constexpr qsizetype maxUndelivered = 10'000;

private:
    OrderFeed(QSqlDatabase db, DatabaseLocation location, const Clock& clock, TradeDay tradeDay,
              Deliver deliver);
    [[nodiscard]] Status listen();
    bool listening();
    void check();
    [[nodiscard]] Status catchUp();
    void heard(const QString& name, const QVariant& payload);
    void deliver(qint64 orderId);

    PreparedQueries m_sql;
    DatabaseLocation m_location;
    const Clock& m_clock;
    TradeDay m_tradeDay;
    Deliver m_deliver;
    std::unique_ptr<Database> m_listener;
    QTimer m_check;
    qint64 m_lastHeardId = 0;
    bool m_catchUpDue = false;
    bool m_outage = false;
    bool m_failureLogged = false;
    // Half the check's interval, so that an attempt refused at once is made again at the next check.
    ReconnectPace m_pace{checkMs / 2};
    QList<qint64> m_undelivered;
};

} // namespace morlix::server
