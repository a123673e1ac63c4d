#include "common/IniFile.h"
#include "protocol/TokenCipher.h"
#include "service/CurlServiceClient.h"
#include "service/TlsTrust.h"
#include "service/vurHTTP.h"
#include "support/FakeClock.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace morlix::test {
namespace {

// Installs a trust for one test and puts the one before it back.
class ScopedTlsTrust
{
public:
    explicit ScopedTlsTrust(TlsTrust trust) : m_before(installedTlsTrust())
    {
        installTlsTrust(std::move(trust));
    }
    ~ScopedTlsTrust() { installTlsTrust(m_before); }
    ScopedTlsTrust(const ScopedTlsTrust&) = delete;
    ScopedTlsTrust& operator=(const ScopedTlsTrust&) = delete;

private:
    TlsTrust m_before;
};

// A contest authority with servers it signed for this machine, for another host and expired, and an
// authority that nobody trusts with a server of its own. Made once: openssl takes a while.
class TlsVerificationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_contest = new TestCertificates;
        s_stranger = new TestCertificates;
        s_good = s_contest->makePair(QStringLiteral("good"));
        s_otherHost = s_contest->makePair(QStringLiteral("other"), {{QStringLiteral("other.example")}, 30});
        s_expired = s_contest->makePair(QStringLiteral("expired"), {{QStringLiteral("127.0.0.1")}, -1});
        s_unknown = s_stranger->makePair(QStringLiteral("unknown"));
    }
    static void TearDownTestSuite()
    {
        delete s_contest;
        delete s_stranger;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_contest->ok()) << s_contest->error().toStdString();
        ASSERT_TRUE(s_stranger->ok()) << s_stranger->error().toStdString();
    }

    static TestHttpServer::Options serving(const TestCertificates::Pair& pair, bool keepAlive = false)
    {
        return {pair.chainFile, pair.keyFile, keepAlive};
    }

    ServiceReply post(CurlServiceClient& service, const QString& url)
    {
        std::optional<ServiceReply> got;
        service.PostServiceRequest({m_clock, m_keys, QStringLiteral("u1")}, url,
                                   {{QStringLiteral("pass"), QStringLiteral("secret")}}, &m_owner,
                                   [&](const ServiceReply& reply) { got = reply; });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        return got.value_or(ServiceReply{});
    }

    static inline TestCertificates* s_contest = nullptr;
    static inline TestCertificates* s_stranger = nullptr;
    static inline TestCertificates::Pair s_good;
    static inline TestCertificates::Pair s_otherHost;
    static inline TestCertificates::Pair s_expired;
    static inline TestCertificates::Pair s_unknown;

    FakeClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7))};
    TokenKeyTable m_keys = TokenKeyTable::fromKeys(
        {"k0a9Z", "Q1w2E", "zx!cv", "55555", "abcde", "M0rl1", "#$%&(", "key_7", "ab8c2", "nine9"});
    QObject m_owner;
};

// Each server certificate against the trust of the client: only a chain to a trusted authority, for
// the host asked for and still valid, lets the request out; otherwise the request (with its
// password) never reaches the server, and the message names the host and the reason.
TEST_F(TlsVerificationTest, RequestLeavesOnlyOverAVerifiedLink)
{
    struct Case
    {
        const char* name;
        const TestCertificates::Pair* server;
        QString host;
        // The contest's authority in [App] CaFile; otherwise the system's alone.
        bool contestCaFile;
        TransferFailure failure;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"trusted by CaFile", &s_good, QStringLiteral("127.0.0.1"), true, TransferFailure::None, ""},
        {"trusted by name", &s_good, QStringLiteral("localhost"), true, TransferFailure::None, ""},
        {"unknown authority", &s_unknown, QStringLiteral("127.0.0.1"), true, TransferFailure::Certificate,
         "self-signed"},
        {"system authorities only", &s_good, QStringLiteral("127.0.0.1"), false, TransferFailure::Certificate,
         "self-signed"},
        {"another host", &s_otherHost, QStringLiteral("127.0.0.1"), true, TransferFailure::Certificate,
         "127.0.0.1"},
        {"expired", &s_expired, QStringLiteral("127.0.0.1"), true, TransferFailure::Certificate, "expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedTlsTrust trust({c.contestCaFile ? s_contest->caFile() : QString()});
        TestHttpServer server(serving(*c.server));
        ASSERT_NE(server.port(), 0);
        server.setRoute("/dll/login.dll", TestHttpServer::Route::ok("0:ok"));
        CurlServiceClient service;

        const ServiceReply reply = post(service, server.url(c.host, QStringLiteral("/dll/login.dll")));
        const RequestCheck check = CheckRequestDone(reply);
        EXPECT_EQ(reply.failure, c.failure);
        if (c.failure == TransferFailure::None) {
            EXPECT_TRUE(check.ok) << check.message.toStdString();
            EXPECT_EQ(reply.body, "0:ok");
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_TRUE(server.requests().constFirst().contains("pass=secret"));
            continue;
        }
        EXPECT_FALSE(check.ok);
        EXPECT_FALSE(reply.requestSent);
        EXPECT_TRUE(check.message.startsWith(QStringLiteral("无法验证服务器证书")))
            << check.message.toStdString();
        EXPECT_TRUE(check.message.contains(c.host)) << check.message.toStdString();
        EXPECT_TRUE(reply.reasonText.contains(QString::fromLatin1(c.reasonPart), Qt::CaseInsensitive))
            << reply.reasonText.toStdString();
        // The host name is checked once the handshake is done, before the request goes.
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

// A missing or unusable authorities file refuses every https request before any connection, with a
// message naming the file; plain http goes on as before, and mending the file lets https out again.
TEST_F(TlsVerificationTest, UnusableCaFileRefusesHttpsUntilMended)
{
    QTemporaryDir folder;
    const QString caFile = folder.filePath(QStringLiteral("contest-ca.pem"));
    TestHttpServer secure(serving(s_good));
    TestHttpServer plain;
    secure.setRoute("/dll/login.dll", TestHttpServer::Route::ok("0:ok"));
    plain.setRoute("/dll/login.dll", TestHttpServer::Route::ok("0:ok"));
    const ScopedTlsTrust trust({caFile});
    CurlServiceClient service;

    for (const QByteArray& content : {QByteArray(), QByteArray("not a certificate\n")}) {
        if (!content.isNull()) {
            QFile file(caFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const ServiceReply refused = post(service, secure.url(QStringLiteral("/dll/login.dll")));
        EXPECT_EQ(refused.failure, TransferFailure::TrustUnavailable);
        const RequestCheck check = CheckRequestDone(refused);
        EXPECT_FALSE(check.ok);
        EXPECT_TRUE(check.message.contains(caFile)) << check.message.toStdString();
        EXPECT_FALSE(checkTlsTrust({caFile}));

        TzypHTTP downloader(TransferPolicy::download().withProxy(ProxyMode::Direct));
        EXPECT_FALSE(downloader.DownloadToText(secure.url(QStringLiteral("/dll/login.dll"))).ok);
        EXPECT_EQ(downloader.LastFailure(), TransferFailure::TrustUnavailable);
        EXPECT_TRUE(downloader.LastError().contains(caFile)) << downloader.LastError().toStdString();

        EXPECT_TRUE(CheckRequestDone(post(service, plain.url(QStringLiteral("/dll/login.dll")))).ok);
    }
    EXPECT_EQ(secure.connectionsAccepted(), 0);

    ASSERT_TRUE(QFile::remove(caFile));
    ASSERT_TRUE(QFile::copy(s_contest->caFile(), caFile));
    EXPECT_TRUE(checkTlsTrust({caFile}));
    EXPECT_TRUE(CheckRequestDone(post(service, secure.url(QStringLiteral("/dll/login.dll")))).ok);
}

// A 307 from the https server would repeat the password in the clear: it is not followed.
TEST_F(TlsVerificationTest, RedirectFromHttpsToHttpIsRefused)
{
    const ScopedTlsTrust trust({s_contest->caFile()});
    TestHttpServer secure(serving(s_good));
    TestHttpServer plain;
    plain.setRoute("/dll/login.dll", TestHttpServer::Route::ok("0:ok"));
    TestHttpServer::Route away =
        TestHttpServer::Route::redirect(plain.url(QStringLiteral("/dll/login.dll")).toUtf8());
    away.status = 307;
    secure.setRoute("/dll/login.dll", away);
    CurlServiceClient service;

    const ServiceReply reply = post(service, secure.url(QStringLiteral("/dll/login.dll")));
    EXPECT_EQ(reply.failure, TransferFailure::InsecureRedirect);
    EXPECT_FALSE(CheckRequestDone(reply).ok);
    EXPECT_EQ(reply.reasonText, ServiceInsecureRedirectText());

    TzypHTTP downloader(TransferPolicy::download().withProxy(ProxyMode::Direct));
    EXPECT_FALSE(downloader.DownloadToText(secure.url(QStringLiteral("/dll/login.dll"))).ok);
    EXPECT_EQ(downloader.LastFailure(), TransferFailure::InsecureRedirect);
    EXPECT_TRUE(plain.requests().isEmpty());
}

// The downloader verifies as the requests do.
TEST_F(TlsVerificationTest, DownloaderRefusesAnUnverifiedServer)
{
    const ScopedTlsTrust trust({s_contest->caFile()});
    TestHttpServer server(serving(s_unknown));
    server.setRoute("/notice.txt", TestHttpServer::Route::ok("news"));
    TzypHTTP downloader(TransferPolicy::download().withProxy(ProxyMode::Direct));

    const TzypHTTP::TextDownload got = downloader.DownloadToText(server.url(QStringLiteral("/notice.txt")));
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(downloader.LastFailure(), TransferFailure::Certificate);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Over https the requests of one client, and downloads one after another, share one connection and
// so one handshake; plain http keeps a connection per request, as HTTP/1.0.
TEST_F(TlsVerificationTest, HttpsReusesConnectionsPlainHttpDoesNot)
{
    const ScopedTlsTrust trust({s_contest->caFile()});
    TestHttpServer secure(serving(s_good, true));
    TestHttpServer::Options keepingAlive;
    keepingAlive.keepAlive = true;
    TestHttpServer plain(keepingAlive);
    for (TestHttpServer* server : {&secure, &plain}) {
        server->setRoute("/dll/money.dll", TestHttpServer::Route::ok("0:100"));
        server->setRoute("/BinStock.dll", TestHttpServer::Route::ok("quotes"));
    }
    CurlServiceClient service;
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        for (TestHttpServer* server : {&secure, &plain}) {
            EXPECT_TRUE(CheckRequestDone(post(service, server->url(QStringLiteral("/dll/money.dll")))).ok);
            TzypHTTP downloader(TransferPolicy::download().withProxy(ProxyMode::Direct));
            EXPECT_TRUE(downloader.DownloadToText(server->url(QStringLiteral("/BinStock.dll"))).ok);
        }
    }
    // One connection for the transport's requests, one for the pooled downloads.
    EXPECT_EQ(secure.connectionsAccepted(), 2);
    EXPECT_EQ(plain.connectionsAccepted(), 2 * rounds);
    for (const QByteArray& request : plain.requests()) {
        if (request.startsWith("POST")) {
            EXPECT_TRUE(request.contains(" HTTP/1.0\r\n"));
        }
    }
}

TEST(TlsTrustSetting, CaFileIsRelativeToTheFolderOfConfigIni)
{
    struct Case
    {
        QByteArray line;
        QString expected;
    };
    const Case cases[] = {
        {"", QString()},
        {"CaFile=\r\n", QString()},
        {"CaFile=contest-ca.pem\r\n", QStringLiteral("/opt/contest/contest-ca.pem")},
        {"CaFile=certs/../ca.pem\r\n", QStringLiteral("/opt/contest/ca.pem")},
        {"cafile=/etc/contest/ca.pem\r\n", QStringLiteral("/etc/contest/ca.pem")},
    };
    for (const Case& c : cases) {
        const IniFile config = IniFile::fromBytes("[App]\r\n" + c.line);
        EXPECT_EQ(readTlsTrust(config, QStringLiteral("/opt/contest/config.ini")).caFile, c.expected)
            << c.line.toStdString();
    }
}

} // namespace
} // namespace morlix::test
