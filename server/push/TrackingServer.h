#pragma once

#include "common/Clock.h"
#include "net/ConnectionAcceptor.h"
#include "protocol/TrackProtocol.h"
#include "store/AccountStore.h"
#include "store/CommunityQueries.h"
#include "store/CommunityStore.h"
#include "store/SessionStore.h"
#include "store/SiteStore.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace morlix::server {

// The expert-tracking push service on its own TCP port. Each link is greeted, signs in with an
// account key and server id, is answered with the list of experts it follows, and from then on gets
// every placed, filled or cancelled order of those experts. One slow, silent or broken link never
// holds up the others: nothing here blocks, and a link whose unsent bytes pile up is dropped.
class TrackingServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackingServer)

public:
    struct Settings
    {
        // Longer than the client's own limit (three heartbeats of 60 s), so that a live client is never
        // dropped first.
        qint64 silenceLimitMs = 200'000;
        // Unsent bytes a link may hold before it is dropped: hundreds of pushes.
        qint64 maxPendingBytes = qint64{256} * 1024;
        // Bytes a link may send without completing a packet; client packets are 192 bytes, so more
        // means garbage.
        qint64 maxUnparsedBytes = qint64{64} * 1024;
        int maxLinks = 20'000;
        // The trading day whose orders a request resends.
        std::function<QString()> tradeDay;
        // With TLS: the bounds of the handshakes (HttpLimits has the same for the HTTP port).
        ConnectionAcceptor::HandshakeLimits handshakes;
    };

    TrackingServer(QSqlDatabase db, const Clock& clock, Settings settings, QObject* parent = nullptr);
    ~TrackingServer() override;

    // Before listen(): TLS only, with this configuration.
    void useTls(const QSslConfiguration& configuration)
    {
        m_acceptor.useTls(configuration, m_settings.handshakes);
    }
    // For the links from now on; open ones keep theirs.
    void setTlsConfiguration(const QSslConfiguration& configuration)
    {
        m_acceptor.setTlsConfiguration(configuration);
    }
    // The port listened on, 0 on failure.
    quint16 listen(const QHostAddress& address, quint16 port);

    // Pushes the order to every signed-in follower of its expert. False when the database could not be
    // read (its connection broke): nothing was pushed, and the caller offers the order again later.
    [[nodiscard]] bool orderChanged(qint64 orderId);
    // Accounts signed in on links that named this server id.
    QSet<qint64> signedInAccounts(int serverId) const;
    int linkCount() const { return static_cast<int>(m_links.size()); }

private:
    struct Link;

    void accept(QTcpSocket* socket);
    void read(Link& link);
    void handle(Link& link, quint8 type, QByteArrayView body);
    void drop(Link& link);
    void login(Link& link, const TrackRequestBody& request);
    void resend(Link& link);
    // Sends the bytes, or drops the link when its unsent bytes pass the limit.
    void send(Link& link, const QByteArray& bytes);
    // Sends a last packet and closes the link once it is out.
    void refuse(Link& link, quint8 type);
    void forget(QTcpSocket* socket);
    void sweep();
    void closeDisabledLinks();
    int serverIdOf(const Account& expert) const;
    QByteArray matchData(const QList<OrderView>& orders, const Account& expert) const;

    QSqlDatabase m_db;
    const Clock& m_clock;
    Settings m_settings;
    AccountStore m_accounts;
    SessionStore m_sessions;
    SiteStore m_sites;
    CommunityStore m_community;
    CommunityQueries m_queries;
    QTimer m_sweep;
    QHash<QTcpSocket*, std::shared_ptr<Link>> m_links;
    QHash<qint64, QTcpSocket*> m_byAccount;
    ConnectionAcceptor m_acceptor;
};

} // namespace morlix::server
