/*
 * Drives a TLS acceptor on a loopback port with real client sockets, to check which connections
 * reach the hand-out callback and when the others are dropped. The certificates are made once for
 * the suite; each test gets a fresh fixture and has to call start() first, which builds the
 * acceptor and fills in the port the clients connect to. The callback counts a connection and
 * writes one line to it, so a client that reads the line proves the hand-out from its own side.
 */
#include "net/ConnectionAcceptor.h"
#include "tls/TlsCertificatePair.h"

#include "TestCertificates.h"
#include "WaitUntil.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morlix::test {
namespace {

using server::ConnectionAcceptor;
using server::TlsCertificatePair;

class ConnectionAcceptorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_certificates = std::make_unique<TestCertificates>();
        s_pair = s_certificates->makePair(QStringLiteral("server"));
    }
    static void TearDownTestSuite() { s_certificates.reset(); }

    void start(ConnectionAcceptor::HandshakeLimits limits)
    {
        ASSERT_TRUE(s_certificates->ok()) << s_certificates->error().toStdString();
        const Result<TlsCertificatePair> pair =
            TlsCertificatePair::load(s_pair.chainFile, s_pair.keyFile, QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(pair.ok()) << pair.error().toStdString();
        m_acceptor = std::make_unique<ConnectionAcceptor>([this](QTcpSocket* socket) {
            ++m_handedOut;
            socket->write("ready\n");
        });
        m_acceptor->useTls(pair->serverConfiguration(), limits);
        // Port 0 lets the system pick a free one, so runs side by side do not collide; the port it
        // picked is kept for the clients.
        m_port = m_acceptor->listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(m_port, 0);
    }

    // A client that verifies the server against the test authority and waits for its first line.
    bool goodClientGetsIn()
    {
        QSslSocket client;
        QSslConfiguration configuration = client.sslConfiguration();
        configuration.setCaCertificates(QSslCertificate::fromPath(s_certificates->caFile()));
        client.setSslConfiguration(configuration);
        client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
        // The line is written only at hand-out, so reading it shows that the handshake was
        // finished and the certificate accepted: a client socket verifies its peer by default and
        // drops the connection when that fails.
        return waitUntil([&] { return client.canReadLine(); }) && client.readLine() == "ready\n";
    }

    static bool closed(const QTcpSocket& socket)
    {
        // A socket that was never connected is in this state too, so the answer means something
        // only after connectToHost(), which leaves it at once.
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

    inline static std::unique_ptr<TestCertificates> s_certificates;
    inline static TestCertificates::Pair s_pair;
    std::unique_ptr<ConnectionAcceptor> m_acceptor;
    quint16 m_port = 0;
    int m_handedOut = 0;
};

TEST_F(ConnectionAcceptorTest, HandsOutOnlyConnectionsThatFinishTheirHandshakeInTime)
{
    start({.timeoutMs = 300, .maxInHandshake = 100});
    EXPECT_TRUE(goodClientGetsIn());
    EXPECT_EQ(m_handedOut, 1);

    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, m_port);
    // Written before the connection stands, so the socket buffers it and sends it once connected.
    plain.write("GET / HTTP/1.0\r\n\r\n");
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, m_port);
    QTcpSocket stalled;
    stalled.connectToHost(QHostAddress::LocalHost, m_port);
    // The first byte of a client hello, and no more.
    stalled.write("\x16");
    EXPECT_TRUE(waitUntil([&] { return closed(plain) && closed(silent) && closed(stalled); }));
    EXPECT_TRUE(plain.readAll().isEmpty());
    EXPECT_EQ(m_handedOut, 1);
    EXPECT_TRUE(waitUntil([&] { return m_acceptor->handshakesUnderWay() == 0; }));
}

TEST_F(ConnectionAcceptorTest, SilentClientsBeyondTheBoundPushOutTheOldestNotTheNext)
{
    // Far longer than the test: only the bound can close the silent ones.
    start({.timeoutMs = 600'000, .maxInHandshake = 20});
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    // One after the other, so that the server takes them in this order.
    for (int i = 0; i < 100; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& socket = *silent.back();
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    const auto closedCount = [&] {
        return std::count_if(silent.begin(), silent.end(),
                             [](const auto& socket) { return closed(*socket); });
    };
    // 100 clients less the 20 that may stay in handshake leaves 80 closed.
    EXPECT_TRUE(waitUntil([&] { return closedCount() == 80; }));
    EXPECT_EQ(m_acceptor->handshakesUnderWay(), 20);
    EXPECT_TRUE(closed(*silent.front()));
    EXPECT_FALSE(closed(*silent.back()));

    // The 20 places are still full of silent clients, so this one gets in only if another of them
    // gives way.
    EXPECT_TRUE(goodClientGetsIn());
    EXPECT_EQ(m_handedOut, 1);
}

TEST_F(ConnectionAcceptorTest, WhilePausedClientsWaitAndAreHandedOutOnResume)
{
    start({.timeoutMs = 10'000, .maxInHandshake = 100});
    m_acceptor->pause();
    QSslSocket waiting;
    QSslConfiguration configuration = waiting.sslConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(s_certificates->caFile()));
    waiting.setSslConfiguration(configuration);
    waiting.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
    // ConnectedState means TCP only; the TLS handshake follows it, so nothing is handed out yet.
    waitUntil([&] { return waiting.state() == QAbstractSocket::ConnectedState; });
    EXPECT_EQ(m_handedOut, 0);

    m_acceptor->resume();
    EXPECT_TRUE(waitUntil([&] { return waiting.canReadLine(); }));
    EXPECT_EQ(m_handedOut, 1);
}

} // namespace
} // namespace morlix::test
