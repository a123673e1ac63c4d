#include "http/HttpListener.h"

#include "common/Clock.h"
#include "http/PeerAddress.h"

#include <QScopeGuard>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>
#include <variant>

namespace morlix::server {

namespace {

constexpr int defaultSweepIntervalMs = 1000;

} // namespace

struct HttpListener::Connection
{
    QTcpSocket* socket = nullptr;
    QHostAddress peer;
    QByteArray buffer;
    // Bytes of the buffer already searched for the end of the head.
    qsizetype searched = 0;
    // The head of the request under way, once it is read; its body is still coming.
    std::optional<HttpRequest> head;
    bool requestStarted = false;
    qint64 deadlineMs = 0;
    // A request under way gets 408 at its deadline; an idle connection is closed without a word.
    bool answerAtDeadline = false;
    bool closing = false;
    // Inside pump: a reply flushed at once reports its bytes written there, and must not start a
    // second pump.
    bool pumping = false;
    // Half-closed after a refusal: what the client still sends is read and dropped, so that closing
    // does not reset the connection before the client has read the refusal.
    bool draining = false;
};

HttpListener::HttpListener(const Clock& clock, HttpLimits limits, Handler handler, QObject* parent)
    : QObject(parent), m_clock(clock), m_limits(limits), m_handler(std::move(handler)),
      m_acceptor([this](QTcpSocket* socket) { accept(socket); })
{
    m_sweep.setInterval(defaultSweepIntervalMs);
    connect(&m_sweep, &QTimer::timeout, this, &HttpListener::sweep);
}

HttpListener::~HttpListener()
{
    m_acceptor.close();
    for (const std::shared_ptr<Connection>& connection : std::as_const(m_connections)) {
        connection->socket->disconnect(this);
        connection->socket->abort();
        connection->socket->deleteLater();
    }
}

void HttpListener::useTls(const QSslConfiguration& configuration)
{
    m_acceptor.useTls(configuration, {m_limits.handshakeTimeoutMs, m_limits.maxHandshakes});
}

quint16 HttpListener::listen(const QHostAddress& address, quint16 port)
{
    const quint16 listening = m_acceptor.listen(address, port);
    if (listening != 0)
        m_sweep.start();
    return listening;
}

void HttpListener::accept(QTcpSocket* socket)
{
    // Qt reads ahead of the parser no further than one whole request.
    socket->setReadBufferSize(m_limits.maxHeadBytes + m_limits.maxBodyBytes);
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->peer = peerAddressOf(*socket);
    connection->deadlineMs = m_clock.tickMs() + m_limits.idleTimeoutMs;
    m_connections.insert(socket, connection);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (const auto found = m_connections.constFind(socket); found != m_connections.cend())
            pump(**found);
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        if (const auto found = m_connections.constFind(socket); found != m_connections.cend())
            written(**found);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            forget(socket);
    });
    // Further clients wait in the listen backlog until a connection closes.
    if (m_connections.size() >= m_limits.maxConnections)
        m_acceptor.pause();
    // A TLS client may send its request together with the end of its handshake, before it was handed
    // over.
    if (socket->bytesAvailable() > 0)
        pump(*connection);
}

void HttpListener::pump(Connection& connection)
{
    // Keep the connection while the handler runs: a reply may close it.
    const std::shared_ptr<Connection> keep = m_connections.value(connection.socket);
    if (connection.pumping)
        return;
    connection.pumping = true;
    const auto pumped = qScopeGuard([&connection] { connection.pumping = false; });
    while (!connection.closing) {
        // One reply at a time: the next request is read once the last reply is out.
        if (connection.socket->bytesToWrite() > 0)
            return;
        const qint64 room = m_limits.maxHeadBytes + m_limits.maxBodyBytes - connection.buffer.size();
        // Only what has come: a read of the whole room would allocate it every time.
        if (const qint64 available = std::min(room, connection.socket->bytesAvailable()); available > 0)
            connection.buffer += connection.socket->read(available);
        if (!serveNext(connection))
            return;
    }
    if (connection.draining)
        connection.socket->skip(connection.socket->bytesAvailable());
}

bool HttpListener::serveNext(Connection& connection)
{
    if (connection.buffer.isEmpty())
        return false;
    if (!connection.requestStarted) {
        connection.requestStarted = true;
        connection.answerAtDeadline = true;
        connection.deadlineMs = m_clock.tickMs() + m_limits.requestTimeoutMs;
    }
    if (!connection.head) {
        const QByteArrayView window = QByteArrayView(connection.buffer)
                                          .first(std::min(connection.buffer.size(), m_limits.maxHeadBytes));
        const qsizetype end = findHeadEnd(window, connection.searched);
        connection.searched = window.size();
        if (end < 0) {
            if (connection.buffer.size() >= m_limits.maxHeadBytes)
                refuse(connection, 431, QByteArrayLiteral("Request header fields too large"));
            return false;
        }
        std::variant<HttpRequest, HttpRefusal> parsed = parseRequestHead(window.first(end), m_limits);
        if (const HttpRefusal* refusal = std::get_if<HttpRefusal>(&parsed)) {
            refuse(connection, refusal->status, refusal->reason);
            return false;
        }
        connection.head = std::move(std::get<HttpRequest>(parsed));
        connection.buffer.remove(0, end);
        connection.searched = 0;
    }
    if (connection.buffer.size() < connection.head->contentLength)
        return false;
    HttpRequest request = std::move(*connection.head);
    connection.head.reset();
    request.body = connection.buffer.first(request.contentLength);
    connection.buffer.remove(0, request.contentLength);
    request.peer = connection.peer;
    connection.requestStarted = false;

    const HttpResponse response = m_handler(request);
    const bool keepAlive = request.keepAlive && !response.closeConnection;
    connection.socket->write(response.serialize(keepAlive));
    // Hand the reply to the kernel now rather than on the next turn of the event loop: most replies
    // fit at once, and the connection is then ready for its next request without waiting.
    connection.socket->flush();
    connection.answerAtDeadline = false;
    connection.deadlineMs = m_clock.tickMs() + m_limits.idleTimeoutMs;
    if (!keepAlive) {
        connection.closing = true;
        connection.socket->disconnectFromHost();
    }
    return true;
}

void HttpListener::refuse(Connection& connection, int status, const QByteArray& reason)
{
    connection.closing = true;
    connection.draining = true;
    connection.answerAtDeadline = false;
    connection.deadlineMs = m_clock.tickMs() + m_limits.idleTimeoutMs;
    connection.buffer.clear();
    connection.head.reset();
    connection.socket->write(HttpResponse::plain(status, reason + '\n').serialize(false));
}

void HttpListener::written(Connection& connection)
{
    if (connection.socket->bytesToWrite() > 0) {
        // A reply still going out: the client is reading, so its deadline moves on.
        connection.deadlineMs = m_clock.tickMs() + m_limits.idleTimeoutMs;
        return;
    }
    if (connection.draining) {
        ::shutdown(static_cast<int>(connection.socket->socketDescriptor()), SHUT_WR);
        connection.socket->skip(connection.socket->bytesAvailable());
        return;
    }
    if (!connection.closing)
        pump(connection);
}

void HttpListener::forget(QTcpSocket* socket)
{
    const std::shared_ptr<Connection> connection = m_connections.take(socket);
    if (!connection)
        return;
    connection->closing = true;
    socket->disconnect(this);
    socket->deleteLater();
    if (m_connections.size() < m_limits.maxConnections)
        m_acceptor.resume();
}

void HttpListener::sweep()
{
    const qint64 now = m_clock.tickMs();
    QList<QTcpSocket*> expired;
    for (const std::shared_ptr<Connection>& connection : std::as_const(m_connections)) {
        if (now >= connection->deadlineMs)
            expired.append(connection->socket);
    }
    for (QTcpSocket* socket : expired) {
        const std::shared_ptr<Connection> connection = m_connections.value(socket);
        if (!connection)
            continue;
        if (connection->answerAtDeadline) {
            refuse(*connection, 408, QByteArrayLiteral("Request not completed in time"));
        } else {
            socket->abort();
            forget(socket);
        }
    }
}

} // namespace morlix::server
