#pragma once

#include "FakeMessageBoxes.h"
#include "GuiApplication.h"
#include "ServerProcess.h"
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
// serves, beside the login window's picture.
inline ::testing::AssertionResult layOutProgramFolder(const ServerProcess& server, const QString& folder)
{
    TzypHTTP http(TransferPolicy::download().withProxy(ProxyMode::Direct));
    const Result<bool> fetched = http.DownloadToFile(server.baseUrl() + QStringLiteral("config.ini"),
                                                     QDir(folder).filePath(QStringLiteral("config.ini")));
    if (!fetched.ok() || !fetched.value())
        return ::testing::AssertionFailure() << "config.ini: " << http.LastError().toStdString();
    QFile::copy(QStringLiteral(MORLIX_SOURCE_DIR "/assets/login.jpg"),
                QDir(folder).filePath(QStringLiteral("login.jpg")));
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
