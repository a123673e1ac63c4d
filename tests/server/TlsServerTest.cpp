/*
 * Runs real server processes with a TLS certificate and talks to their HTTP and tracking ports,
 * both over TLS and in the clear. Most tests share one server started for the suite; those that
 * reload certificates or try other start options launch their own. Files come from one
 * TestCertificates object, whose authority the clients are told to trust. The reload test swaps
 * files on disk, sends a hangup and waits for the server's message before it connects again.
 */
#include "ContestClient.h"
#include "ServerProcess.h"
#include "TestCertificates.h"
#include "TrackClient.h"

#include "common/IniFile.h"
#include "protocol/TrackProtocol.h"

#include <QFile>
#include <QSslSocket>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morlix::test {
namespace {

// Upper limit in milliseconds for each single wait, not for a whole test.
constexpr int waitMs = 10000;

QStringList tlsArguments(const TestCertificates::Pair& pair)
{
    return {QStringLiteral("--tls-cert"), pair.chainFile, QStringLiteral("--tls-key"), pair.keyFile};
}

// QFile::copy refuses to overwrite, so the target goes first. For a moment there is no file, so
// call this before the hangup that makes the server read it. Owner-only permissions are set
// because a key open to other users is refused.
bool replaceFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// A plain connection that sends `bytes` and collects what comes back until the server closes it.
QByteArray plainExchange(quint16 port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(waitMs);
    socket.write(bytes);
    QByteArray received;
    // waitForReadyRead returns false both when the peer closes and when the time runs out; the
    // socket's state afterwards tells the two apart.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(waitMs))
        received += socket.readAll();
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState) << "the server kept the connection";
    // Picks up bytes that arrived together with the close, after the loop's last read.
    return received + socket.readAll();
}

// The certificate a new TLS connection to the port is shown.
QSslCertificate certificateServedOn(quint16 port, const QString& caFile)
{
    QSslSocket socket;
    QSslConfiguration configuration = socket.sslConfiguration();
    // Replaces the default authorities, so the handshake succeeds only for a certificate that
    // chains to the given file.
    configuration.setCaCertificates(QSslCertificate::fromPath(caFile));
    socket.setSslConfiguration(configuration);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    // A failed or timed-out handshake gives a null certificate, which differs from any real one in
    // the callers' comparisons.
    if (!socket.waitForEncrypted(waitMs))
        return QSslCertificate();
    return socket.peerCertificate();
}

class TlsServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_certificates = std::make_unique<TestCertificates>();
        s_pair = s_certificates->makePair(QStringLiteral("server"));
        ASSERT_TRUE(s_certificates->ok()) << s_certificates->error().toStdString();
        s_server = std::make_unique<ServerProcess>(tlsArguments(s_pair));
        ASSERT_TRUE(s_server->start()) << s_server->errors().toStdString();
    }
    static void TearDownTestSuite()
    {
        // The process ends before the certificate files it was started with are released.
        s_server.reset();
        s_certificates.reset();
    }

    // A failed assertion in SetUpTestSuite leaves it early, possibly with no server; this check
    // keeps a test from dereferencing a null pointer.
    void SetUp() override { ASSERT_TRUE(s_server && s_server->port() != 0); }

    static std::unique_ptr<ContestClient> httpsClient(const ServerProcess& server)
    {
        auto client = std::make_unique<ContestClient>(server.baseUrl());
        client->setCaFile(s_certificates->caFile());
        return client;
    }

    inline static std::unique_ptr<TestCertificates> s_certificates;
    inline static TestCertificates::Pair s_pair;
    inline static std::unique_ptr<ServerProcess> s_server;
};

TEST_F(TlsServerTest, ServesHttpsAndHandsOutOnlyHttpsAddresses)
{
    EXPECT_TRUE(s_server->baseUrl().startsWith(QStringLiteral("https://")));
    const std::unique_ptr<ContestClient> client = httpsClient(*s_server);
    const HttpReply config = client->get(QStringLiteral("config.ini"));
    ASSERT_EQ(config.status, 200) << config.transportError.toStdString();
    // Searches the whole file, so a plain address under a key not listed below is caught as well.
    EXPECT_FALSE(config.body.contains("http://"));
    const IniFile ini = IniFile::fromBytes(config.body);
    // Each address must start with the server's own base URL, which was checked above to be https.
    for (const auto& [section, key] : {std::pair{"server", "ip1"},
                                       {"server", "vipurl"},
                                       {"HQ", "ip1"},
                                       {"URL", "community"},
                                       {"URL", "news"},
                                       {"URL", "ad"}})
        EXPECT_TRUE(ini.readString(QString::fromLatin1(section), QString::fromLatin1(key), {})
                        .startsWith(s_server->baseUrl()))
            << section << '/' << key;
    EXPECT_EQ(ini.readString(QStringLiteral("track"), QStringLiteral("TLS"), {}), QStringLiteral("1"));

    for (const char* page : {"vipsite/cq/pmd.txt", "community/ad.txt", "community/news.html", "community/"}) {
        const HttpReply reply = client->get(QString::fromLatin1(page));
        EXPECT_EQ(reply.status, 200) << page;
        EXPECT_FALSE(reply.body.contains("http://")) << page;
    }

    // The keys have to be loaded before login, as in the other tests that sign in.
    ASSERT_TRUE(client->loadKeys());
    const HttpReply login = client->login(QStringLiteral("site1"), "demo", "demo123", 1, false);
    EXPECT_TRUE(login.body.startsWith("0:"));
    client->setFreshConnections(true);
    EXPECT_EQ(client->get(QStringLiteral("hq1/BinStock.dll?stock=1600000&field=zx")).status, 200);
}

TEST_F(TlsServerTest, PlainClientsOnTheTlsPortsGetNothingAndAreClosed)
{
    // The request is valid HTTP, so an empty answer shows that the port does not fall back to
    // plain text.
    EXPECT_TRUE(plainExchange(s_server->port(), "GET /config.ini HTTP/1.0\r\n\r\n").isEmpty());
    // A tracking client waits for its greeting: a TLS port never sends it in the clear.
    EXPECT_TRUE(plainExchange(s_server->trackPort(), QByteArray(192, '\0')).isEmpty());
}

TEST_F(TlsServerTest, ClientsThatNeverHandshakeDoNotKeepAGoodClientOut)
{
    // Holding the sockets here keeps them open until the test ends: 100 on each of the two ports,
    // 200 in total, none of which sends a byte.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (const quint16 port : {s_server->port(), s_server->trackPort()}) {
        for (int i = 0; i < 100; ++i) {
            silent.push_back(std::make_unique<QTcpSocket>());
            silent.back()->connectToHost(QHostAddress::LocalHost, port);
            silent.back()->waitForConnected(waitMs);
        }
    }
    const std::unique_ptr<ContestClient> client = httpsClient(*s_server);
    client->setFreshConnections(true);
    EXPECT_EQ(client->get(QStringLiteral("site1/client/online.asp")).status, 200);
    TrackClient link(s_server->trackPort(), QHostAddress::LocalHost, s_certificates->caFile());
    // The greeting arrives without a request, so reading it proves that the tracking port
    // completed a handshake despite the silent connections.
    EXPECT_EQ(link.read(TrackHeaderSize), buildTrackPacket(ptConnected));
}

TEST_F(TlsServerTest, HangupServesARenewedCertificateToNewConnectionsAndKeepsOpenLinks)
{
    const TestCertificates::Pair renewed =
        s_certificates->makePair(QStringLiteral("renewed"),
                                 {.hosts = {QStringLiteral("127.0.0.1"), QStringLiteral("renewed.example")}});
    const QString otherKey = s_certificates->makeKey(QStringLiteral("unrelated"));
    ASSERT_TRUE(s_certificates->ok()) << s_certificates->error().toStdString();
    // The server gets copies under names of its own, so swapping them leaves s_pair intact for the
    // other tests.
    const TestCertificates::Pair live{s_certificates->path(QStringLiteral("live.pem")),
                                      s_certificates->path(QStringLiteral("live.key"))};
    ASSERT_TRUE(replaceFile(s_pair.chainFile, live.chainFile) && replaceFile(s_pair.keyFile, live.keyFile));
    ServerProcess server(tlsArguments(live));
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    const std::unique_ptr<ContestClient> client = httpsClient(server);
    ASSERT_TRUE(client->loadKeys());
    const HttpReply login = client->login(QStringLiteral("site1"), "demo", "demo123", 1, false);
    // mid(2) cuts the leading "0:" of a successful reply before the account key is read.
    const QByteArray key = ContestClient::accountKeyOf(login.body.mid(2));
    TrackClient link(server.trackPort(), QHostAddress::LocalHost, s_certificates->caFile());
    ASSERT_EQ(TrackHeader::fromBytes(link.login(key, 1).left(TrackHeaderSize))->Type, ptLoginOk);
    // Taken from the link opened before the reload, as the certificate to compare the new one
    // with.
    const QSslCertificate first = link.socket().peerCertificate();

    ASSERT_TRUE(replaceFile(renewed.chainFile, live.chainFile) && replaceFile(renewed.keyFile, live.keyFile));
    server.hangUp();
    // Connecting before this message could still show the old certificate.
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Reloaded the TLS certificate"), waitMs));
    const QSslCertificate served = certificateServedOn(server.port(), s_certificates->caFile());
    EXPECT_NE(served, first);
    // The first certificate in the chain file is the server's own, the one a peer presents as its
    // identity.
    EXPECT_EQ(served, QSslCertificate::fromPath(renewed.chainFile).value(0));
    EXPECT_EQ(certificateServedOn(server.trackPort(), s_certificates->caFile()), served);
    // The link was opened under the old certificate; an answered heartbeat shows that the reload
    // did not cut it.
    link.send(BuildTrackRequest(ptHeartbeat, key, 1));
    EXPECT_EQ(link.packet(), buildTrackPacket(ptHeartbeat));

    // A key that does not fit: the renewed pair stays in use.
    ASSERT_TRUE(replaceFile(otherKey, live.keyFile));
    server.hangUp();
    // The refusal goes to the error output, while a successful reload is announced on the standard
    // output.
    EXPECT_TRUE(server.waitForErrorOutput(QStringLiteral("kept the TLS certificate in use"), waitMs));
    EXPECT_EQ(certificateServedOn(server.port(), s_certificates->caFile()), served);
}

TEST_F(TlsServerTest, RefusesToStartWithABadPairAndWarnsOfAnUnnamedHost)
{
    // The key is well formed but newly made, so it cannot match the certificate; start() must fail
    // and leave the reason in errors().
    ServerProcess mismatched({QStringLiteral("--tls-cert"), s_pair.chainFile, QStringLiteral("--tls-key"),
                              s_certificates->makeKey(QStringLiteral("stray"))});
    EXPECT_FALSE(mismatched.start());
    EXPECT_TRUE(mismatched.errors().contains(QStringLiteral("does not belong to the certificate")))
        << mismatched.errors().toStdString();

    // With a TLS pair given, a public address in plain http is refused at start rather than handed
    // out to clients.
    ServerProcess plainAddress(tlsArguments(s_pair) + QStringList{QStringLiteral("--public-url"),
                                                                  QStringLiteral("http://127.0.0.1:1/")});
    EXPECT_FALSE(plainAddress.start());
    EXPECT_TRUE(plainAddress.errors().contains(QStringLiteral("must begin with https://")))
        << plainAddress.errors().toStdString();

    // A host the certificate does not name only earns a warning: the server must start, and the
    // text appears on its error output.
    ServerProcess elsewhere(
        tlsArguments(s_pair) +
        QStringList{QStringLiteral("--public-url"), QStringLiteral("https://contest.example:8000/")});
    ASSERT_TRUE(elsewhere.start()) << elsewhere.errors().toStdString();
    EXPECT_TRUE(elsewhere.waitForErrorOutput(QStringLiteral("does not name contest.example"), waitMs))
        << elsewhere.errorOutput().toStdString();
}

} // namespace
} // namespace morlix::test
