/*
 * Builds the contest service from its options and ties the life of its parts together. start()
 * checks the TLS files, prepares the data folder and store, seeds them, then creates the tracking
 * server, order feed, endpoints and HTTP server in the order in which each needs the one before.
 * An accepted order travels from Market to OrderFeed to TrackingServer through listeners that hold
 * raw pointers to objects owned by the server. The market timer and the scripted experts are only
 * prepared there; the election's callback starts and stops them through setRunsMarket().
 */
#include "ContestServer.h"

#include "ServerClock.h"
#include "community/CommunitySite.h"
#include "experts/ExpertSeed.h"
#include "experts/ExpertTraders.h"
#include "http/ApplicationEndpoints.h"
#include "http/ContestHttpServer.h"
#include "http/DownloadEndpoints.h"
#include "market/Market.h"
#include "market/MarketElection.h"
#include "market/MarketState.h"
#include "ops/OperatorEndpoints.h"
#include "ops/ServerMetrics.h"
#include "push/OrderFeed.h"
#include "push/TrackingServer.h"
#include "store/Database.h"
#include "store/DemoSeed.h"
#include "store/SettingsStore.h"
#include "store/StoreEvents.h"
#include "store/WalCheckpointer.h"
#include "tls/TlsCertificatePair.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

namespace morlix::server {

namespace {

// Milliseconds between two timeouts of m_marketTimer, each of which runs one Market::step().
constexpr int marketStepMs = 2000;

// With TLS the ports speak nothing else, so an http:// address handed out would lead nowhere.
Status handedOutAddressesUseHttps(const ServerOptions& options)
{
    // A copy, so that the public address can be put in front without changing the options. An
    // empty public address is left out because start() then builds one itself, with https when TLS
    // is on.
    QStringList addresses = options.processUrls;
    if (!options.publicUrl.isEmpty())
        addresses.prepend(options.publicUrl);
    for (const QString& address : std::as_const(addresses)) {
        if (!address.startsWith(QStringLiteral("https://")))
            return Status::failure(
                QStringLiteral("With --tls-cert the server speaks only TLS: %1 must begin with https://")
                    .arg(address));
    }
    return Status::success();
}

Result<TlsCertificatePair> loadTlsPair(const QString& certificateFile, const QString& keyFile)
{
    // Certificates expire in real time, whatever time the contest's clock was set to.
    return TlsCertificatePair::load(certificateFile, keyFile, QDateTime::currentDateTimeUtc());
}

void warnWhenNotNamed(const TlsCertificatePair& pair, const QString& host)
{
    // Only a warning, since a name missing from the certificate does not stop this server from
    // serving. Both start() and reloadTls() carry on after it.
    if (!pair.namesHost(host))
        qWarning().noquote() << QStringLiteral(
                                    "The TLS certificate (%1) does not name %2, the host of the public "
                                    "address: clients that verify it will refuse it")
                                    .arg(pair.description(), host);
}

} // namespace

QString databasePath(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("contest.db"));
}

DatabaseLocation databaseLocationOf(const std::optional<DatabaseLocation>& chosen, const QString& dataDir)
{
    return chosen.value_or(DatabaseLocation::sqliteFile(databasePath(dataDir)));
}

QString noticePath(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("pmd.txt"));
}

Status ensureDataDir(const QString& dataDir)
{
    QDir dir(dataDir);
    // A folder that exists keeps the permissions it has; only one created below is narrowed to its
    // owner.
    if (dir.exists())
        return Status::success();
    // The path "." is taken relative to the folder itself, so this creates the folder along with
    // any missing parents.
    if (!dir.mkpath(QStringLiteral(".")))
        return Status::failure(QStringLiteral("Cannot create the data folder %1").arg(dataDir));
    QFile::setPermissions(dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Status::success();
}

// Constructor and destructor are defined here because the header only forward-declares the parts,
// and unique_ptr needs their complete types to delete them.
ContestServer::ContestServer() = default;
ContestServer::~ContestServer() = default;

Result<std::unique_ptr<ContestServer>> ContestServer::start(const ServerOptions& options,
                                                            const Clock& baseClock)
{
    using Started = Result<std::unique_ptr<ContestServer>>;
    // The certificate is checked first: a server that would refuse every client should not start.
    std::optional<TlsCertificatePair> tlsPair;
    if (options.tls()) {
        Result<TlsCertificatePair> pair = loadTlsPair(options.tlsCertFile, options.tlsKeyFile);
        if (!pair)
            return Started::failure(pair.error());
        if (Status s = handedOutAddressesUseHttps(options); !s)
            return Started::failure(s.error());
        tlsPair = std::move(pair).value();
    }
    if (Status s = ensureDataDir(options.dataDir); !s)
        return Started::failure(s.error());
    // The constructor is private, which rules out make_unique. From here on, every early return
    // destroys this object and with it whatever parts were already built.
    std::unique_ptr<ContestServer> server(new ContestServer());
    // tls() answers by whether m_tlsCertFile is empty, so the paths are stored only when a pair
    // was loaded. reloadTls() reads the files again from these same paths.
    if (tlsPair) {
        server->m_tlsCertFile = options.tlsCertFile;
        server->m_tlsKeyFile = options.tlsKeyFile;
    }

    const DatabaseLocation location = databaseLocationOf(options.database, options.dataDir);
    Result<std::unique_ptr<Database>> database = Database::open(location, baseClock);
    if (!database)
        return Started::failure(database.error());
    server->m_metrics = std::make_unique<ServerMetrics>();
    // Lambdas further down capture this reference; it names the object owned by m_metrics, not a
    // local of start(), so it stays valid after the return.
    ServerMetrics& metrics = *server->m_metrics;
    server->m_database = std::move(database).value();
    const QSqlDatabase db = server->m_database->handle();
    StoreEvents::attach(db, &metrics);
    // The checkpointer works on an SQLite file, so with PostgreSQL m_checkpointer stays null.
    if (location.kind == DatabaseLocation::Kind::Sqlite)
        server->m_checkpointer = std::make_unique<WalCheckpointer>(db, location.path);
    server->m_clock = std::make_unique<ServerClock>(db, baseClock);
    // The parts below get this clock rather than baseClock, so that the stored offset moves all of
    // them alike. Closures copy the pointer, which outlives this function.
    const Clock* clock = server->m_clock.get();

    MarketOptions marketOptions;
    marketOptions.alwaysOpen = options.alwaysOpen;
    server->m_market = std::make_unique<Market>(db, *clock, marketOptions);
    server->m_market->setOutcomeListener(
        [&metrics](Market::OrderOutcome outcome) { metrics.orderOutcome(outcome); });
    // Seeding is finished before either port listens, so no client meets a half-filled store.
    if (Status s = server->m_market->seedIfEmpty(); !s)
        return Started::failure(QStringLiteral("Market seed: %1").arg(s.error()));
    if (Status s = prepareScriptedExperts(db, *server->m_market); !s)
        return Started::failure(QStringLiteral("Scripted experts: %1").arg(s.error()));
    if (Status s = options.demoAccounts ? seedDemoData(db, *server->m_market) : seedSites(db); !s)
        return Started::failure(QStringLiteral("Demo data: %1").arg(s.error()));
    // The question goes to the store and not to options.demoAccounts, so accounts left by an
    // earlier start with --demo-accounts are reported too.
    if (const QStringList open = demoAccountsOpenToAnyone(db); !open.isEmpty())
        qWarning().noquote() << QStringLiteral(
                                    "Warning: the demo accounts %1 still sign in with the published password "
                                    "demo123; disable them (admin disable NAME) or give them new passwords "
                                    "(admin reset-password NAME -) before a real contest")
                                    .arg(open.join(QStringLiteral(", ")));

    // The same ten keys go to the application endpoints and to the downloads, and the same sign
    // key to the downloads and the community site.
    Result<std::array<QByteArray, 10>> keys = SettingsStore(db).tokenKeys();
    if (!keys)
        return Started::failure(keys.error());
    Result<QByteArray> signKey = SettingsStore(db).signSecret();
    if (!signKey)
        return Started::failure(signKey.error());
    server->m_database->endSetup();
    const NoticeFile notice(noticePath(options.dataDir));
    if (Status s = notice.createIfMissing(); !s)
        return Started::failure(s.error());

    TrackingServer::Settings tracking;
    // The order feed is handed this same function below, so both agree on which trading day it is.
    tracking.tradeDay = [clock] { return dayText(tradingDayAt(clock->now())); };
    tracking.handshakes = {options.httpLimits.handshakeTimeoutMs, options.httpLimits.maxHandshakes};
    server->m_tracking = std::make_unique<TrackingServer>(db, *clock, tracking);
    // TLS is set before listen(), so that no connection can be accepted in plain text.
    if (tlsPair)
        server->m_tracking->useTls(tlsPair->serverConfiguration());
    // listen() returns the port in use, with 0 for failure. The stored number can differ from the
    // option: --track-port 0 asks for a free port and gets a real one here.
    server->m_trackPort = server->m_tracking->listen(options.listen, options.trackPort);
    if (server->m_trackPort == 0)
        return Started::failure(QStringLiteral("Cannot listen on %1 tracking port %2")
                                    .arg(options.listen.toString())
                                    .arg(options.trackPort));
    // Ownership stays with the server. m_orderFeed is declared after m_tracking and so is
    // destroyed first, which keeps this pointer valid for as long as the feed can call it.
    TrackingServer* trackingServer = server->m_tracking.get();
    // Pushed after the order's own reply has gone out, so that a thousand followers do not delay it.
    Result<std::unique_ptr<OrderFeed>> feed =
        OrderFeed::open(db, location, *clock, tracking.tradeDay,
                        [trackingServer](qint64 orderId) { return trackingServer->orderChanged(orderId); });
    if (!feed)
        return Started::failure(feed.error());
    server->m_orderFeed = std::move(feed).value();
    OrderFeed* orderFeed = server->m_orderFeed.get();
    // Set before the HTTP port opens and before the timer or the experts can run, so orders from
    // any of them reach the feed.
    server->m_market->setOrderListener([orderFeed](qint64 orderId) { orderFeed->publish(orderId); });

    server->m_endpoints = std::make_unique<ApplicationEndpoints>(
        db, *server->m_market, *clock, TokenKeyTable::fromKeys(*keys), options.signInLimits);
    server->m_endpoints->setMetrics(metrics);
    DownloadEndpoints::Setup setup;
    // The port actually bound, which is why the tracking server must be listening before the
    // downloads are set up.
    setup.trackPort = server->m_trackPort;
    setup.trackTls = tlsPair.has_value();
    setup.processUrls = options.processUrls;
    setup.trackingAccounts = [trackingServer](int siteId) {
        return trackingServer->signedInAccounts(siteId);
    };
    setup.noticePath = noticePath(options.dataDir);
    setup.tokenKeys = *keys;
    setup.signKey = *signKey;
    server->m_downloads = std::make_unique<DownloadEndpoints>(db, *server->m_market, *clock, setup);

    DownloadEndpoints* downloads = server->m_downloads.get();
    // The base address is passed as a function because it is not known yet: setPublicUrl() sets it
    // after the HTTP port is bound.
    server->m_community = std::make_unique<CommunitySite>(db, *server->m_market, *clock, *signKey,
                                                          [downloads] { return downloads->baseUrl(); });

    ContestServer* self = server.get();
    // The callback below goes through self because m_http is still null at this point; it must not
    // run until m_http has been assigned.
    server->m_operations = std::make_unique<OperatorEndpoints>(
        db, metrics, AddressAllowList(options.metricsAllow), [self, trackingServer] {
            self->m_metrics->setOpenConnections(self->m_http->connectionCount(), trackingServer->linkCount());
        });
    server->m_http = std::make_unique<ContestHttpServer>(
        db,
        ContestHttpServer::Parts{*server->m_endpoints, *server->m_downloads, *server->m_market,
                                 *server->m_community, *server->m_operations, metrics},
        *clock, options.httpLimits);
    // As with the tracking port, TLS has to be in place before listen().
    if (tlsPair)
        server->m_http->useTls(tlsPair->serverConfiguration());
    server->m_httpPort = server->m_http->listen(options.listen, options.httpPort);
    if (server->m_httpPort == 0)
        return Started::failure(QStringLiteral("Cannot listen on %1 port %2")
                                    .arg(options.listen.toString())
                                    .arg(options.httpPort));
    const QString publicUrl =
        options.publicUrl.isEmpty()
            ? QStringLiteral("%1://%2:%3/")
                  .arg(tlsPair ? QStringLiteral("https") : QStringLiteral("http"), options.listenHostText())
                  .arg(server->m_httpPort)
            : options.publicUrl;
    server->m_downloads->setPublicUrl(publicUrl);
    // Kept so that reloadTls() can compare a new certificate with the same host.
    server->m_publicHost = QUrl(publicUrl).host();
    if (tlsPair)
        warnWhenNotNamed(*tlsPair, server->m_publicHost);

    Market* market = server->m_market.get();
    // The timer gets its interval but is not started; setRunsMarket(true) does that.
    server->m_marketTimer.setInterval(marketStepMs);
    QObject::connect(&server->m_marketTimer, &QTimer::timeout, server.get(), [market, &metrics] {
        QElapsedTimer timer;
        timer.start();
        market->step();
        // Nanoseconds to seconds: a step of 2,500,000 ns is recorded as 0.0025.
        metrics.marketStepTook(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    });
    server->m_experts =
        std::make_unique<ExpertTraders>(db, *server->m_market, *clock, options.expertIntervalSeconds);
    // The callback uses m_election, m_market, m_marketTimer and m_experts, so start() is called
    // only after all of them are in place.
    server->m_election = std::make_unique<MarketElection>(location, db, *clock,
                                                          [self](bool runs) { self->setRunsMarket(runs); });
    server->m_election->start();
    return server;
}

Result<QString> ContestServer::reloadTls()
{
    if (!tls())
        return Result<QString>::failure(QStringLiteral("The server runs without TLS: nothing to reload"));
    // The new pair is loaded into a local first; a failure returns before either port has been
    // touched.
    Result<TlsCertificatePair> pair = loadTlsPair(m_tlsCertFile, m_tlsKeyFile);
    if (!pair)
        return Result<QString>::failure(pair.error());
    warnWhenNotNamed(*pair, m_publicHost);
    // One configuration is built and given to both servers, so the two ports cannot end up with
    // different pairs.
    const QSslConfiguration configuration = pair->serverConfiguration();
    m_http->setTlsConfiguration(configuration);
    m_tracking->setTlsConfiguration(configuration);
    return pair->description();
}

bool ContestServer::runsMarket() const
{
    // The election is the only holder of this answer; no copy is kept here that could disagree
    // with it.
    return m_election->runsMarket();
}

void ContestServer::setRunsMarket(bool runs)
{
    if (runs) {
        // The session must be set before the timer starts, so that the first step already runs
        // under the lock this process holds now.
        m_market->setLockHolder(m_election->holderSession());
        m_marketTimer.start();
        m_experts->start();
    } else {
        m_marketTimer.stop();
        m_experts->stop();
    }
    // Sent last, so that receivers find the timer and the experts already in their new state.
    Q_EMIT runsMarketChanged(runs);
}

} // namespace morlix::server
