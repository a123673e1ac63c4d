/*
 * Serves scripted HTTP or HTTPS replies from a thread of its own, so the test thread can block in
 * a client call meanwhile. The constructor starts the thread and waits until run() has built the
 * connection handler there and reported it with its port through serverReady(). Each connection
 * then goes from accept() to readFrom(), which collects a whole request, records it, asks
 * routeFor() for the scripted route and hands that to answer(). Routes, recorded requests and
 * counters are shared by both threads under m_mutex, while m_received wakes waiters for start, end
 * and new requests.
 */
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>

namespace morlix::test {

// Lives on the server thread: accepts connections, reads each request whole and answers it.
class TestHttpConnections final : public QObject
{
    Q_OBJECT

public:
    explicit TestHttpConnections(TestHttpServer& owner) : m_owner(owner) {}
    Q_DISABLE_COPY_MOVE(TestHttpConnections)

    quint16 listen()
    {
        const TestHttpServer::Options& options = m_owner.options();
        // The chain file alone chooses between HTTP and HTTPS.
        if (options.certificateChainFile.isEmpty()) {
            m_server = new QTcpServer(this);
        } else {
            auto* tls = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            const QList<QSslCertificate> chain = QSslCertificate::fromPath(options.certificateChainFile);
            QFile key(options.keyFile);
            // A returned 0 stands for failure, here and below. The thread still reports itself
            // ready, so the constructor does not hang and port() gives 0.
            if (chain.isEmpty() || !key.open(QIODevice::ReadOnly))
                return 0;
            configuration.setLocalCertificateChain(chain);
            // Parsed as an elliptic curve key, the kind TestCertificates writes; an RSA key would
            // not load.
            configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
            // Clients are not asked for a certificate of their own.
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(configuration);
            m_server = tls;
        }
        // Over TLS a connection becomes pending once its handshake is done.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpConnections::accept);
        // Port 0 lets the system pick a free port, so servers in parallel tests do not collide.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        return m_server->serverPort();
    }

    // Invokable by name, so that TestHttpServer::releaseStalls() can queue it onto this thread,
    // where the sockets live.
    Q_INVOKABLE void releaseStalls()
    {
        // The list is emptied before the sockets are closed, so nothing that closing sets off can
        // change the list being walked.
        const QList<QPointer<QTcpSocket>> stalled = std::exchange(m_stalled, {});
        for (const QPointer<QTcpSocket>& socket : stalled) {
            if (socket)
                socket->disconnectFromHost();
        }
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            m_owner.recordConnection();
            // The socket came as a child of the server; from here it belongs to this object.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void readFrom(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so bytes are kept per socket until the headers and the
        // stated body are there.
        QByteArray& buffer = m_buffers[socket];
        buffer.append(socket->readAll());
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype bodyLength = 0;
        bool asksToClose = false;
        const QList<QByteArray> lines = buffer.first(headerEnd).split('\n');
        for (const QByteArray& line : lines) {
            const QByteArray lower = line.toLower();
            if (lower.startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
            if (lower.startsWith("connection:") && lower.contains("close"))
                asksToClose = true;
        }
        // With the header end at 50 and a Content-Length of 10, the request is whole at 50 + 4 +
        // 10 = 64 bytes. Without that header the body counts as empty.
        if (buffer.size() < headerEnd + 4 + bodyLength)
            return;
        const QByteArray raw = buffer.first(headerEnd + 4 + bodyLength);
        buffer.remove(0, raw.size());
        // Recorded before the answer goes out, so a client that holds its reply can rely on the
        // request being in requests().
        m_owner.recordRequest(raw);

        // "GET /a?x=1 HTTP/1.1" yields the path "/a". Splitting at line feeds leaves a carriage
        // return, which trimmed() removes, and value() gives an empty string for a missing word.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        QByteArray path = requestLine.value(1);
        if (const qsizetype query = path.indexOf('?'); query >= 0)
            path.truncate(query);
        const bool keepOpen =
            m_owner.options().keepAlive && requestLine.value(2).startsWith("HTTP/1.1") && !asksToClose;
        // This is the connection's last request, so later bytes are ignored. The buffer reference
        // is dead after the removal; raw and lines are copies and stay usable.
        if (!keepOpen) {
            m_buffers.remove(socket);
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        }
        answer(socket, m_owner.routeFor(path), keepOpen);
        // A next request that came along with this one is already buffered and may raise no
        // further readyRead, so it is handled at once.
        if (keepOpen && m_buffers.value(socket).contains("\r\n\r\n"))
            readFrom(socket);
    }

    void answer(QTcpSocket* socket, const TestHttpServer::Route& route, bool keepOpen)
    {
        using Fault = TestHttpServer::Fault;
        if (route.fault == Fault::DropConnection) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        if (route.fault == Fault::Stall) {
            m_stalled.append(socket);
            return;
        }
        QByteArray head = (keepOpen ? "HTTP/1.1 " : "HTTP/1.0 ") + QByteArray::number(route.status) + ' ' +
                          route.reason + "\r\n";
        for (const auto& [name, value] : route.headers)
            head += name + ": " + value + "\r\n";
        if (route.fault != Fault::CloseDelimited)
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        head += keepOpen ? "\r\n" : "Connection: close\r\n\r\n";
        // Content-Length above states the full size: for a body of 5 bytes the client is promised
        // 5 and gets 2.
        const bool half = route.fault == Fault::CutShort || route.fault == Fault::StallMidBody;
        socket->write(head + (half ? route.body.first(route.body.size() / 2) : route.body));
        if (route.fault == Fault::StallMidBody) {
            m_stalled.append(socket);
            return;
        }
        // disconnectFromHost() sends what is still waiting to be written before it closes, unlike
        // the abort() above.
        if (!keepOpen)
            socket->disconnectFromHost();
    }

    TestHttpServer& m_owner;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // QPointer, because a client may hang up first and its socket then deletes itself.
    QList<QPointer<QTcpSocket>> m_stalled;
};

// Runs the connections on its own event loop. Only the port and the connections' address cross
// threads, through the server's lock; commands are queued calls by name, so no data rides on them.
class TestHttpServerThread final : public QThread
{
public:
    explicit TestHttpServerThread(TestHttpServer& owner) : m_owner(owner) {}
    Q_DISABLE_COPY_MOVE(TestHttpServerThread)

protected:
    void run() override
    {
        TestHttpConnections connections(m_owner);
        // listen() finishes before serverReady() is entered, so the waiting constructor wakes with
        // the port already known.
        m_owner.serverReady(&connections, connections.listen());
        exec();
        // Clears the pointer before connections is destroyed at the end of this scope, so
        // releaseStalls() cannot queue a call to a dead object.
        m_owner.serverReady(nullptr, 0);
    }

private:
    TestHttpServer& m_owner;
};

TestHttpServer::TestHttpServer() : TestHttpServer(Options{}) {}

TestHttpServer::TestHttpServer(Options options) : m_options(std::move(options))
{
    // The server thread's event loop needs the application object that the test entry makes.
    if (QCoreApplication::instance() == nullptr)
        qFatal("TestHttpServer needs an application object: link a test entry (morlix_test_main_core)");
    // Started in the body, not the initializer list: run() uses the mutex and condition variable,
    // which are declared after m_thread.
    m_thread = std::make_unique<TestHttpServerThread>(*this);
    m_thread->start();
    std::unique_lock lock(m_mutex);
    m_received.wait(lock, [this] { return m_connections != nullptr; });
}

TestHttpServer::~TestHttpServer()
{
    // The thread must end before the members it uses are destroyed.
    m_thread->quit();
    m_thread->wait();
    // The thread's last act is to clear m_connections under the lock; waiting for that here makes the
    // end of the thread visible to race checkers that do not see inside QThread::wait.
    std::unique_lock lock(m_mutex);
    m_received.wait(lock, [this] { return m_connections == nullptr; });
}

void TestHttpServer::serverReady(TestHttpConnections* connections, quint16 port)
{
    const std::lock_guard lock(m_mutex);
    m_connections = connections;
    // The closing call passes nullptr and leaves the last port in place.
    if (connections != nullptr)
        m_port = port;
    m_received.notify_all();
}

TestHttpServer::Route TestHttpServer::Route::ok(QByteArray body)
{
    Route route;
    route.body = std::move(body);
    return route;
}

TestHttpServer::Route TestHttpServer::Route::faulty(Fault fault, QByteArray body)
{
    Route route = ok(std::move(body));
    route.fault = fault;
    return route;
}

TestHttpServer::Route TestHttpServer::Route::redirect(QByteArray location)
{
    Route route;
    route.status = 302;
    route.reason = "Found";
    route.headers = {{"Location", std::move(location)}};
    return route;
}

QString TestHttpServer::url(const QString& path) const
{
    return url(QStringLiteral("127.0.0.1"), path);
}

QString TestHttpServer::url(const QString& host, const QString& path) const
{
    const QString scheme =
        m_options.certificateChainFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    // The path goes in last, so an escape in it such as %20 is not taken for a place marker by a
    // later arg().
    return QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(port()).arg(path);
}

void TestHttpServer::setRoute(const QByteArray& path, Route route)
{
    setRouteSequence(path, {std::move(route)});
}

void TestHttpServer::setRouteSequence(const QByteArray& path, QList<Route> routes)
{
    const std::lock_guard lock(m_mutex);
    m_routes.insert(path, std::move(routes));
}

void TestHttpServer::setRedirectChain(const QByteArray& path, int hops, Route last)
{
    QByteArray from = path;
    // With "/a" and 2 hops, /a redirects to /a/1 and that to /a/2, which answers last. With 0
    // hops, path itself answers last.
    for (int hop = 1; hop <= hops; ++hop) {
        const QByteArray to = path + '/' + QByteArray::number(hop);
        setRoute(from, Route::redirect(to));
        from = to;
    }
    setRoute(from, std::move(last));
}

QList<QByteArray> TestHttpServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

bool TestHttpServer::waitForRequests(int count, int timeoutMs) const
{
    // The count covers the server's whole life, not just requests since this call, so it may be
    // satisfied at once.
    std::unique_lock lock(m_mutex);
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_requests.size() >= count; });
}

void TestHttpServer::releaseStalls()
{
    // Held while queueing, since run() clears the pointer under the same lock before the object
    // goes away.
    const std::lock_guard lock(m_mutex);
    if (m_connections != nullptr)
        QMetaObject::invokeMethod(m_connections, "releaseStalls", Qt::QueuedConnection);
}

TestHttpServer::Route TestHttpServer::routeFor(const QByteArray& path)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_routes.find(path);
    // Routes A, B answer A, B, B and so on: the front one is used up while others follow. An empty
    // list counts as an unknown path.
    if (found != m_routes.end() && !found->isEmpty())
        return found->size() > 1 ? found->takeFirst() : found->constFirst();
    Route missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "<html><body>no such page</body></html>";
    return missing;
}

int TestHttpServer::connectionsAccepted() const
{
    const std::lock_guard lock(m_mutex);
    return m_connectionsAccepted;
}

void TestHttpServer::recordConnection()
{
    const std::lock_guard lock(m_mutex);
    ++m_connectionsAccepted;
}

void TestHttpServer::recordRequest(const QByteArray& raw)
{
    const std::lock_guard lock(m_mutex);
    m_requests.append(raw);
    m_received.notify_all();
}

} // namespace morlix::test

#include "TestHttpServer.moc"
