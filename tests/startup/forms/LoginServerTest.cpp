/*
 * Drives the login window, and the quote and code-list clients, against a running contest server
 * process. SetUp lays out a program folder from what that server serves, initialises a fresh
 * GlobalShare from its config.ini and builds the window over both. signIn works the widgets as a
 * user would and spins the event loop until the state settles, after which the tests read the
 * outcome from the shared session. The last test leaves the window alone and follows the addresses
 * in the same config.ini to the quote grid and the stock directory.
 */
#include "ContestSignIn.h"
#include "FakePlatform.h"
#include "GuiApplication.h"
#include "ServerProcess.h"
#include "WaitUntil.h"
#include "common/IniFile.h"
#include "common/QueuedHandover.h"
#include "common/WorkerThreads.h"
#include "marketdata/GetCodeThreadUnit.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "service/CurlServiceClient.h"
#include "settings/MorlixServers.h"
#include "settings/QuoteServerChoice.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {

// Signs in to the contest server as a new user would, with the config.ini that the server serves.
class LoginServerTest : public ContestServerSuite
{
protected:
    // Also called in the middle of a test to start over with a fresh share and window; m_dir stays
    // the same. The folder comes first because module initialisation reads config.ini from it, and
    // the window last because it is built from the initialised share.
    void SetUp() override
    {
        const QString configPath = m_dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(layOutProgramFolder(*s_server, m_dir.path()));
        m_share = std::make_unique<GlobalShare>(m_dir.path());
        initialiseModules(m_share->site(), m_share->session(), configPath);
        m_login = std::make_unique<TFormLogin>(
            m_fakes.platform(), m_service, LoginShare::from(*m_share),
            portableProgramFolders(m_dir.filePath(QStringLiteral("morlix-client"))), nullptr);
    }

    // Returns after success, refusal or timeout alike, so the caller has to check the state
    // itself.
    void signIn(const QString& user, bool prize)
    {
        m_login->cbbUserName->setEditText(user);
        m_login->EditPassword->setText(QStringLiteral("demo123"));
        (prize ? m_login->btnLoginVip : m_login->btnLogin)->click();
        // The click has already moved the state to LoggingIn, so Idle here means a refused sign-in
        // and not the state before it.
        waitUntil(
            [this] { return m_login->state() == LoginState::Idle || m_login->state() == LoginState::Done; },
            15000);
    }

    // Members are destroyed in reverse order, so the window goes before the share, the fake
    // platform and the client it was built over.
    CurlServiceClient m_service;
    QTemporaryDir m_dir;
    FakePlatform m_fakes;
    std::unique_ptr<GlobalShare> m_share;
    std::unique_ptr<TFormLogin> m_login;
};

TEST_F(LoginServerTest, FreeAndPrizeDemoAccountsSignIn)
{
    // The window reports set-up failures as messages, so a bad config.ini shows up here rather
    // than as a failed sign-in.
    ASSERT_TRUE(m_fakes.messages.shown().isEmpty()) << m_fakes.messages.lastText().toStdString();
    ASSERT_GT(m_login->cbbServer->count(), 0);
    // Matches a key such as 12X345 but not a typed name such as demo, which is what the session
    // holds until the login reply is read.
    const QRegularExpression accountKey(QStringLiteral("^-?\\d+X\\d+$"));

    signIn(QStringLiteral("demo"), false);
    ASSERT_EQ(m_login->state(), LoginState::Done) << m_fakes.messages.lastText().toStdString();
    EXPECT_TRUE(accountKey.match(m_share->session().userId()).hasMatch())
        << m_share->session().userId().toStdString();
    EXPECT_FALSE(m_share->session().profile().ContestName.isEmpty());
    EXPECT_EQ(m_share->session().profile().UserName, QStringLiteral("demo"));

    // A new share keeps the first account's session from satisfying the checks on the second.
    SetUp();
    signIn(QStringLiteral("vipdemo"), true);
    ASSERT_EQ(m_login->state(), LoginState::Done) << m_fakes.messages.lastText().toStdString();
    EXPECT_TRUE(m_share->session().serverUrl().endsWith(QStringLiteral("/vip/")));
    EXPECT_TRUE(accountKey.match(m_share->session().userId()).hasMatch());
}

// Fills in the fields itself because signIn types a fixed password.
TEST_F(LoginServerTest, WrongPasswordIsRefusedWithTheServerText)
{
    m_login->cbbUserName->setEditText(QStringLiteral("demo"));
    m_login->EditPassword->setText(QStringLiteral("wrong"));
    m_login->btnLogin->click();
    // Waits for Idle alone: a sign-in that was wrongly accepted would end in Done and fail the
    // state check below.
    waitUntil([this] { return m_login->state() == LoginState::Idle; }, 15000);
    ASSERT_EQ(m_fakes.messages.shown().size(), 1);
    EXPECT_FALSE(m_fakes.messages.lastText().isEmpty());
    EXPECT_EQ(m_login->state(), LoginState::Idle);
}

// The quote servers and the code list that the served config.ini names answer the client's requests.
TEST_F(LoginServerTest, ServedQuotesFillTheQuoteAreaAndTheCodeListFillsTheDirectory)
{
    const QString configPath = m_dir.filePath(QStringLiteral("config.ini"));
    Result<std::unique_ptr<TMorlixServers>> quoteServers =
        TMorlixServers::Create(configPath, QStringLiteral("HQ"));
    ASSERT_TRUE(quoteServers.ok()) << quoteServers.error().toStdString();
    ASSERT_GT(quoteServers.value()->Count(), 0);
    QStringList urls;
    for (int i = 0; i < quoteServers.value()->Count(); ++i)
        urls.append(quoteServers.value()->GetServer(i)->Ip);
    QuoteServerChoice servers;
    servers.reset(urls, 0);
    TQuoteArea area(m_fakes.clock);
    // The callback supplies the code column of the hold grid with its header in front, so the one
    // holding is expected in row 1. Cells are addressed as column, then row.
    area.StartHoldPolling(
        [] {
            return QStringList{QStringLiteral("股票代码"), QStringLiteral("600000")};
        },
        servers, {}, 6000);
    ASSERT_TRUE(waitUntil([&] { return !area.GridHold.cell(0, 1).isEmpty(); }, 15000));
    EXPECT_EQ(area.GridHold.cell(0, 1), QStringLiteral("600000"));
    EXPECT_EQ(area.GridHold.cell(1, 1), QStringLiteral("浦发银行"));
    EXPECT_FALSE(area.GridBuySaleHold.cell(1, 0).isEmpty());

    TGetCodeThread::Paths paths = TGetCodeThread::AddressesFrom(m_share->site().urls());
    // The paths must be complete before the job is built, as it receives them in its constructor.
    paths.configPath = configPath;
    paths.cachePath = m_dir.filePath(QStringLiteral("Code.xml"));
    WorkerThreads workers;
    auto job = std::make_unique<TGetCodeThread>(paths);
    // Connected while job is still owned here and before the thread runs, so that the signal
    // cannot be missed. With workers as context, the queued call runs in the test's thread, where
    // the directory is read.
    QObject::connect(
        job.get(), &TGetCodeThread::CodeListReady, &workers,
        [this](const QList<QByteArray>& entries) {
            passQueuedHandover();
            m_share->stockDirectory().setItems(entries);
        },
        Qt::QueuedConnection);
    workers.start(std::move(job));
    ASSERT_TRUE(waitUntil([&] { return workers.count() == 0; }, 15000));
    // PFYH are the pinyin initials of 浦发银行, so the search has to lead back to code 600000.
    m_share->stockDirectory().Search("PFYH");
    ASSERT_FALSE(m_share->stockDirectory().Results().isEmpty());
    EXPECT_TRUE(m_share->stockDirectory().Results().first().startsWith("600000"));
    EXPECT_TRUE(QFile::exists(paths.cachePath));
}

} // namespace morlix::test
