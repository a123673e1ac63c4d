#include "market/MarketElection.h"

#include "store/Database.h"
#include "store/DatabaseFailure.h"

#include <QSqlError>
#include <QSqlQuery>

namespace morlix::server {

namespace {

// The advisory lock whose holder runs the market.
constexpr qint64 marketLockKey = 0x4d6f726c69780002;

} // namespace

MarketElection::MarketElection(DatabaseLocation location, std::function<void(bool runs)> changed)
    : m_location(std::move(location)), m_changed(std::move(changed))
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
    // The holder asks too: a broken connection means the lock is gone, and another process may hold
    // it by now.
    setRuns(holdsLock());
}

bool MarketElection::holdsLock()
{
    if (!m_connection || !m_connection->handle().isOpen()) {
        Result<std::unique_ptr<Database>> connected = Database::connect(m_location);
        if (!connected) {
            static_cast<void>(databaseFailure(connected.error()));
            return false;
        }
        m_connection = std::move(connected).value();
    }
    // A session's lock lasts as long as the session: while the connection answers, the holder holds it.
    bool answered = false;
    bool holds = false;
    {
        QSqlQuery query(m_connection->handle());
        if (m_runs) {
            answered = query.exec(QStringLiteral("SELECT TRUE"));
        } else if (query.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?)"))) {
            query.bindValue(0, marketLockKey);
            answered = query.exec();
        }
        answered = answered && query.next();
        if (answered)
            holds = query.value(0).toBool();
        else
            static_cast<void>(databaseFailure(query.lastError().text()));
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
