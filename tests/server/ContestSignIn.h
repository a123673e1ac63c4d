#pragma once

#include "FakeMessageBoxes.h"
#include "GuiApplication.h"
#include "ServerProcess.h"
#include "TestCertificates.h"
#include "WaitUntil.h"
#include "common/IniFile.h"
#include "service/vurHTTP.h"
#include "settings/MorlixServers.h"
#include "startup/GlobalShare.h"
#include "startup/forms/LoginUnit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

namespace morlix::test {

// A test suite that runs against one contest server of its own, started before its first test and
// stopped after its last.
class ContestServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        guiApplication();
        s_server = new ServerProcess;
        ASSERT_TRUE(s_server->start()) << s_server->errors().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    static inline ServerProcess* s_server = nullptr;
};

// Lays out a client program folder as a new user has it: the config.ini that the contest server
// serves, beside the login window's picture. Over TLS the download is verified against the trust
// installed at the time; `host` names the server in the address it is fetched from (the addresses in
// the file are the server's own).
inline ::testing::AssertionResult layOutProgramFolder(const ServerProcess& server, const QString& folder,
                                                      const QString& host = QStringLiteral("127.0.0.1"))
{
    QUrl address(server.baseUrl() + QStringLiteral("config.ini"));
    address.setHost(host);
    TzypHTTP http(TransferPolicy::download().withProxy(ProxyMode::Direct));
    const Result<bool> fetched =
        http.DownloadToFile(address.toString(), QDir(folder).filePath(QStringLiteral("config.ini")));
    if (!fetched.ok() || !fetched.value())
        return ::testing::AssertionFailure() << "config.ini: " << http.LastError().toStdString();
    QFile::copy(QStringLiteral(MORLIX_SOURCE_DIR "/assets/login.jpg"),
                QDir(folder).filePath(QStringLiteral("login.jpg")));
    return ::testing::AssertionSuccess();
}

// A contest server that speaks TLS with a certificate from the throwaway authority for `hosts` (by
// default the loopback's names); see certificates.ok() before starting it.
inline std::unique_ptr<ServerProcess>
tlsContestServer(TestCertificates& certificates, const QString& name,
                 const QStringList& hosts = TestCertificates::PairOptions{}.hosts)
{
    TestCertificates::PairOptions options;
    options.hosts = hosts;
    const TestCertificates::Pair pair = certificates.makePair(name, options);
    return std::make_unique<ServerProcess>(
        QStringList{QStringLiteral("--tls-cert"), pair.chainFile, QStringLiteral("--tls-key"), pair.keyFile});
}

// Names a copy of the contest's own authority in the program folder's [App] CaFile, as the organiser
// of such a contest tells its contestants to.
inline ::testing::AssertionResult trustContestAuthority(const QString& folder, const QString& caFile)
{
    const QString copy = QStringLiteral("contest-ca.pem");
    const QString configPath = QDir(folder).filePath(QStringLiteral("config.ini"));
    Result<IniFile> config = IniFile::load(configPath);
    if (!config || !QFile::copy(caFile, QDir(folder).filePath(copy)))
        return ::testing::AssertionFailure() << "no config.ini or no authority to copy";
    IniFile edited = std::move(config).value();
    edited.writeString(QStringLiteral("App"), QStringLiteral("CaFile"), copy);
    if (const Status saved = edited.save(); !saved)
        return ::testing::AssertionFailure() << saved.error().toStdString();
    return ::testing::AssertionSuccess();
}

// Signs in through the login window as a contestant does: name, password, "登录免费比赛".
inline ::testing::AssertionResult signInAs(TFormLogin& login, const QString& user, const QString& password,
                                           const FakeMessageBoxes& messages, int timeoutMs)
{
    login.cbbUserName->setEditText(user);
    login.EditPassword->setText(password);
    login.btnLogin->click();
    waitUntil([&] { return login.state() == LoginState::Idle || login.state() == LoginState::Done; },
              timeoutMs);
    if (login.state() != LoginState::Done)
        return ::testing::AssertionFailure() << "not signed in: " << messages.lastText().toStdString();
    return ::testing::AssertionSuccess();
}

// What the program's entry reads after sign-in for the trading panel: the whole config.ini into
// `config` and the [HQ] quote servers into the shared state.
inline ::testing::AssertionResult loadPanelConfig(GlobalShare& share, const QString& configPath,
                                                  IniFile& config)
{
    const Result<IniFile> loaded = IniFile::load(configPath);
    if (!loaded.ok())
        return ::testing::AssertionFailure() << "config.ini does not load";
    config = loaded.value();
    if (const Status quoteServers = share.quoteSources().load(config, configPath); !quoteServers)
        return ::testing::AssertionFailure() << quoteServers.error().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace morlix::test
