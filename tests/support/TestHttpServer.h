#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;

namespace morlix::test {

class TestHttpConnections;

// A small HTTP server on 127.0.0.1 for staging faults. It runs on its own thread, so a test may
// block in a download while the server answers. Paths are matched without the query. The test entry
// provides the application object it needs.
class TestHttpServer
{
public:
    struct Options
    {
        // HTTPS with this certificate chain (PEM, the server's first) and key when both are set.
        QString certificateChainFile;
        QString keyFile;
        // Answers an HTTP/1.1 request that does not ask to close as HTTP/1.1 and keeps the connection
        // open for the next request; otherwise every reply is HTTP/1.0 and closes its connection.
        bool keepAlive = false;
    };

    enum class Fault {
        None,
        // Closes the connection as soon as the request is read; sends nothing.
        DropConnection,
        // States the full Content-Length, sends half of the body, closes.
        CutShort,
        // Sends nothing and keeps the connection open until releaseStalls() or the server ends.
        Stall,
        // Sends the headers and the first half of the body, then holds the connection open.
        StallMidBody,
        // No Content-Length: the body ends when the server closes the connection.
        CloseDelimited,
    };

    struct Route
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Fault fault = Fault::None;

        static Route ok(QByteArray body);
        static Route faulty(Fault fault, QByteArray body = {});
        static Route redirect(QByteArray location);
    };

    TestHttpServer();
    explicit TestHttpServer(Options options);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    quint16 port() const
    {
        const std::lock_guard lock(m_mutex);
        return m_port;
    }
    // "http://127.0.0.1:<port>" + path, or https when the server speaks TLS.
    QString url(const QString& path) const;
    // The same with another name of this machine, such as "localhost".
    QString url(const QString& host, const QString& path) const;
    const Options& options() const { return m_options; }

    void setRoute(const QByteArray& path, Route route);
    // Each request to `path` takes the next route of `routes`; the last one stays.
    void setRouteSequence(const QByteArray& path, QList<Route> routes);
    // path -> path/1 -> ... -> path/<hops> answering `last`: a chain of `hops` redirects.
    void setRedirectChain(const QByteArray& path, int hops, Route last);
    // Unknown paths answer 404 "Not Found" with a small page.

    // Raw bytes of every request received, in order of arrival.
    QList<QByteArray> requests() const;
    // Connections accepted (over TLS: whose handshake completed).
    int connectionsAccepted() const;
    // Blocks until at least `count` requests were received; false after `timeoutMs`.
    bool waitForRequests(int count, int timeoutMs) const;
    // Ends every stalled connection (closing it), soon after the call.
    void releaseStalls();

    // Used by the connection handler on the server thread.
    Route routeFor(const QByteArray& path);
    void recordRequest(const QByteArray& raw);
    void recordConnection();
    void serverReady(TestHttpConnections* connections, quint16 port);

private:
    const Options m_options;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    // Set while the server thread runs; guarded by m_mutex.
    TestHttpConnections* m_connections = nullptr;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_received;
    QHash<QByteArray, QList<Route>> m_routes;
    QList<QByteArray> m_requests;
    int m_connectionsAccepted = 0;
};

} // namespace morlix::test
