#include "ContestServer.h"
#include "HangupSignal.h"
#include "ServerOptions.h"
#include "admin/AdminCommands.h"
#include "common/Clock.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// The connection cap and the tracking links need more descriptors than the usual soft limit of 1024.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Requests read the local time several times each. Without TZ the C library looks at /etc/localtime
// again (a stat) at every conversion; with TZ naming that same file it reads the zone once. A TZ the
// user set is left alone.
void readLocalZoneOnce()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

// Qt's GLib event loop wakes itself through an eventfd whenever a socket notifier changes, three
// system calls more on every request; the server uses nothing of GLib. A choice the user made in
// the environment is left alone.
void useQtsOwnEventLoop()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace morlix::server;
    readLocalZoneOnce();
    useQtsOwnEventLoop();
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("admin")) {
        arguments.removeFirst();
        if (arguments.contains(QStringLiteral("--help"))) {
            out << ServerOptions::helpText();
            return 0;
        }
        const morlix::Result<QString> done = runAdminCommand(arguments, morlix::SystemClock::instance());
        if (!done) {
            err << done.error() << '\n';
            return 1;
        }
        out << *done << '\n';
        return 0;
    }

    const morlix::Result<ServerOptions> options = ServerOptions::parse(arguments);
    if (!options) {
        err << options.error() << '\n';
        return 2;
    }
    if (options->showHelp) {
        out << ServerOptions::helpText();
        return 0;
    }
    raiseOpenFileLimit();
    morlix::Result<std::unique_ptr<ContestServer>> server =
        ContestServer::start(*options, morlix::SystemClock::instance());
    if (!server) {
        err << server.error() << '\n';
        return 1;
    }
    const QString host = options->listen.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + options->listen.toString() + u']'
                             : options->listen.toString();
    out << QStringLiteral(
               "morlix-contest-server listening on %1://%2:%3/ and tracking port %4 (data folder %5, "
               "database %6)")
               .arg((*server)->tls() ? QStringLiteral("https") : QStringLiteral("http"), host)
               .arg((*server)->httpPort())
               .arg((*server)->trackPort())
               .arg(options->dataDir, databaseLocationOf(options->database, options->dataDir).displayText())
        << Qt::endl;
    // Taken even without TLS: the default action of SIGHUP (a reload, for systemd) would end the server.
    morlix::Result<std::unique_ptr<HangupSignal>> hangup = HangupSignal::install();
    if (!hangup) {
        err << hangup.error() << '\n';
        return 1;
    }
    ContestServer* contest = (*server).get();
    QObject::connect((*hangup).get(), &HangupSignal::received, &app, [contest, &out, &err] {
        const morlix::Result<QString> reloaded = contest->reloadTls();
        if (reloaded)
            out << QStringLiteral("Reloaded the TLS certificate for new connections: %1").arg(*reloaded)
                << Qt::endl;
        else
            err << QStringLiteral("SIGHUP: kept the TLS certificate in use. %1").arg(reloaded.error())
                << Qt::endl;
    });
    if (options->database && options->database->isPostgres()) {
        const auto tellRunner = [&out](bool runs) {
            out << (runs ? QStringLiteral("morlix-contest-server now runs the market")
                         : QStringLiteral("morlix-contest-server no longer runs the market"))
                << Qt::endl;
        };
        if ((*server)->runsMarket())
            tellRunner(true);
        QObject::connect((*server).get(), &ContestServer::runsMarketChanged, &app, tellRunner);
    }
    return app.exec();
}
