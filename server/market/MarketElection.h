#pragma once

#include "store/DatabaseLocation.h"

#include <QObject>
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
class MarketElection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarketElection)

public:
    // `changed` hears true when this process starts running the market, false when it loses the lock
    // (its connection to the database broke) and must stop.
    MarketElection(DatabaseLocation location, std::function<void(bool runs)> changed);
    ~MarketElection() override;

    void start();
    bool runsMarket() const { return m_runs; }

    static constexpr int retryMs = 2000;

private:
    void poll();
    bool holdsLock();
    void setRuns(bool runs);

    DatabaseLocation m_location;
    std::function<void(bool)> m_changed;
    std::unique_ptr<Database> m_connection;
    QTimer m_timer;
    bool m_runs = false;
};

} // namespace morlix::server
