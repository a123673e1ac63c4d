#include "app/ClientCommandLine.h"
#include "app/DesktopIdentity.h"
#include "app/GuardedApplication.h"
#include "app/OpenProgramFolders.h"
#include "app/PanelCommands.h"
#include "app/TrackingWiring.h"
#include "common/FileLockInstanceGuard.h"
#include "common/IniFile.h"
#include "common/Platform.h"
#include "common/ProgramPaths.h"
#include "common/WorkerThreads.h"
#include "common/forms/DesktopPlatform.h"
#include "common/forms/FontConfigWarmUp.h"
#include "mainwindow/WebLinks.h"
#include "mainwindow/forms/MainUnit.h"
#include "service/CurlServiceClient.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/StartupSequence.h"
#include "startup/forms/LoginUnit.h"
#include "trading/forms/MainFuncUnit.h"
#include "webcontent/forms/AdvertRotation.h"

#include <QSystemTrayIcon>

#include <memory>

using namespace morlix;

namespace {

// Runs the login window; true when the user signed in.
bool signIn(const Platform& platform, ServiceClient& service, GlobalShare& share,
            const ProgramFolders& folders, WorkerThreads& workers)
{
    TFormLogin login(platform, service, LoginShare::from(share), folders, &workers);
    login.show();
    login.raise();
    login.activateWindow();
    return login.exec() == QDialog::Accepted;
}

// The order pages' adverts: the [URL] ad list, rotated every 10 s; a click opens the advert's link.
void startAdverts(TFormMainFunc& panel, const Platform& platform, const ContestSite& site,
                  const IniFile& config, const ProgramFolders& folders)
{
    const QString community = config.readString(QStringLiteral("URL"), QStringLiteral("community"), {});
    auto* rotation =
        new AdvertRotation(UrlListValue(site.urls(), QStringLiteral("ad")), folders.temp + u'/',
                           folders.pictures + QStringLiteral("/DefaultAd.jpg"),
                           CommunityPage(community, AccountOpeningPagePath), platform.urls, &panel);
    QObject::connect(rotation, &AdvertRotation::advertChanged, &panel,
                     [&panel](const QPixmap& picture, const QString&) { panel.SetAdvertPicture(picture); });
    QObject::connect(&panel, &TFormMainFunc::advertClicked, rotation, &AdvertRotation::openCurrent);
    rotation->start();
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    // Before everything else, so that it overlaps the application's set-up.
    FontConfigWarmUp fonts;
    GuardedApplication app(argc, argv);
    useDesktopIdentity();
    const ProgramFolders folders = openProgramFolders(thisProgramPath());

    GlobalShare share(folders.pictures);
    const Result<IniFile> config = IniFile::load(folders.configIni);
    initialiseModules(share.site(), share.session(), config);
    const Status trust = initialiseTlsTrust(config ? config.value() : IniFile(), folders.configIni);

    const QString title = readAppTitle(config ? config.value() : IniFile());
    QCoreApplication::setApplicationName(title);

    DesktopPlatform desktop;
    FileLockInstanceGuard instanceGuard;
    if (!instanceGuard.acquire(SingleInstanceName)) {
        desktop.messages.show(alreadyRunningMessage(title), QStringLiteral("提示信息"),
                              MessageIcon::Information);
        return 0;
    }
    const Platform platform = desktop.platform();
    if (!trust)
        desktop.messages.show(trust.error(), QStringLiteral("提示信息"), MessageIcon::Error);

    // Made before every window, which posts through it, and destroyed after them.
    CurlServiceClient service;
    // Declared after the shared state: its jobs' results are written into that state, so they are
    // cancelled and joined before it goes.
    WorkerThreads workers;
    fonts.wait();
    if (!signIn(platform, service, share, folders, workers))
        return 0;

    share.site().setTitle(title);
    // Read again: the code list job may have refreshed it since start-up.
    const Result<IniFile> currentConfig = IniFile::load(folders.configIni);
    const IniFile& settingsFile = currentConfig ? currentConfig.value() : IniFile();
    if (const Status quoteServers = share.quoteSources().load(settingsFile, folders.configIni); !quoteServers)
        qWarning("No quote servers: %s", qUtf8Printable(quoteServers.error()));

    // The main window adopts the panel; the panel starts the quote polls and the tracking connection.
    auto* panel =
        new TFormMainFunc(platform, service, TradingShare::from(share), folders.userSettings, settingsFile);
    PanelCommands commands(*panel);
    TMainForm mainWindow({platform,
                          MainWindowShare::from(share),
                          folders.configIni,
                          folders.userSettings,
                          folders.pictures,
                          panel,
                          commands,
                          {},
                          {},
                          QSystemTrayIcon::isSystemTrayAvailable()});
    connectTracking(mainWindow, panel->trackConnection());
    startAdverts(*panel, platform, share.site(), settingsFile, folders);
    mainWindow.show();
    return app.exec();
}
