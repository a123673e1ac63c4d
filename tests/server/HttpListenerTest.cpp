/*
 * Tests the HTTP listener over real loopback sockets, with the listener and its clients in one
 * thread. start() installs a handler that counts requests and echoes path and body, so a test can
 * tell a served request from one the listener refused itself. Waiting has to go through
 * waitUntil(), which keeps the event loop running for both sides. Deadlines follow the fake clock,
 * which tests advance inside their waits, so timeouts of many seconds pass quickly.
 */
#include "http/HttpListener.h"
#include "FakeClock.h"
#include "WaitUntil.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace morlix::test {
namespace {

using server::HttpLimits;
using server::HttpListener;
using server::HttpRequest;
using server::HttpResponse;

// A raw connection to the listener in this thread; every wait runs the event loop, so the listener
// serves while the test waits.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        waitUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }

    void send(const QByteArray& bytes) { m_socket.write(bytes); }

    // Waits until `text` has come, or the server closed; true when it came.
    bool receives(const QByteArray& text)
    {
        waitUntil([&] {
            // Bytes are collected across calls, so text that came during an earlier wait is found
            // at once.
            m_received += m_socket.readAll();
            return m_received.contains(text) || closed();
        });
        // Checked again because the wait also ends when the connection closes.
        return m_received.contains(text);
    }

    // Waits until the server closes the connection.
    bool closedByServer(const std::function<void()>& whileWaiting = {})
    {
        return waitUntil([&] {
            // Runs on every poll, which is how a test moves the fake clock while it waits. The
            // default is an empty function, which must not be called.
            if (whileWaiting)
                whileWaiting();
            m_received += m_socket.readAll();
            return closed();
        });
    }

    QByteArray received() const { return m_received; }
    QTcpSocket& socket() { return m_socket; }

private:
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket m_socket;
    QByteArray m_received;
};

class HttpListenerTest : public ::testing::Test
{
protected:
    void start(HttpLimits limits = {})
    {
        m_listener = std::make_unique<HttpListener>(m_clock, limits, [this](const HttpRequest& request) {
            ++m_served;
            // The reply is 32 MiB so that it does not fit into the socket buffers when the client
            // stops reading.
            if (request.target.path() == QStringLiteral("/big"))
                return HttpResponse::plain(200, QByteArray(32 * 1024 * 1024, 'x'));
            return HttpResponse::plain(200, "ok " + request.target.path().toLatin1() + ' ' + request.body);
        });
        // The sweep runs on real time, so a short interval lets a deadline passed on the fake
        // clock be noticed soon.
        m_listener->setSweepIntervalMs(5);
        // Port 0 lets the system pick a free one, so tests do not collide. A returned 0 means that
        // listening failed.
        m_port = m_listener->listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(m_port, 0);
    }

    // "HTTP/1.1 431" is exactly 12 characters: eight for the version, a space and three digits.
    static QByteArray status(const QByteArray& reply) { return reply.left(12); }

    // Declared before the listener that is built with it, so it is destroyed after it.
    FakeClock m_clock;
    std::unique_ptr<HttpListener> m_listener;
    quint16 m_port = 0;
    int m_served = 0;
};

TEST_F(HttpListenerTest, RefusesOversizedMalformedAndAmbiguousRequestsAndCloses)
{
    start();
    const QByteArray huge(20 * 1024, 'a');
    // The first head never ends, so it must be refused by size alone, and the announced body is
    // refused with only four bytes sent. The garbage gives its length of 9 because a plain literal
    // would stop at its zero byte.
    const struct
    {
        const char* name;
        QByteArray request;
        QByteArray status;
    } cases[] = {
        {"head past 16 KiB, no blank line yet", "GET /" + huge, "HTTP/1.1 431"},
        {"header past 16 KiB", "GET / HTTP/1.0\r\nX-A: " + huge + "\r\n\r\n", "HTTP/1.1 431"},
        {"announced body past 64 KiB", "POST /a HTTP/1.0\r\nContent-Length: 100000000000\r\n\r\nxxxx",
         "HTTP/1.1 413"},
        {"length abc", "POST /a HTTP/1.0\r\nContent-Length: abc\r\n\r\n", "HTTP/1.1 400"},
        {"conflicting lengths", "POST /a HTTP/1.0\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         "HTTP/1.1 400"},
        {"length and chunked", "POST /a HTTP/1.0\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n0",
         "HTTP/1.1 400"},
        {"garbage", QByteArray("\x16\x03\x01\x02\x00\r\n\r\n", 9), "HTTP/1.1 400"},
    };
    for (const auto& c : cases) {
        RawClient client(m_port);
        client.send(c.request);
        EXPECT_TRUE(client.closedByServer()) << c.name;
        EXPECT_EQ(status(client.received()), c.status) << c.name;
        EXPECT_TRUE(client.received().contains("Connection: close")) << c.name;
    }
    // Every refusal comes from the listener itself, before the handler is reached.
    EXPECT_EQ(m_served, 0);
}

TEST_F(HttpListenerTest, KeepsAliveAnswersPipelinedRequestsInTurnAndClosesHttp10)
{
    start();
    RawClient kept(m_port);
    // Both requests go out in one write, so the second is already waiting when the first is
    // handled. Its body must be cut by its length of 3.
    kept.send(
        "GET /one HTTP/1.1\r\nHost: a\r\n\r\nPOST /two HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_TRUE(kept.receives("ok /two abc"));
    EXPECT_TRUE(kept.received().contains("ok /one "));
    EXPECT_LT(kept.received().indexOf("ok /one"), kept.received().indexOf("ok /two"));
    // HTTP/1.1 keeps the connection open without asking, while the HTTP/1.0 request below is
    // closed after its reply.
    EXPECT_EQ(kept.socket().state(), QAbstractSocket::ConnectedState);

    RawClient once(m_port);
    once.send("GET /three HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(once.closedByServer());
    EXPECT_TRUE(once.received().contains("ok /three"));
}

TEST_F(HttpListenerTest, CutsOffSlowRequestsAndIdleConnectionsAtTheirDeadlines)
{
    HttpLimits limits;
    limits.requestTimeoutMs = 15'000;
    limits.idleTimeoutMs = 30'000;
    start(limits);
    // Each poll moves the clock by half a second, so the request limit takes about 30 polls and
    // the idle limit about 60.
    const auto tick = [this] { m_clock.advanceMs(500); };

    RawClient slow(m_port);
    slow.send("GET / HTTP/1.1\r\nHost: a\r\nX-Slow: ");
    EXPECT_TRUE(slow.closedByServer(tick));
    EXPECT_EQ(status(slow.received()), QByteArray("HTTP/1.1 408"));

    RawClient slowBody(m_port);
    // Only 3 of the 10 announced bytes come, so the deadline has to cover the body as well as the
    // head.
    slowBody.send("POST / HTTP/1.0\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_TRUE(slowBody.closedByServer(tick));
    EXPECT_EQ(status(slowBody.received()), QByteArray("HTTP/1.1 408"));

    RawClient idle(m_port);
    EXPECT_TRUE(idle.closedByServer(tick));
    // A connection that never started a request is closed without a reply, so no 408 appears.
    EXPECT_TRUE(idle.received().isEmpty());

    RawClient keptIdle(m_port);
    keptIdle.send("GET /x HTTP/1.1\r\nHost: a\r\n\r\n");
    // The clock stands still until the reply is in, so the close that follows is due to idling
    // alone.
    EXPECT_TRUE(keptIdle.receives("ok /x"));
    EXPECT_TRUE(keptIdle.closedByServer(tick));
    // Only the last client sent a complete request.
    EXPECT_EQ(m_served, 1);
}

TEST_F(HttpListenerTest, AClientThatStopsReadingItsReplyIsCutOff)
{
    start();
    RawClient reader(m_port);
    // Qt then holds at most one unread byte, and as nothing reads it, the system's buffers fill up
    // and the server can no longer send.
    reader.socket().setReadBufferSize(1);
    reader.send("GET /big HTTP/1.1\r\nHost: a\r\n\r\n");
    waitUntil([this] { return m_served == 1; });
    // While bytes still go out, the deadline moves on; once the client's buffers are full it passes.
    EXPECT_TRUE(waitUntil([this] {
        m_clock.advanceMs(1000);
        return m_listener->connectionCount() == 0;
    }));
}

TEST_F(HttpListenerTest, ConnectionsOverTheCapWaitUntilOneCloses)
{
    HttpLimits limits;
    limits.maxConnections = 2;
    start(limits);
    RawClient first(m_port);
    RawClient second(m_port);
    // Both places must be taken before the third client connects, or it could get one of them.
    waitUntil([&] { return m_listener->connectionCount() == 2; });
    RawClient waiting(m_port); // the kernel completes the handshake; the listener does not take it
    waiting.send("GET /waiting HTTP/1.0\r\n\r\n");
    second.send("GET /second HTTP/1.1\r\nHost: a\r\n\r\n");
    // This reply shows that the listener is still serving, so the silence towards the waiting
    // client comes from the cap and not from a lack of time.
    EXPECT_TRUE(second.receives("ok /second"));
    EXPECT_EQ(m_listener->connectionCount(), 2);
    EXPECT_TRUE(waiting.received().isEmpty());

    // Leaving frees a place. The waiting client's request was sent long before, so it is answered
    // without sending anything again.
    first.socket().disconnectFromHost();
    EXPECT_TRUE(waiting.closedByServer());
    EXPECT_TRUE(waiting.received().contains("ok /waiting"));
}

} // namespace
} // namespace morlix::test
