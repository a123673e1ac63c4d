#pragma once

#include "common/Clock.h"
#include "store/DatabaseLocation.h"
#include "store/ReconnectPace.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <functional>
#include <memory>

namespace morlix::server {

class Database;

// Chooses the one process that runs the market (the price walk, matching, settlement and the scripted
// experts) among those that share a PostgreSQL store: the holder of a session advisory lock on a
// connection of its own. The others try again every two seconds, so when the holder dies (its
// connection closes and PostgreSQL frees the lock) another takes over within a few seconds. On
// SQLite the one process always runs the market.
//
// A process whose serving connection (the one the market writes on) is broken gives the lock up and
// asks for it only once that connection is back, so that the market never waits on a process that
// cannot write. The holder's steps check inside their transaction that its session still holds the lock
// (Market::setLockHolder), so a process that has lost it without knowing yet writes no step.
class MarketElection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarketElection)

public:
    // `changed` hears true when this process starts running the market, false when it loses the lock
    // (its connection to the database broke) and must stop. `serving` is the connection the market
    // writes on. `clock` paces the attempts to connect again; it must outlive the election.
    MarketElection(DatabaseLocation location, const QSqlDatabase& serving, const Clock& clock,
                   std::function<void(bool runs)> changed);
    ~MarketElection() override;

    // Polls at once, then every retryMs.
    void start();
    // One round of the election: connect when due, then take or keep the lock.
    void poll();
    bool runsMarket() const { return m_runs; }
    // The PostgreSQL session (backend process id) that holds the lock while this process runs the
    // market; 0 on SQLite.
    qint64 holderSession() const { return m_session; }

    static constexpr int retryMs = 2000;
    // The advisory lock whose holder runs the market.
    static constexpr qint64 lockKey = 0x4d6f726c69780002;

private:
    bool holdsLock();
    void setRuns(bool runs);

    DatabaseLocation m_location;
    QSqlDatabase m_serving;
    const Clock& m_clock;
    std::function<void(bool)> m_changed;
    std::unique_ptr<Database> m_connection;
    QTimer m_timer;
    bool m_runs = false;
    bool m_connectFailed = false;
    // Half the poll's interval, so that an attempt refused at once is made again at the next poll.
    ReconnectPace m_pace{retryMs / 2};
    qint64 m_session = 0;
};

} // namespace morlix::server
