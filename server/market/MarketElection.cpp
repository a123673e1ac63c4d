#include "market/MarketElection.h"

#include "store/ConnectionRecovery.h"
#include "store/Database.h"
#include "store/DatabaseFailure.h"

#include <QSqlError>
#include <QSqlQuery>

namespace morlix::server {

MarketElection::MarketElection(DatabaseLocation location, const QSqlDatabase& serving, const Clock& clock,
                               std::function<void(bool runs)> changed)
    : m_location(std::move(location)), m_serving(serving), m_clock(clock), m_changed(std::move(changed))
{
    m_timer.setInterval(retryMs);
    connect(&m_timer, &QTimer::timeout, this, &MarketElection::poll);
}

MarketElection::~MarketElection() = default;

void MarketElection::start()
{
    if (!m_location.isPostgres()) {
        setRuns(true);
        return;
    }
    poll();
    m_timer.start();
}

void MarketElection::poll()
{
    if (!m_serving.isOpen()) {
        // Closing the session frees the lock for a process that can write. Asking for the serving
        // connection here brings it back even when no request comes.
        m_connection.reset();
        static_cast<void>(ConnectionRecovery::connectionGone(m_serving));
        setRuns(false);
        return;
    }
    // The holder asks too: a broken connection means the lock is gone, and another process may hold
    // it by now.
    setRuns(holdsLock());
}

bool MarketElection::holdsLock()
{
    if (!m_connection || !m_connection->handle().isOpen()) {
        const qint64 startedMs = m_clock.tickMs();
        if (!m_pace.due(startedMs))
            return false;
        Result<std::unique_ptr<Database>> connected = Database::connect(m_location, m_clock);
        if (!connected) {
            m_pace.failed(startedMs, m_clock.tickMs());
            // Once per outage: the next poll comes every two seconds.
            if (!m_connectFailed)
                static_cast<void>(databaseFailure(m_serving, connected.error()));
            m_connectFailed = true;
            return false;
        }
        m_connectFailed = false;
        m_pace.succeeded();
        m_connection = std::move(connected).value();
    }
    // A session's lock lasts as long as the session: while the connection answers, the holder holds it.
    bool answered = false;
    bool holds = false;
    {
        QSqlQuery query(m_connection->handle());
        if (m_runs) {
            answered = query.exec(QStringLiteral("SELECT TRUE, pg_backend_pid()"));
        } else if (query.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?), pg_backend_pid()"))) {
            query.bindValue(0, lockKey);
            answered = query.exec();
        }
        answered = answered && query.next();
        if (answered) {
            holds = query.value(0).toBool();
            m_session = holds ? query.value(1).toLongLong() : 0;
        } else {
            static_cast<void>(databaseFailure(m_serving, query.lastError().text()));
        }
    }
    if (!answered)
        m_connection.reset();
    return holds;
}

void MarketElection::setRuns(bool runs)
{
    if (runs == m_runs)
        return;
    m_runs = runs;
    m_changed(runs);
}

} // namespace morlix::server
