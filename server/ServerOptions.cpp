/*
 * Turns the command line into a ServerOptions and supplies the help text and the default data
 * folder. parse() walks the arguments once, checks most values through helpers that return either
 * the value or a message for the user, and stops at the first one it cannot accept. Nothing is
 * opened or created here: paths, ports and addresses are only stored for the server's start.
 */
#include "ServerOptions.h"

#include <QDir>
#include <QUrl>

namespace morlix::server {

namespace {

Result<quint16> portOf(const QString& option, const QString& text)
{
    bool ok = false;
    // Read into a type wider than a port, so that 70000 is seen as too large instead of wrapping
    // to 4464. Text such as "-1", "80a" or an empty value fails through ok. Zero passes, as it
    // asks for a free port.
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return Result<quint16>::failure(
            QStringLiteral("%1 needs a port number from 0 to 65535, not \"%2\"").arg(option, text));
    return static_cast<quint16>(value);
}

// "http(s)://host[:port][/path]" made to end in "/"; nothing else may be handed out as this
// server's address.
Result<QString> publicUrlOf(const QString& option, const QString& text)
{
    // Strict mode makes malformed text invalid where the tolerant mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https");
    if (!url.isValid() || !web || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return Result<QString>::failure(
            QStringLiteral("%1 needs an address like http://contest.example:8960/, not \"%2\"")
                .arg(option, text));
    QString normalized = url.toString(QUrl::FullyEncoded);
    if (!normalized.endsWith(u'/'))
        normalized += u'/';
    return normalized;
}

} // namespace

QString ServerOptions::listenHostText() const
{
    // These two mean every interface and are nothing a client could connect to. The loopback
    // address stands in, which works only on this machine, so a server for others needs
    // --public-url.
    if (listen.isEqual(QHostAddress::AnyIPv4) || listen.isEqual(QHostAddress::Any))
        return QStringLiteral("127.0.0.1");
    if (listen.protocol() == QAbstractSocket::IPv6Protocol)
        return u'[' + listen.toString() + u']';
    return listen.toString();
}

QString ServerOptions::defaultDataDir()
{
    const QString home = QDir::homePath();
    // Only the path is put together here; ensureDataDir() creates the folder when the server
    // starts.
    return home + QStringLiteral("/.local/share/morlix-contest-server");
}

QString ServerOptions::helpText()
{
    // The defaults and limits in this text are written out by hand, so a change to
    // defaultDataDir() or to an option's default has to be repeated here. A new option that takes
    // a value needs three edits: this text, the takesValue list and a branch in parse().
    return QStringLiteral(
        "Usage: morlix-contest-server [options]\n"
        "       morlix-contest-server admin COMMAND ... [--data DIR] [--database URL]\n"
        "\n"
        "Runs the contest service: application sites, quotes, config.ini, code list and notice.\n"
        "\n"
        "Options:\n"
        "  --data DIR        data folder (default ~/.local/share/morlix-contest-server)\n"
        "  --database URL    postgresql://USER@HOST:PORT/DBNAME (password from PGPASSWORD or\n"
        "                    ~/.pgpass) or sqlite:PATH (default: contest.db in the data folder)\n"
        "  --listen ADDR     address to listen on (default 127.0.0.1)\n"
        "  --http-port N     HTTP port (default 8960; 0 picks a free port)\n"
        "  --track-port N    tracking port (default 8961; 0 picks a free port)\n"
        "  --public-url URL  this server's address in config.ini and the pages (default\n"
        "                    http(s)://<listen address>:<HTTP port>/; set it with --listen 0.0.0.0)\n"
        "  --process-url URL the address of one server process of this contest (repeat it for each\n"
        "                    process, this one included): config.ini lists every one of them as\n"
        "                    application and quote servers, so clients spread over them\n"
        "  --metrics-allow ADDR[/PREFIX]  also answer /healthz and /metrics to these addresses\n"
        "                    (repeatable; the machine itself always may, everyone else gets 404)\n"
        "  --tls-cert FILE   the server's certificate (PEM, intermediates after it); with --tls-key,\n"
        "                    both ports speak TLS only and config.ini hands out https:// addresses\n"
        "  --tls-key FILE    its private key (PEM, no passphrase, not readable by other users);\n"
        "                    SIGHUP reads both files again for new connections\n"
        "  --always-open     keep the market open around the clock\n"
        "  --demo-accounts   give a new data folder the demo accounts demo, vipdemo and expert, with\n"
        "                    the published password demo123 (for demos and tests, never a real contest)\n"
        "  --expert-interval S  seconds between two orders of a scripted expert (default 60)\n"
        "  --help            show this text\n"
        "\n"
        "Admin commands (they work on the data folder or --database, also while the server runs; the\n"
        "folder must hold a contest already, and they run as the user that owns it):\n"
        "  list-accounts [--csv]\n"
        "  import-accounts FILE | -   (CSV lines name,password,nickname,contest, contest free or prize;\n"
        "                    \"-\" reads the file from stdin)\n"
        "  add-account NAME PASSWORD [--vip] [--nick NICKNAME]   (PASSWORD \"-\" reads it from stdin)\n"
        "  reset-password NAME -  (reads the new password from stdin)\n"
        "  set-password NAME PASSWORD   (the same, with the password given; \"-\" reads it from stdin)\n"
        "  disable NAME | enable NAME\n"
        "  blacklist NAME | unblacklist NAME\n"
        "  grant-tracking NAME | revoke-tracking NAME\n"
        "  make-expert NAME [--scripted] | unmake-expert NAME   (--scripted: the server trades for it,\n"
        "                    and nobody can sign in to it)\n"
        "  follow NAME EXPERT | unfollow NAME EXPERT\n"
        "  advance-day\n"
        "  set-clock \"yyyy-MM-dd hh:mm:ss\" | set-clock now\n"
        "  batch FILE    the commands of FILE, one a line, in one run; stops at the first that fails\n"
        "  backup FILE   a consistent copy of the SQLite store, also while the server runs (FILE must\n"
        "                not exist yet; on PostgreSQL use pg_dump)\n"
        "\n"
        "The service also answers GET /healthz (\"ok\", or 503 and why) and GET /metrics (Prometheus)\n"
        "to this machine and to the --metrics-allow addresses.\n");
}

Result<ServerOptions> ServerOptions::parse(const QStringList& arguments)
{
    // Options that are not given keep the defaults of the struct. The data folder is filled in
    // first, so that --data simply replaces it.
    ServerOptions options;
    options.dataDir = defaultDataDir();
    // Arguments are taken from left to right. When an option with a single value is repeated, the
    // last one wins, while --process-url and --metrics-allow collect all their values.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == QStringLiteral("--help") || option == QStringLiteral("-h")) {
            // Parsing goes on after --help, so an unknown option later on the line is still
            // reported as an error.
            options.showHelp = true;
            continue;
        }
        if (option == QStringLiteral("--always-open")) {
            options.alwaysOpen = true;
            continue;
        }
        if (option == QStringLiteral("--demo-accounts")) {
            options.demoAccounts = true;
            continue;
        }
        // Each name listed here needs its own branch below, apart from the two ports. A name
        // without one would fall into the final else and be read as the tracking port.
        const bool takesValue =
            option == QStringLiteral("--data") || option == QStringLiteral("--database") ||
            option == QStringLiteral("--listen") || option == QStringLiteral("--http-port") ||
            option == QStringLiteral("--track-port") || option == QStringLiteral("--public-url") ||
            option == QStringLiteral("--process-url") || option == QStringLiteral("--expert-interval") ||
            option == QStringLiteral("--tls-cert") || option == QStringLiteral("--tls-key") ||
            option == QStringLiteral("--metrics-allow");
        if (!takesValue)
            return Result<ServerOptions>::failure(
                QStringLiteral("Unknown option \"%1\"; see --help").arg(option));
        // Only the end of the line is checked. Whatever follows the option is its value, even if
        // it starts with dashes: "--data --help" names a folder called "--help".
        if (i + 1 >= arguments.size())
            return Result<ServerOptions>::failure(QStringLiteral("%1 needs a value").arg(option));
        // Moving i on keeps the loop from reading the value as the next option.
        const QString value = arguments[++i];
        if (option == QStringLiteral("--data")) {
            options.dataDir = value;
        } else if (option == QStringLiteral("--database")) {
            Result<DatabaseLocation> location = DatabaseLocation::parse(value);
            if (!location)
                return Result<ServerOptions>::failure(location.error());
            // Left unset without --database, which is how databaseLocationOf() knows to use the
            // file in the data folder.
            options.database = *location;
        } else if (option == QStringLiteral("--public-url")) {
            Result<QString> url = publicUrlOf(option, value);
            if (!url)
                return Result<ServerOptions>::failure(url.error());
            options.publicUrl = *url;
        } else if (option == QStringLiteral("--process-url")) {
            Result<QString> url = publicUrlOf(option, value);
            if (!url)
                return Result<ServerOptions>::failure(url.error());
            // Addresses keep the order of the command line, each already normalized to end in a
            // slash.
            options.processUrls.append(*url);
        } else if (option == QStringLiteral("--metrics-allow")) {
            Result<AddressAllowList::Subnet> subnet = AddressAllowList::parseSubnet(value);
            if (!subnet)
                return Result<ServerOptions>::failure(subnet.error());
            options.metricsAllow.append(*subnet);
        } else if (option == QStringLiteral("--tls-cert")) {
            // Only the path is kept; the file is first read and checked when the server starts.
            options.tlsCertFile = value;
        } else if (option == QStringLiteral("--tls-key")) {
            options.tlsKeyFile = value;
        } else if (option == QStringLiteral("--listen")) {
            if (!options.listen.setAddress(value))
                return Result<ServerOptions>::failure(
                    QStringLiteral("--listen needs an IP address, not \"%1\"").arg(value));
        } else if (option == QStringLiteral("--expert-interval")) {
            bool ok = false;
            // Both tests are needed: "90x" fails through ok, whereas 0 is a proper number that
            // only the range turns away.
            options.expertIntervalSeconds = value.toInt(&ok);
            if (!ok || options.expertIntervalSeconds < 1 || options.expertIntervalSeconds > 86400)
                return Result<ServerOptions>::failure(
                    QStringLiteral("--expert-interval needs seconds from 1 to 86400, not \"%1\"").arg(value));
        } else {
            // Only --http-port and --track-port get this far. The conditional below yields the
            // field itself, so one assignment serves both: for "--track-port 9000" the comparison
            // is false and trackPort receives 9000.
            Result<quint16> port = portOf(option, value);
            if (!port)
                return Result<ServerOptions>::failure(port.error());
            (option == QStringLiteral("--http-port") ? options.httpPort : options.trackPort) = *port;
        }
    }
    return options;
}

} // namespace morlix::server
