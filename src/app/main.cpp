#include "common/FileLockInstanceGuard.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "common/Platform.h"
#include "common/ProgramPaths.h"
#include "common/ProgramStarter.h"
#include "common/forms/DesktopUrlOpener.h"
#include "common/forms/QtFileDialogs.h"
#include "common/forms/QtMessageBoxes.h"
#include "common/forms/QtSoundPlayer.h"
#include "common/forms/X11ExternalWindows.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/StartupSequence.h"
#include "startup/forms/LoginUnit.h"
#include "tracking/TrackConnection.h"
#include "tracking/forms/TrackUnit.h"
#include "webcontent/WorkerThreads.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>

#include <memory>

using namespace morlix;

namespace {

// Runs the login window; true when the user signed in.
bool signIn(const Platform& platform, GlobalShare& share, const QString& executable, WorkerThreads& workers)
{
    TFormLogin login(platform, share,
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

// Until the trading panel and the ribbon window exist, the plain main window shows the tracking
// window as a tab and owns the tracking connection, with its state in the status bar.
void openTracking(QMainWindow& window, const Platform& platform, const GlobalShare& share,
                  const QString& executable)
{
    auto* tabs = new QTabWidget(&window);
    auto* track = new TFormTrack(share, platform, tabs);
    tabs->addTab(track, QStringLiteral("委托追踪"));
    window.setCentralWidget(tabs);

    const Result<IniFile> config = IniFile::load(configIniPath(executable));
    TrackConnection::Settings settings;
    settings.server = readTrackServerAddress(config ? config.value() : IniFile());
    settings.userId = toGbk(share.UserId);
    settings.serverId = share.UserProfile.ServerId;
    settings.userName = share.UserProfile.UserName;
    settings.heartbeatIntervalMs = share.HeartbeatInterval;
    settings.noHeartbeatTimeoutMs = share.NoHeartbeatTimeout;
    auto* connection = new TrackConnection(settings, platform.clock, platform.messages, &window);

    auto* indicator = new QLabel(QStringLiteral("未登录高手跟踪服务器"), &window);
    window.statusBar()->addPermanentWidget(indicator);
    QObject::connect(connection, &TrackConnection::trackStateChanged, indicator, [indicator](bool connected) {
        indicator->setText(connected ? QStringLiteral("已经登录高手跟踪服务器")
                                     : QStringLiteral("未登录高手跟踪服务器"));
    });
    QObject::connect(connection, &TrackConnection::trackLog, track, &TFormTrack::AppendTrackLog);
    QObject::connect(connection, &TrackConnection::expertListReceived, track, &TFormTrack::LoadExpertList);
    QObject::connect(connection, &TrackConnection::orderRecordReceived, track,
                     &TFormTrack::HandleOrderRecord);
    QObject::connect(connection, &TrackConnection::trackStatusChanged, track, &TFormTrack::setTrackStatus);
    QObject::connect(track, &TFormTrack::trackRefreshRequested, connection, &TrackConnection::TrackRefresh);
    connection->Start();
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

    // Declared after the shared state: the threads it owns write into that state, so they are
    // cancelled and joined before it goes.
    WorkerThreads workers;
    if (!signIn(platform, share, executable, workers))
        return 0;

    share.AppTitle = title;
    QMainWindow mainWindow;
    openTracking(mainWindow, platform, share, executable);
    showMainWindow(mainWindow, share);
    return app.exec();
}
