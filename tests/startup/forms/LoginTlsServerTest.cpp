/*
 * Signs in to a contest server over TLS, once with its certificate authority named in config.ini
 * and once without. The certificates and the server process are made once for the suite, while
 * layOut prepares a program folder, the TLS trust and a new share for each round. The trust is
 * installed through a free function and outlives the objects of a test, so layOut sets it anew and
 * TearDown clears it.
 */
#include "ContestSignIn.h"
#include "FakePlatform.h"
#include "GuiApplication.h"
#include "ServerProcess.h"
#include "TestCertificates.h"
#include "common/IniFile.h"
#include "service/CurlServiceClient.h"
#include "service/TlsTrust.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace morlix::test {
namespace {

// The contest server on TLS with a certificate from a throwaway authority, and the login window of a
// new user in front of it.
class LoginTlsServerTest : public ::testing::Test
{
protected:
    // The application object comes first because Qt widgets need one. The certificates are checked
    // before the server starts, so a failure to make them is reported as such and not as a server
    // error.
    static void SetUpTestSuite()
    {
        guiApplication();
        s_certificates = std::make_unique<TestCertificates>();
        s_server = tlsContestServer(*s_certificates, QStringLiteral("server"));
        ASSERT_TRUE(s_certificates->ok()) << s_certificates->error().toStdString();
        ASSERT_TRUE(s_server->start()) << s_server->errors().toStdString();
    }
    // Reverses the set-up order: the server goes before the certificates it was started with.
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_certificates.reset();
    }
    // Empty settings drop the authority a test installed, so that later tests in the same process
    // do not inherit it.
    void TearDown() override { installTlsTrust({}); }

    // The served config.ini in a program folder of its own; with `trustContest` its [App] CaFile names
    // a copy of the contest's authority beside it. Then start-up reads the trust as the program does.
    Status layOut(const QTemporaryDir& folder, bool trustContest)
    {
        // The config.ini is itself fetched from the TLS server, so the authority has to be trusted
        // for that download even in the round that ends without it.
        installTlsTrust({s_certificates->caFile()});
        if (!layOutProgramFolder(*s_server, folder.path()))
            return Status::failure(QStringLiteral("config.ini not served"));
        // Has to precede the load below, or the loaded config would lack the CaFile entry.
        if (trustContest && !trustContestAuthority(folder.path(), s_certificates->caFile()))
            return Status::failure(QStringLiteral("CaFile not written"));
        const QString configPath = folder.filePath(QStringLiteral("config.ini"));
        const Result<IniFile> config = IniFile::load(configPath);
        if (!config)
            return Status::failure(config.error());
        m_share = std::make_unique<GlobalShare>(folder.path());
        initialiseModules(m_share->site(), m_share->session(), configPath);
        // Replaces the trust used for the download with what config.ini names; otherwise the round
        // without CaFile would still sign in.
        return initialiseTlsTrust(config.value(), configPath);
    }

    // Shared by the tests of the suite, so the server is started once.
    static inline std::unique_ptr<TestCertificates> s_certificates;
    static inline std::unique_ptr<ServerProcess> s_server;

    CurlServiceClient m_service;
    FakePlatform m_fakes;
    std::unique_ptr<GlobalShare> m_share;
};

TEST_F(LoginTlsServerTest, SignsInOnlyWhenTheContestAuthorityIsTrusted)
{
    // The trusted round goes first, so the second one also shows that its trust does not linger.
    for (const bool trustContest : {true, false}) {
        SCOPED_TRACE(trustContest ? "CaFile names the contest authority" : "no CaFile");
        // A folder for each round keeps the CaFile entry of the first out of the second.
        QTemporaryDir folder;
        const Status trust = layOut(folder, trustContest);
        ASSERT_TRUE(trust) << trust.error().toStdString();
        // Over plain HTTP the certificate would play no part and the trusted round would prove
        // nothing.
        EXPECT_TRUE(s_server->baseUrl().startsWith(QStringLiteral("https://")));
        TFormLogin login(m_fakes.platform(), m_service, LoginShare::from(*m_share),
                         portableProgramFolders(folder.filePath(QStringLiteral("morlix-client"))), nullptr);

        const ::testing::AssertionResult signedIn =
            signInAs(login, QStringLiteral("demo"), QStringLiteral("demo123"), m_fakes.messages, 15000);
        if (trustContest) {
            EXPECT_TRUE(signedIn);
            continue;
        }
        EXPECT_FALSE(signedIn);
        const QString message = m_fakes.messages.lastText();
        // The user has to be told that the certificate could not be verified, and for which host,
        // instead of getting the general communication error.
        EXPECT_TRUE(message.startsWith(QStringLiteral("无法验证服务器证书"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1"))) << message.toStdString();
    }
}

} // namespace
} // namespace morlix::test
