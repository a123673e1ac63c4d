#include "common/FileLockInstanceGuard.h"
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
#include "service/CurlServiceClient.h"
#include "settings/MorlixServers.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/StartupSequence.h"
#include "startup/forms/LoginUnit.h"
#include "tracking/TrackConnection.h"
#include "tracking/forms/TrackUnit.h"
#include "trading/forms/MainFuncUnit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>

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

void showMainWindow(QMainWindow& window, const GlobalShare& share)
{
    window.setWindowTitle(mainWindowCaption(share.AppTitle, share.UserProfile));
    window.resize(1024, 755);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
}

// The quote interval and the [HQ] quote servers of config.ini, which the trading panel polls.
void loadQuoteServers(GlobalShare& share, const IniFile& config, const QString& executable)
{
    constexpr int defaultIntervalSeconds = 6;
    share.QuoteInterval =
        config.readInteger(QStringLiteral("HQ"), QStringLiteral("interval"), defaultIntervalSeconds) * 1000;
    Result<std::unique_ptr<TMorlixServers>> servers =
        TMorlixServers::Create(configIniPath(executable), QStringLiteral("HQ"));
    if (!servers) {
        qWarning("No quote servers: %s", qUtf8Printable(servers.error()));
        return;
    }
    share.QuoteServerList = std::move(servers).value();
}

// Until the ribbon window exists, the plain main window shows the trading panel and the tracking
// window as tabs, offers the panel's commands in the menu "交易" and shows the tracking state in the
// status bar.
void openPanels(QMainWindow& window, QTabWidget& tabs, const Platform& platform, ServiceClient& service,
                GlobalShare& share, const IniFile& config, const QString& executable)
{
    auto* panel = new TFormMainFunc(platform, service, share, userSettingsPath(executable), config, &tabs);
    tabs.addTab(panel, QStringLiteral("交易"));
    auto* track = new TFormTrack(share, platform, &tabs);
    tabs.addTab(track, QStringLiteral("委托追踪"));

    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("交易"));
    const std::pair<QString, void (TFormMainFunc::*)()> commands[] = {
        {QStringLiteral("用户信息"), &TFormMainFunc::CommandUserInfo},
        {QStringLiteral("买入"), &TFormMainFunc::CommandBuy},
        {QStringLiteral("卖出"), &TFormMainFunc::CommandSale},
        {QStringLiteral("撤单"), &TFormMainFunc::CommandUnlist},
        {QStringLiteral("当日委托"), &TFormMainFunc::CommandTodayEntrust},
        {QStringLiteral("当日成交"), &TFormMainFunc::CommandTodayDeal},
    };
    for (const auto& entry : commands) {
        QTabWidget* pages = &tabs;
        const auto command = entry.second;
        QObject::connect(menu->addAction(entry.first), &QAction::triggered, panel, [pages, panel, command] {
            pages->setCurrentWidget(panel);
            (panel->*command)();
        });
    }

    TrackConnection& connection = panel->trackConnection();
    auto* indicator = new QLabel(QStringLiteral("未登录高手跟踪服务器"), &window);
    window.statusBar()->addPermanentWidget(indicator);
    QObject::connect(&connection, &TrackConnection::trackStateChanged, indicator,
                     [indicator](bool connected) {
                         indicator->setText(connected ? QStringLiteral("已经登录高手跟踪服务器")
                                                      : QStringLiteral("未登录高手跟踪服务器"));
                     });
    QObject::connect(&connection, &TrackConnection::trackLog, track, &TFormTrack::AppendTrackLog);
    QObject::connect(&connection, &TrackConnection::expertListReceived, track, &TFormTrack::LoadExpertList);
    QObject::connect(&connection, &TrackConnection::orderRecordReceived, track,
                     &TFormTrack::HandleOrderRecord);
    QObject::connect(&connection, &TrackConnection::trackStatusChanged, track, &TFormTrack::setTrackStatus);
    QObject::connect(track, &TFormTrack::trackRefreshRequested, &connection, &TrackConnection::TrackRefresh);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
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
    QMainWindow mainWindow;
    auto* tabs = new QTabWidget(&mainWindow);
    mainWindow.setCentralWidget(tabs);
    // Read again: the code list job may have refreshed it since start-up.
    const Result<IniFile> currentConfig = IniFile::load(configIniPath(executable));
    const IniFile& settingsFile = currentConfig ? currentConfig.value() : IniFile();
    loadQuoteServers(share, settingsFile, executable);
    openPanels(mainWindow, *tabs, platform, service, share, settingsFile, executable);
    showMainWindow(mainWindow, share);
    return app.exec();
}
