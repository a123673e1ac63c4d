#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <list>
#include <memory>

class QSslSocket;
class QTcpServer;
class QTcpSocket;

namespace morlix::server {

// Accepts the connections of one listening port, plain TCP or TLS, and hands each to its owner once it
// is ready to use: at once for plain TCP, after the handshake for TLS. A connection that is no TLS
// client, fails its handshake or does not finish it in time is closed here and never reaches the owner.
// Handshakes hold the port only within bounds: when too many are under way, the oldest is dropped, so
// clients that connect and stay silent cannot keep others out. The owner caps its own connections by
// pausing and resuming; an accept that fails (no file descriptor left) pauses accepting for a moment
// instead of retrying at once.
class ConnectionAcceptor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionAcceptor)

public:
    struct HandshakeLimits
    {
        // From the connection until the handshake is done; a client that has begun it gets up to twice
        // this (the time starts again at its first bytes).
        int timeoutMs = 10'000;
        // Connections still in their handshake; one more drops the oldest.
        int maxInHandshake = 1024;
    };

    // Takes each ready socket; the socket's parent is the acceptor's server, and the owner deletes it
    // (later) when done.
    using ReadyHandler = std::function<void(QTcpSocket*)>;

    explicit ConnectionAcceptor(ReadyHandler ready, QObject* parent = nullptr);
    ~ConnectionAcceptor() override;

    // Before listen(): speak TLS with this configuration.
    void useTls(const QSslConfiguration& configuration, HandshakeLimits limits);
    // For the connections from now on; those open keep theirs. Only for a TLS acceptor.
    void setTlsConfiguration(const QSslConfiguration& configuration);
    bool isTls() const { return m_tls; }

    // The port listened on, 0 on failure.
    quint16 listen(const QHostAddress& address, quint16 port);
    void close();

    // The owner's cap: further clients wait (in the listen backlog) until resume().
    void pause();
    void resume();

    int handshakesUnderWay() const { return static_cast<int>(m_handshakes.size()); }

private:
    void takeReady();
    void handshakeStarted(QSslSocket* socket);
    // Stops counting the socket and watching it.
    void handshakeEnded(QSslSocket* socket);
    // Stops counting it; false when it was not counted.
    bool forgetHandshake(QSslSocket* socket);

    ReadyHandler m_ready;
    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    HandshakeLimits m_limits;
    bool m_paused = false;
    // Oldest first, so that the oldest is dropped when there are too many.
    std::list<QSslSocket*> m_handshakes;
    QHash<QSslSocket*, std::list<QSslSocket*>::iterator> m_handshakeAt;
};

} // namespace morlix::server
