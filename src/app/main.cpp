#include "app/GuardedApplication.h"
#include "common/FileLockInstanceGuard.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "common/Platform.h"
#include "common/ProgramPaths.h"
#include "common/ProgramStarter.h"
#include "common/WorkerThreads.h"
#include "common/forms/DesktopUrlOpener.h"
#include "common/forms/QtFileDialogs.h"
#include "common/forms/QtMessageBoxes.h"
#include "common/forms/QtSoundPlayer.h"
#include "common/forms/X11ExternalWindows.h"
#include "mainwindow/forms/MainUnit.h"
#include "mainwindow/forms/TradingCommands.h"
#include "marketdata/QuoteRequest.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "service/CurlServiceClient.h"
#include "settings/MorlixServers.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/StartupSequence.h"
#include "startup/forms/LoginUnit.h"
#include "tracking/TrackConnection.h"
#include "tracking/forms/TrackUnit.h"

#include <memory>

using namespace morlix;

namespace {

// Runs the login window; true when the user signed in.
bool signIn(const Platform& platform, ServiceClient& service, GlobalShare& share, const QString& executable,
            WorkerThreads& workers)
{
    TFormLogin login(platform, service, share,
                     {programFolder(executable), configIniPath(executable), userSettingsPath(executable)},
                     &workers);
    login.show();
    login.raise();
    login.activateWindow();
    return login.exec() == QDialog::Accepted;
}

// Until the trading panel joins the main window, its place holds the quote area, and the trading
// commands only bring that place to the front.
class QuoteAreaCommands final : public TradingCommands
{
public:
    void CommandUserInfo() override {}
    void CommandBuy() override {}
    void CommandSale() override {}
    void CommandUnlist() override {}
    void CommandTodayEntrust() override {}
    void CommandTodayDeal() override {}
    void PrefillOrder(bool, const QString&, const QString&, const QString&) override {}
};

// The quote area polls the quotes of the signed-in contestant's holdings from the [HQ] quote servers
// of config.ini.
TQuoteArea* openQuotes(const Platform& platform, GlobalShare& share, const IniFile& config,
                       const QString& executable)
{
    auto* area = new TQuoteArea(platform.clock);

    constexpr int defaultIntervalSeconds = 6;
    share.QuoteInterval =
        config.readInteger(QStringLiteral("HQ"), QStringLiteral("interval"), defaultIntervalSeconds) * 1000;
    Result<std::unique_ptr<TMorlixServers>> servers =
        TMorlixServers::Create(configIniPath(executable), QStringLiteral("HQ"));
    if (!servers) {
        qWarning("No quote servers: %s", qUtf8Printable(servers.error()));
        return area;
    }
    share.QuoteServerList = std::move(servers).value();
    const TMorlixServers& list = *share.QuoteServerList;
    if (list.Count() == 0)
        return area;
    QStringList urls;
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) {
        urls.append(list.GetServer(i)->Ip);
        names.append(list.GetServer(i)->Name);
    }
    // Clients that start at different moments spread over the quote servers.
    share.QuoteServer.reset(urls, static_cast<int>(platform.clock.tickMs() % list.Count()));
    share.HoldingCodes = heldStockCodes(share.UserProfile.Holdings);
    GlobalShare* shared = &share;
    area->StartHoldPolling([shared] { return shared->HoldingCodes; }, share.QuoteServer, names,
                           share.QuoteInterval);
    return area;
}

// Until the trading panel owns it, the main window owns the tracking connection, which feeds the
// tracking window and the status bar's tracking icon.
void openTracking(TMainForm& window, const Platform& platform, const GlobalShare& share,
                  const IniFile& config)
{
    TFormTrack* track = window.FormTrack;

    TrackConnection::Settings settings;
    settings.server = readTrackServerAddress(config);
    settings.userId = toGbk(share.UserId);
    settings.serverId = share.UserProfile.ServerId;
    settings.userName = share.UserProfile.UserName;
    settings.heartbeatIntervalMs = share.Timing.heartbeatIntervalMs;
    settings.noHeartbeatTimeoutMs = share.Timing.noHeartbeatTimeoutMs;
    auto* connection = new TrackConnection(settings, platform.clock, platform.messages, &window);

    QObject::connect(connection, &TrackConnection::trackStateChanged, &window,
                     [&window](bool connected) { window.TrackStateMessage(connected ? 1 : 0); });
    QObject::connect(connection, &TrackConnection::trackLog, track, &TFormTrack::AppendTrackLog);
    QObject::connect(connection, &TrackConnection::expertListReceived, track, &TFormTrack::LoadExpertList);
    QObject::connect(connection, &TrackConnection::orderRecordReceived, track,
                     &TFormTrack::HandleOrderRecord);
    QObject::connect(connection, &TrackConnection::trackStatusChanged, track, &TFormTrack::setTrackStatus);
    QObject::connect(&window, &TMainForm::WM_TRACK_REFRESH, connection, &TrackConnection::TrackRefresh);
    connection->Start();
}

} // namespace

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    const QString executable = thisProgramPath();

    GlobalShare share(programFolder(executable));
    const Result<IniFile> config = IniFile::load(configIniPath(executable));
    initialiseModules(share, config);

    const QString title = readAppTitle(config ? config.value() : IniFile());
    QCoreApplication::setApplicationName(title);

    QtMessageBoxes messages;
    FileLockInstanceGuard instanceGuard;
    if (!instanceGuard.acquire(SingleInstanceName)) {
        messages.show(alreadyRunningMessage(title), QStringLiteral("提示信息"), MessageIcon::Information);
        return 0;
    }

    QtFileDialogs fileDialogs;
    DesktopUrlOpener urls;
    DetachedProgramStarter programs;
    QtSoundPlayer sounds;
    X11ExternalWindows windows;
    const Platform platform{SystemClock::instance(), messages, fileDialogs, urls, programs, sounds, windows};

    // Made before every window, which posts through it, and destroyed after them.
    CurlServiceClient service;
    // Declared after the shared state: its jobs' results are written into that state, so they are
    // cancelled and joined before it goes.
    WorkerThreads workers;
    if (!signIn(platform, service, share, executable, workers))
        return 0;

    share.AppTitle = title;
    // Read again: the code list job may have refreshed it since start-up.
    const Result<IniFile> currentConfig = IniFile::load(configIniPath(executable));
    const IniFile& settingsFile = currentConfig ? currentConfig.value() : IniFile();
    TQuoteArea* quotes = openQuotes(platform, share, settingsFile, executable);
    QuoteAreaCommands commands;
    TMainForm mainWindow({platform,
                          share,
                          configIniPath(executable),
                          userSettingsPath(executable),
                          programFolder(executable),
                          quotes,
                          commands,
                          {},
                          {},
                          QSystemTrayIcon::isSystemTrayAvailable()});
    openTracking(mainWindow, platform, share, settingsFile);
    mainWindow.show();
    return app.exec();
}
