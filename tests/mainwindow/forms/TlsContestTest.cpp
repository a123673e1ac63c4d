#include "ContestClient.h"
#include "SignedInWindow.h"
#include "WaitUntil.h"
#include "common/GbkCodec.h"
#include "common/TradingCalendar.h"
#include "common/WorkerThreads.h"
#include "service/TlsTrust.h"
#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"
#include "tracking/TrackLists.h"
#include "tracking/forms/TrackAlertWindow.h"
#include "tracking/forms/TrackUnit.h"
#include "trading/OrderLists.h"
#include "trading/forms/MainFuncUnit.h"
#include "trading/forms/OrderEntryUnit.h"
#include "trading/forms/OrderPageUnit.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

constexpr int replyTimeoutMs = 15000;

// What the server reports in online.asp: its recent sign-ins and open tracking links, -1 when it
// does not answer. Fetched as a browser would, trusting the contest's authority.
int onlineCount(const QString& baseUrl, const QString& caFile)
{
    ContestClient client(baseUrl);
    client.setCaFile(caFile);
    const HttpReply reply = client.get(QStringLiteral("site1/client/online.asp"));
    if (reply.status != 200 || !reply.body.startsWith("MORLIX:"))
        return -1;
    bool ok = false;
    const int count = reply.body.mid(7).toInt(&ok);
    return ok ? count : -1;
}

// The client against the contest server on TLS, with the contest's own authority in [App] CaFile:
// a contestant who follows an expert signs in, trades and is alerted to the expert's orders.
class TlsContestTest : public SignedInWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        guiApplication();
        s_certificates = std::make_unique<TestCertificates>();
        s_tlsServer = tlsContestServer(*s_certificates, QStringLiteral("server"));
        ASSERT_TRUE(s_certificates->ok()) << s_certificates->error().toStdString();
        ASSERT_TRUE(s_tlsServer->start()) << s_tlsServer->errors().toStdString();
        const QStringList setUp[] = {
            {QStringLiteral("add-account"), QStringLiteral("tlsfollower"), QStringLiteral("follow123")},
            {QStringLiteral("grant-tracking"), QStringLiteral("tlsfollower")},
            {QStringLiteral("add-account"), QStringLiteral("tlsexpert"), QStringLiteral("expert123")},
            {QStringLiteral("make-expert"), QStringLiteral("tlsexpert")},
            {QStringLiteral("follow"), QStringLiteral("tlsfollower"), QStringLiteral("tlsexpert")},
        };
        for (const QStringList& command : setUp) {
            QString output;
            ASSERT_EQ(s_tlsServer->admin(command, &output), 0) << output.toStdString();
        }
        s_onlineBefore = onlineCount(s_tlsServer->baseUrl(), s_certificates->caFile());
        ASSERT_GE(s_onlineBefore, 0);
    }
    static void TearDownTestSuite()
    {
        s_tlsServer.reset();
        s_certificates.reset();
    }

    void SetUp() override
    {
        signIn(*s_tlsServer, {QStringLiteral("tlsfollower"), QStringLiteral("follow123")},
               s_certificates->caFile());
    }

    static inline std::unique_ptr<TestCertificates> s_certificates;
    static inline std::unique_ptr<ServerProcess> s_tlsServer;
    static inline int s_onlineBefore = -1;
};

TEST_F(TlsContestTest, SignsInTradesAndIsAlertedToTheFollowedExpertsOrder)
{
    if (inSettlementWindow(QDateTime::currentDateTime()))
        GTEST_SKIP() << "the contest server takes no orders during its settlement";
    const QString caFile = s_certificates->caFile();
    EXPECT_TRUE(s_tlsServer->baseUrl().startsWith(QStringLiteral("https://")));
    EXPECT_EQ(onlineCount(s_tlsServer->baseUrl(), caFile), s_onlineBefore + 1)
        << "the sign-in reached the server";

    // The tracking link logs in over TLS: its reply lists the followed expert under 全部.
    TFormTrack& track = *m_window->FormTrack;
    ASSERT_TRUE(waitUntil([&] { return track.GridMaster->model()->rowCount() == 2; }, replyTimeoutMs))
        << track.lists().TrackStatus();

    // 买入 from the ribbon: the code is looked up in the stock directory fetched at sign-in, the price
    // is the best ask of a quote polled over https, and the server accepts the order.
    const QString code = QStringLiteral("600000");
    m_share->options().confirmOrders = false;
    ASSERT_TRUE(waitUntil([&] { return m_share->stockDirectory().count() > 0; }, replyTimeoutMs));
    m_window->action(QStringLiteral("dxbtnBuy"))->trigger();
    TOrderPage& buy = *m_panel->orderEntry().BuyPage();
    buy.TypeCode(code);
    ASSERT_FALSE(buy.Ticket().name().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return buy.Ticket().quoteArrived(); }, replyTimeoutMs));
    buy.TypeQuantity(QStringLiteral("100"));
    m_fakes.clock.advanceMs(2000);
    auto* btnBuy = buy.findChild<QPushButton*>(QStringLiteral("btnBuy"));
    btnBuy->click();
    ASSERT_FALSE(btnBuy->isEnabled()) << "not sent: " << m_fakes.messages.lastText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return btnBuy->isEnabled(); }, replyTimeoutMs));
    const QString accepted = m_fakes.messages.lastText();
    ASSERT_TRUE(accepted.startsWith(QStringLiteral("委托已受理"))) << accepted.toStdString();
    const QString contract = accepted.mid(accepted.indexOf(QStringLiteral("合同号：")) + 4).trimmed();

    // 当日委托 lists it.
    m_panel->GridEntrust.setRowCount(5);
    m_window->action(QStringLiteral("dxBarBtnTodayEntrust"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_panel->GridEntrust.rowCount() != 5; }, replyTimeoutMs));
    int listed = -1;
    for (int row = 1; row < m_panel->GridEntrust.rowCount(); ++row) {
        if (m_panel->GridEntrust.cell(col(OrderColumn::Contract), row) == contract)
            listed = row;
    }
    ASSERT_GE(listed, 1) << "contract " << contract.toStdString() << " not among today's orders";
    EXPECT_EQ(m_panel->GridEntrust.cell(col(OrderColumn::Code), listed), code);
    EXPECT_EQ(m_panel->GridEntrust.cell(col(OrderColumn::Kind), listed), QStringLiteral("买入"));

    // The expert orders on the server, and the tracking link pushes it to the follower's alert.
    ContestClient expert(s_tlsServer->baseUrl());
    expert.setCaFile(caFile);
    ASSERT_TRUE(expert.loadKeys());
    const HttpReply login = expert.login(QStringLiteral("site1"), "tlsexpert", "expert123", 1, false);
    ASSERT_TRUE(login.body.startsWith("0:"))
        << login.body.toStdString() << login.transportError.toStdString();
    const QByteArray key = ContestClient::accountKeyOf(login.body.mid(2));
    const QByteArray message =
        ContestClient::restingBuy(expert.buyMessage("600036", QStringLiteral("招商银行")));
    const HttpReply order =
        expert.request(QStringLiteral("site1"), "wt.dll", key, "userid=" + key + "&msg=" + message);
    ASSERT_TRUE(order.body.startsWith("0:")) << fromGbk(order.body).toStdString();

    TrackAlertWindow& alert = *track.AlertWindow;
    ASSERT_TRUE(waitUntil([&] { return alert.isVisible(); }, replyTimeoutMs)) << "no alert";
    EXPECT_TRUE(alert.currentMessage().contains(QStringLiteral("(600036) 100股")))
        << alert.currentMessage().toStdString();
}

// A contest server on TLS whose certificate names another host than the one config.ini gives the
// client ("localhost" where the client connects to 127.0.0.1), and the login window of a new user.
class TlsRefusedTest : public ContestServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        guiApplication();
        s_certificates = std::make_unique<TestCertificates>();
        s_tlsServer =
            tlsContestServer(*s_certificates, QStringLiteral("other"), {QStringLiteral("localhost")});
        ASSERT_TRUE(s_certificates->ok()) << s_certificates->error().toStdString();
        ASSERT_TRUE(s_tlsServer->start()) << s_tlsServer->errors().toStdString();
    }
    static void TearDownTestSuite()
    {
        s_tlsServer.reset();
        s_certificates.reset();
    }
    void TearDown() override { installTlsTrust({}); }

    // The address under which the certificate is valid, to ask the server itself.
    static QString verifiableUrl()
    {
        QUrl address(s_tlsServer->baseUrl());
        address.setHost(QStringLiteral("localhost"));
        return address.toString();
    }

    static inline std::unique_ptr<TestCertificates> s_certificates;
    static inline std::unique_ptr<ServerProcess> s_tlsServer;
};

TEST_F(TlsRefusedTest, ShowsTheCertificateMessageAndTheServerSeesNoRequest)
{
    const QString caFile = s_certificates->caFile();
    const int onlineBefore = onlineCount(verifiableUrl(), caFile);
    ASSERT_GE(onlineBefore, 0);
    const QString outputBefore = s_tlsServer->output();
    const QString errorsBefore = s_tlsServer->errorOutput();

    const struct
    {
        const char* name;
        bool caFileNamed;
    } cases[] = {{"certificate for another host", true}, {"no CaFile", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString configPath = folder.filePath(QStringLiteral("config.ini"));
        installTlsTrust({caFile});
        ASSERT_TRUE(layOutProgramFolder(*s_tlsServer, folder.path(), QStringLiteral("localhost")));
        if (c.caFileNamed) {
            ASSERT_TRUE(trustContestAuthority(folder.path(), caFile));
        }
        GlobalShare share(folder.path());
        const Result<IniFile> config = IniFile::load(configPath);
        ASSERT_TRUE(config.ok());
        initialiseModules(share.site(), share.session(), configPath);
        ASSERT_TRUE(initialiseTlsTrust(config.value(), configPath));

        FakePlatform fakes;
        CurlServiceClient service;
        WorkerThreads loginJobs;
        TFormLogin login(fakes.platform(), service, LoginShare::from(share),
                         portableProgramFolders(folder.filePath(QStringLiteral("morlix-client"))),
                         &loginJobs);
        EXPECT_FALSE(signInAs(login, QStringLiteral("demo"), QStringLiteral("demo123"), fakes.messages,
                              replyTimeoutMs));
        const QString message = fakes.messages.lastText();
        EXPECT_TRUE(message.startsWith(QStringLiteral("无法验证服务器证书"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1"))) << message.toStdString();
    }

    // The server keeps no log of requests; what it shows of them is online.asp, which counts every
    // sign-in it recorded and every tracking link it accepted (the test above sees it rise), and its
    // output, which names failed requests.
    EXPECT_EQ(onlineCount(verifiableUrl(), caFile), onlineBefore) << "a sign-in reached the server";
    EXPECT_EQ(s_tlsServer->output(), outputBefore);
    EXPECT_EQ(s_tlsServer->errorOutput(), errorsBefore);
}

} // namespace
} // namespace morlix::test
