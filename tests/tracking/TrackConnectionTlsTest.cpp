/*
 * Checks the tracking link over TLS: a server whose certificate is verified gets the same login as
 * over plain TCP, and any failure of that check keeps the login back. Two private authorities
 * issue the certificates, one that the client is told to accept and one it does not know. The peer
 * counts handshakes and finished connections apart, which tells a refused certificate from a link
 * that was not tried. Each round makes its own peer first, because make both builds and starts the
 * connection.
 */
#include "TrackTestData.h"

#include "common/IniFile.h"
#include "support/FakeClock.h"
#include "support/FakeMessageBoxes.h"
#include "support/TestCertificates.h"
#include "support/WaitUntil.h"
#include "tracking/TrackConnection.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <memory>

namespace morlix::test {
namespace {

// The tracking server's side of a TLS link on 127.0.0.1. It greets each client once the handshake
// is done and keeps what the client sends after that; a client that refuses the certificate never
// becomes one of its connections.
class TlsTrackServerPeer
{
public:
    explicit TlsTrackServerPeer(const TestCertificates::Pair& pair)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(QSslCertificate::fromPath(pair.chainFile));
        QFile key(pair.keyFile);
        if (key.open(QIODevice::ReadOnly))
            configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        // The server asks its clients for no certificate; the checking under test is the client's
        // alone.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        // Counts handshakes as they begin, so those that fail later are included.
        QObject::connect(&m_server, &QSslServer::startedEncryptionHandshake, &m_server,
                         [this](QSslSocket*) { ++m_handshakes; });
        // The signal comes when a socket is ready in the queue, which for QSslServer is after the
        // handshake. The greeting is therefore written over an encrypted link.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { m_received += socket->readAll(); });
                socket->write(buildTrackPacket(ptConnected));
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    int handshakes() const { return m_handshakes; }
    int connections() const { return m_connections; }
    const QByteArray& received() const { return m_received; }

private:
    QSslServer m_server;
    int m_handshakes = 0;
    int m_connections = 0;
    QByteArray m_received;
};

class TrackConnectionTlsTest : public ::testing::Test
{
protected:
    // The certificates are made once and shared by the tests of this suite. s_contest signs a
    // usable pair and one issued for another host name; s_stranger signs a pair that s_contest's
    // file cannot vouch for.
    static void SetUpTestSuite()
    {
        s_contest = new TestCertificates;
        s_stranger = new TestCertificates;
        s_good = s_contest->makePair(QStringLiteral("track"));
        s_otherHost = s_contest->makePair(QStringLiteral("other"), {{QStringLiteral("other.example")}, 30});
        s_unknown = s_stranger->makePair(QStringLiteral("unknown"));
    }
    static void TearDownTestSuite()
    {
        delete s_contest;
        delete s_stranger;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs with certificates that
        // could not be made.
        ASSERT_TRUE(s_contest->ok()) << s_contest->error().toStdString();
        ASSERT_TRUE(s_stranger->ok()) << s_stranger->error().toStdString();
    }

    void make(quint16 port, const QString& caFile, const QString& host = QStringLiteral("127.0.0.1"))
    {
        TrackConnection::Settings settings;
        // The third value turns TLS on; the other settings keep their defaults apart from the ids
        // and the authorities file.
        settings.server = {host, QString::number(port), true};
        settings.userId = "1001X56789";
        settings.serverId = 12;
        settings.trust.caFile = caFile;
        m_connection = std::make_unique<TrackConnection>(settings, m_clock, m_boxes);
        QObject::connect(m_connection.get(), &TrackConnection::trackLog, m_connection.get(),
                         [this](const QString& line) { m_log.append(line); });
        QObject::connect(m_connection.get(), &TrackConnection::trackStateChanged, m_connection.get(),
                         [this](bool connected) { m_states.push_back(connected); });
        // Starts at once, after the slots are attached, so the peer must already be listening when
        // make is called.
        m_connection->Start();
    }

    bool loggedContaining(const QString& text) const
    {
        return std::any_of(m_log.begin(), m_log.end(),
                           [&](const QString& line) { return line.contains(text); });
    }

    static inline TestCertificates* s_contest = nullptr;
    static inline TestCertificates* s_stranger = nullptr;
    static inline TestCertificates::Pair s_good;
    static inline TestCertificates::Pair s_otherHost;
    static inline TestCertificates::Pair s_unknown;

    FakeClock m_clock;
    FakeMessageBoxes m_boxes;
    std::unique_ptr<TrackConnection> m_connection;
    QStringList m_log;
    std::vector<bool> m_states;
};

TEST_F(TrackConnectionTlsTest, VerifiedLinkLogsInAsOverPlainTcp)
{
    // The certificate has to be accepted both for the address and for the name, since the client
    // checks the host it was given.
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        TlsTrackServerPeer peer(s_good);
        make(peer.port(), s_contest->caFile(), host);
        ASSERT_TRUE(waitUntil([&] { return peer.received().size() >= TrackRequestSize; }));
        EXPECT_EQ(peer.received()[7], ptLogin);
        EXPECT_EQ(peer.received().sliced(33, 10), QByteArray("1001X56789"));
        EXPECT_EQ(m_states, std::vector<bool>{true});
        EXPECT_TRUE(m_connection->heartbeatTimerEnabled());
        EXPECT_TRUE(loggedContaining(QStringLiteral("已连接上服务器。")));
        // The connection goes before its peer, so the peer's end cannot add a state to the list
        // that the next round starts with.
        m_connection.reset();
        m_states.clear();
    }
}

// The login packet never leaves over a link whose certificate failed, or without usable authorities;
// the link is tried again later, as after any failed connection.
TEST_F(TrackConnectionTlsTest, UnverifiedLinkNeverCarriesTheLogin)
{
    struct Case
    {
        const char* name;
        const TestCertificates::Pair* server;
        QString caFile;
        QString logged;
    };
    const QString missing = QStringLiteral("/nonexistent/contest-ca.pem");
    // In turn: a certificate from an authority the client does not know, one from the right
    // authority for another host, a good one checked without the contest file, and a file of
    // authorities that does not exist. The first three are logged with the host, the last with the
    // file's path.
    const Case cases[] = {
        {"unknown authority", &s_unknown, s_contest->caFile(),
         QStringLiteral("无法验证服务器证书：127.0.0.1")},
        {"another host", &s_otherHost, s_contest->caFile(), QStringLiteral("无法验证服务器证书：127.0.0.1")},
        {"system authorities only", &s_good, QString(), QStringLiteral("无法验证服务器证书：127.0.0.1")},
        {"missing authorities file", &s_good, missing, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTrackServerPeer peer(*c.server);
        make(peer.port(), c.caFile);
        // A pending retry is the sign that the attempt has failed for good, so the checks below
        // look at a finished attempt and not at one still under way.
        ASSERT_TRUE(waitUntil([&] { return m_connection->retryPendingMs() > 0; }));
        EXPECT_TRUE(loggedContaining(c.logged)) << m_log.join(u'\n').toStdString();
        EXPECT_EQ(peer.connections(), 0);
        EXPECT_TRUE(peer.received().isEmpty());
        EXPECT_FALSE(m_connection->heartbeatTimerEnabled());
        // The link must not be reported as connected even for a moment, although TCP itself did
        // connect in the first three cases.
        EXPECT_EQ(std::count(m_states.begin(), m_states.end(), true), 0);
        if (c.caFile == missing) {
            // Here the attempt ends before any TLS traffic, whereas a refused certificate comes to
            // light during a handshake.
            EXPECT_EQ(peer.handshakes(), 0) << "no connection is made without authorities";
        }
        m_connection.reset();
        m_log.clear();
        m_states.clear();
    }
}

TEST(TrackServerAddressSetting, TlsIsOnlyForANonZeroValue)
{
    struct Case
    {
        QByteArray lines;
        bool tls;
    };
    // A missing key and a value that is not a number both count as off, and the key's letter case
    // makes no difference.
    const Case cases[] = {
        {"ip=track.example\r\n", false}, {"TLS=0\r\n", false}, {"TLS=1\r\n", true}, {"tls=1\r\n", true},
        {"TLS=yes\r\n", false},
    };
    for (const Case& c : cases) {
        const IniFile config = IniFile::fromBytes("[track]\r\n" + c.lines);
        EXPECT_EQ(readTrackServerAddress(config).tls, c.tls) << c.lines.toStdString();
    }
}

} // namespace
} // namespace morlix::test
