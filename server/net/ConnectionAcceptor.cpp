#include "net/ConnectionAcceptor.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <limits>

namespace morlix::server {

namespace {

// After an accept failure (out of file descriptors), accepting waits this long instead of spinning.
constexpr int acceptRetryMs = 100;
// After a restart every follower reconnects at once; with Qt's backlog of 50 the connections past it
// wait for the client's SYN retries (seconds) although the server is idle. The kernel caps this at
// net.core.somaxconn.
constexpr int listenBacklog = 4096;

// QSslServer, telling of each connection it starts a handshake for.
class HandshakingServer final : public QSslServer
{
public:
    explicit HandshakingServer(std::function<void(QSslSocket*)> started) : m_started(std::move(started))
    {
        // The acceptor bounds handshakes itself, by dropping the oldest: left to QSslServer, silent
        // clients at its bound would stop the port from accepting until they time out.
        setMaxPendingConnections(std::numeric_limits<int>::max());
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        QSslServer::incomingConnection(handle);
        // QSslServer makes each connection's socket as its newest child and tells nobody.
        const QObjectList& made = children();
        auto* socket = made.isEmpty() ? nullptr : qobject_cast<QSslSocket*>(made.constLast());
        if (socket && socket->socketDescriptor() == handle)
            m_started(socket);
    }

private:
    std::function<void(QSslSocket*)> m_started;
};

} // namespace

ConnectionAcceptor::ConnectionAcceptor(ReadyHandler ready, QObject* parent)
    : QObject(parent), m_ready(std::move(ready)), m_server(std::make_unique<QTcpServer>())
{
}

ConnectionAcceptor::~ConnectionAcceptor()
{
    close();
    for (QSslSocket* socket : m_handshakes)
        socket->disconnect(this);
}

void ConnectionAcceptor::useTls(const QSslConfiguration& configuration, HandshakeLimits limits)
{
    auto server =
        std::make_unique<HandshakingServer>([this](QSslSocket* socket) { handshakeStarted(socket); });
    server->setSslConfiguration(configuration);
    server->setHandshakeTimeout(limits.timeoutMs);
    m_server = std::move(server);
    m_tls = true;
    m_limits = limits;
}

void ConnectionAcceptor::setTlsConfiguration(const QSslConfiguration& configuration)
{
    if (auto* server = qobject_cast<QSslServer*>(m_server.get()))
        server->setSslConfiguration(configuration);
}

quint16 ConnectionAcceptor::listen(const QHostAddress& address, quint16 port)
{
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &ConnectionAcceptor::takeReady);
    connect(m_server.get(), &QTcpServer::acceptError, this, [this] {
        m_server->pauseAccepting();
        QTimer::singleShot(acceptRetryMs, this, [this] {
            if (!m_paused)
                m_server->resumeAccepting();
        });
    });
    m_server->setListenBacklogSize(listenBacklog);
    if (!m_server->listen(address, port))
        return 0;
    return m_server->serverPort();
}

void ConnectionAcceptor::close()
{
    m_server->close();
}

void ConnectionAcceptor::pause()
{
    m_paused = true;
    m_server->pauseAccepting();
}

void ConnectionAcceptor::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_server->resumeAccepting();
    takeReady();
}

void ConnectionAcceptor::takeReady()
{
    while (!m_paused) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        if (auto* tls = qobject_cast<QSslSocket*>(socket))
            handshakeEnded(tls);
        m_ready(socket);
    }
}

void ConnectionAcceptor::handshakeStarted(QSslSocket* socket)
{
    m_handshakeAt.insert(socket, m_handshakes.insert(m_handshakes.end(), socket));
    // However it leaves its handshake (done, failed, timed out), it is no longer counted.
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { handshakeEnded(socket); });
    // Only the pointer's value is used: the socket is being destroyed.
    connect(socket, &QObject::destroyed, this, [this, socket] { forgetHandshake(socket); });
    while (m_handshakes.size() > static_cast<size_t>(std::max(m_limits.maxInHandshake, 1))) {
        QSslSocket* oldest = m_handshakes.front();
        handshakeEnded(oldest);
        oldest->abort();
        oldest->deleteLater();
    }
}

void ConnectionAcceptor::handshakeEnded(QSslSocket* socket)
{
    if (forgetHandshake(socket))
        socket->disconnect(this);
}

bool ConnectionAcceptor::forgetHandshake(QSslSocket* socket)
{
    const auto found = m_handshakeAt.constFind(socket);
    if (found == m_handshakeAt.cend())
        return false;
    m_handshakes.erase(*found);
    m_handshakeAt.erase(found);
    return true;
}

} // namespace morlix::server
