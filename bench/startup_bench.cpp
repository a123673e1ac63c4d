// Whole-process start-up: from starting the client's process to its login window shown with the
// event loop idle (and the process ended), beside a process that shows a bare Qt window of the same
// size, both offscreen. Each login window is started right after a bare one, so both meet the same
// load on a shared machine; the counter "x_bare" is the median login time over the median bare time
// of those pairs, "bare_ms" and "login_ms" the medians themselves.
// The main window is measured the same way: shown with its three panels, the news pop-up and the
// first quote poll started, beside a bare 1024 x 755 window ("main_ms" over "bare_ms").

#include "app/PanelCommands.h"
#include "common/FileLockInstanceGuard.h"
#include "common/IniFile.h"
#include "common/Platform.h"
#include "common/WorkerThreads.h"
#include "common/forms/DesktopPlatform.h"
#include "common/forms/FontConfigWarmUp.h"
#include "mainwindow/forms/MainUnit.h"
#include "service/CurlServiceClient.h"
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"
#include "startup/StartupSequence.h"
#include "startup/forms/LoginUnit.h"
#include "trading/forms/MainFuncUnit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace morlix;

// Closes `window` the first time the event loop is about to wait for events after it was shown.
void closeWhenIdle(QDialog& window)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &window, [&window] {
        if (window.isVisible())
            window.done(QDialog::Rejected);
    });
}

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog window;
    window.resize(575, 403);
    closeWhenIdle(window);
    window.show();
    return window.exec() == QDialog::Rejected ? 0 : 1;
}

// Ends the event loop the first time it is about to wait for events while `window` is shown.
void quitWhenIdle(QWidget& window)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &window, [&window] {
        if (window.isVisible())
            QCoreApplication::exit(0);
    });
}

int bareMainWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 755);
    quitWhenIdle(window);
    window.show();
    return app.exec();
}

// The main window as the client's entry shows it after sign-in: the trading panel with its quote
// polls and tracking connection (to addresses where nothing listens), adopted by the ribbon window
// with the panel's command adapter, the tracking window, the quote host and the news pop-up.
int clientMainWindow(int argc, char** argv, const QString& folder)
{
    FontConfigWarmUp fonts;
    QApplication app(argc, argv);
    const QString configPath = QDir(folder).filePath(QStringLiteral("config.ini"));
    const QString userSettingsPath = QDir(folder).filePath(QStringLiteral("morlix-client.ini"));
    GlobalShare share(folder);
    const Result<IniFile> config = IniFile::load(configPath);
    initialiseModules(share.site(), share.session(), config);
    DesktopPlatform desktop;
    const Platform platform = desktop.platform();
    CurlServiceClient service;

    share.session().setUserId(QStringLiteral("1X100001"));
    TUserInfo profile;
    profile.UserName = QStringLiteral("demo");
    share.session().setProfile(profile);
    share.session().chooseServer(QStringLiteral("http://127.0.0.1:9/"));
    const IniFile& settingsFile = config ? config.value() : IniFile();
    if (!share.quoteSources().load(settingsFile, configPath))
        return 1;

    fonts.wait();
    auto* panel =
        new TFormMainFunc(platform, service, TradingShare::from(share), userSettingsPath, settingsFile);
    PanelCommands commands(*panel);
    TMainForm window({platform, MainWindowShare::from(share), configPath, userSettingsPath, folder, panel,
                      commands, [](const QString& name) { return QStandardPaths::findExecutable(name); },
                      [](QDialog& dialog) { return dialog.exec(); }, false});
    quitWhenIdle(window);
    window.show();
    return app.exec();
}

// The client's start-up as its entry runs it, with the program folder given.
int clientLogin(int argc, char** argv, const QString& folder)
{
    FontConfigWarmUp fonts;
    QApplication app(argc, argv);
    const QString configPath = QDir(folder).filePath(QStringLiteral("config.ini"));
    GlobalShare share(folder);
    const Result<IniFile> config = IniFile::load(configPath);
    initialiseModules(share.site(), share.session(), config);
    QCoreApplication::setApplicationName(readAppTitle(config ? config.value() : IniFile()));

    DesktopPlatform desktop;
    FileLockInstanceGuard instanceGuard(folder);
    if (!instanceGuard.acquire(SingleInstanceName))
        return 1;
    const Platform platform = desktop.platform();
    CurlServiceClient service;
    WorkerThreads workers;
    fonts.wait();
    TFormLogin login(platform, service, LoginShare::from(share),
                     portableProgramFolders(QDir(folder).filePath(QStringLiteral("morlix-client"))),
                     &workers);
    closeWhenIdle(login);
    login.show();
    return login.exec() == QDialog::Rejected && login.cbbServer->count() == 2 ? 0 : 1;
}

// A program folder like a fresh install: config.ini with two servers, a quote server and a tracking
// server that do not answer, and the picture.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        QFile config(m_dir.filePath(QStringLiteral("config.ini")));
        if (config.open(QIODevice::WriteOnly))
            config.write(";Morlix client "
                         "config\r\n[server]\r\ncount=2\r\nname1=a\r\nip1=http://127.0.0.1:9/\r\nid1=1\r\n"
                         "name2=b\r\nip2=http://127.0.0.1:9/\r\nid2=2\r\n[FlashHQ]\r\ncount=0\r\n"
                         "[HQ]\r\ncount=1\r\nname1=a\r\nip1=http://127.0.0.1:9/\r\nid1=1\r\n"
                         "[track]\r\nip=127.0.0.1\r\nport=9\r\n");
        QFile::copy(QStringLiteral(MORLIX_SOURCE_DIR "/assets/login.jpg"),
                    m_dir.filePath(QStringLiteral("login.jpg")));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Seconds from starting the child to its end; negative when it failed.
double runChild(const QStringList& arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    const auto started = std::chrono::steady_clock::now();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the bare window and the measured window in pairs, so both meet the same load; the counters are
// the two medians ("bare_ms" and `counter`) and their ratio ("x_bare").
void runPairs(benchmark::State& state, const QString& bareSwitch, const QString& measuredSwitch,
              const std::string& counter)
{
    const ProgramFolder folder;
    std::vector<double> bare;
    std::vector<double> measured;
    for (auto _ : state) {
        const double bareSeconds = runChild({bareSwitch});
        const double measuredSeconds = runChild({measuredSwitch, folder.path()});
        if (bareSeconds < 0 || measuredSeconds < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(measuredSeconds);
        bare.push_back(bareSeconds);
        measured.push_back(measuredSeconds);
    }
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters[counter] = median(measured) * 1000;
    state.counters["x_bare"] = median(measured) / median(bare);
}

void BM_LoginWindowProcess(benchmark::State& state)
{
    runPairs(state, QStringLiteral("--bare"), QStringLiteral("--login"), "login_ms");
}
BENCHMARK(BM_LoginWindowProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MainWindowProcess(benchmark::State& state)
{
    runPairs(state, QStringLiteral("--bare-main"), QStringLiteral("--main"), "main_ms");
}
BENCHMARK(BM_MainWindowProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0)
        return bareWindow(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--bare-main") == 0)
        return bareMainWindow(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--main") == 0)
        return clientMainWindow(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--login") == 0)
        return clientLogin(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
