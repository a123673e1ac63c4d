#pragma once

#include "ContestSignIn.h"
#include "FakePlatform.h"
#include "app/PanelCommands.h"
#include "common/IniFile.h"
#include "common/WorkerThreads.h"
#include "mainwindow/forms/MainUnit.h"
#include "service/CurlServiceClient.h"
#include "startup/GlobalShare.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace morlix::test {

// The signed-in main window as the client builds it: the login window with its jobs, then the real
// trading panel embedded, its commands behind the ribbon and the tracking window fed by the panel's
// tracking connection, every desktop service a recording fake, every dialog closed at once.
class SignedInWindowTest : public ContestServerSuite
{
protected:
    struct Account
    {
        QString name = QStringLiteral("demo");
        QString password = QStringLiteral("demo123");
    };

    void TearDown() override;

    // Lays out the program folder from `server`'s config.ini, signs in as `account` and opens the
    // main window. With `caFile` the server speaks TLS under that authority, which the folder's
    // config.ini names in [App] CaFile.
    void signIn(const ServerProcess& server, const Account& account, const QString& caFile = {});

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("morlix-client.ini")); }

    CurlServiceClient m_service;
    QTemporaryDir m_dir;
    QString m_configPath;
    FakePlatform m_fakes;
    std::unique_ptr<GlobalShare> m_share;
    // They fetch the stock directory that the code lookups search.
    std::unique_ptr<WorkerThreads> m_loginJobs;
    IniFile m_config;
    TFormMainFunc* m_panel = nullptr;
    std::unique_ptr<PanelCommands> m_commands;
    std::unique_ptr<TMainForm> m_window;
    QStringList m_dialogs;
};

} // namespace morlix::test
