#pragma once

#include "ServerOptions.h"
#include "common/Result.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace morlix {
class Clock;
}

namespace morlix::server {

class ApplicationEndpoints;
class CommunitySite;
class ContestHttpServer;
class Database;
class DownloadEndpoints;
class ExpertTraders;
class Market;
class MarketElection;
class OperatorEndpoints;
class OrderFeed;
class ServerClock;
class ServerMetrics;
class TrackingServer;
class WalCheckpointer;

// The whole service in one object: data folder, store, market, HTTP routes and the market's timer. On a
// PostgreSQL store shared with other processes, the market's timer and the scripted experts run only
// while this process is the one elected to run the market.
class ContestServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContestServer)

public:
    ~ContestServer() override;

    // Opens or creates the data folder, seeds it on first start and listens. Every part of the server
    // reads `baseClock` (main's is the system's) moved by the data folder's offset (ServerClock); it
    // must outlive the server.
    static Result<std::unique_ptr<ContestServer>> start(const ServerOptions& options, const Clock& baseClock);

    quint16 httpPort() const { return m_httpPort; }
    quint16 trackPort() const { return m_trackPort; }
    bool tls() const { return !m_tlsCertFile.isEmpty(); }
    // Reads the certificate and key files again and hands them to new connections on both ports; open
    // connections keep the pair they began with. On failure the pair in use stays. The new pair's
    // description on success.
    Result<QString> reloadTls();
    bool runsMarket() const;

Q_SIGNALS:
    // This process has started (true) or stopped running the market among those that share the store.
    void runsMarketChanged(bool runs);

private:
    ContestServer();
    void setRunsMarket(bool runs);

    // First, so that it outlives every part that counts into it, the store's connection too.
    std::unique_ptr<ServerMetrics> m_metrics;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    std::unique_ptr<ServerClock> m_clock;
    std::unique_ptr<Market> m_market;
    std::unique_ptr<ApplicationEndpoints> m_endpoints;
    std::unique_ptr<DownloadEndpoints> m_downloads;
    std::unique_ptr<CommunitySite> m_community;
    std::unique_ptr<TrackingServer> m_tracking;
    std::unique_ptr<ExpertTraders> m_experts;
    std::unique_ptr<OrderFeed> m_orderFeed;
    std::unique_ptr<MarketElection> m_election;
    std::unique_ptr<OperatorEndpoints> m_operations;
    std::unique_ptr<ContestHttpServer> m_http;
    QTimer m_marketTimer;
    QString m_tlsCertFile;
    QString m_tlsKeyFile;
    QString m_publicHost;
    quint16 m_httpPort = 0;
    quint16 m_trackPort = 0;
};

// The data folder's database file and notice file.
QString databasePath(const QString& dataDir);
// --database, or else the data folder's database file.
DatabaseLocation databaseLocationOf(const std::optional<DatabaseLocation>& chosen, const QString& dataDir);
QString noticePath(const QString& dataDir);
// Creates the data folder (owner-only) when it does not exist.
[[nodiscard]] Status ensureDataDir(const QString& dataDir);

} // namespace morlix::server
