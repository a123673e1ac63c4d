/*
 * Builds and tears down the signed-in client for the window tests. signIn follows the order of a
 * client start: program folder, shared state, modules, TLS trust, login, then panel, commands,
 * main window and tracking. Each stage uses what the one before left behind, so the order is
 * fixed.
 */
#include "SignedInWindow.h"

#include "app/TrackingWiring.h"
#include "service/TlsTrust.h"
#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"

#include <QDialog>

namespace morlix::test {

void SignedInWindowTest::TearDown()
{
    // The window goes while the commands and shared state it was given still exist. The trust is
    // reset last, so the next test does not inherit this one's authority.
    m_window.reset();
    m_loginJobs.reset();
    installTlsTrust({});
}

void SignedInWindowTest::signIn(const ServerProcess& server, const Account& account, const QString& caFile)
{
    m_configPath = m_dir.filePath(QStringLiteral("config.ini"));
    // The organiser hands the authority over with the address of config.ini.
    installTlsTrust({caFile});
    ASSERT_TRUE(layOutProgramFolder(server, m_dir.path()));
    if (!caFile.isEmpty()) {
        ASSERT_TRUE(trustContestAuthority(m_dir.path(), caFile));
    }
    m_share = std::make_unique<GlobalShare>(m_dir.path());
    const Result<IniFile> startConfig = IniFile::load(m_configPath);
    ASSERT_TRUE(startConfig.ok());
    initialiseModules(m_share->site(), m_share->session(), m_configPath);
    const Status trust = initialiseTlsTrust(startConfig.value(), m_configPath);
    ASSERT_TRUE(trust) << trust.error().toStdString();
    // A member, because the login window is local to this function while its jobs may still be
    // fetching after it closes.
    m_loginJobs = std::make_unique<WorkerThreads>();

    TFormLogin login(m_fakes.platform(), m_service, LoginShare::from(*m_share),
                     portableProgramFolders(m_dir.filePath(QStringLiteral("morlix-client"))),
                     m_loginJobs.get());
    ASSERT_TRUE(signInAs(login, account.name, account.password, m_fakes.messages, 15000));
    ASSERT_TRUE(loadPanelConfig(*m_share, m_configPath, m_config));

    m_panel = new TFormMainFunc(m_fakes.platform(), m_service, TradingShare::from(*m_share), settingsPath(),
                                m_config);
    m_commands = std::make_unique<PanelCommands>(*m_panel);
    // The program lookup finds any name under /usr/bin, so the first candidate of a list wins. The
    // dialog callback records the class name and returns Rejected at once, so no test blocks on a
    // dialog.
    m_window = std::make_unique<TMainForm>(MainFormContext{
        m_fakes.platform(), MainWindowShare::from(*m_share), m_configPath, settingsPath(), m_dir.path(),
        m_panel, *m_commands, [](const QString& name) { return QStringLiteral("/usr/bin/") + name; },
        [this](QDialog& dialog) {
            m_dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
            return int(QDialog::Rejected);
        },
        false});
    connectTracking(*m_window, m_panel->trackConnection());
}

} // namespace morlix::test
