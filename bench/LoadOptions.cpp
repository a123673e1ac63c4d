/*
 * Turns the command line into a LoadOptions value or into one error text. Flags without a value
 * are handled first; any other option takes the argument after it, and its branch records in a
 * shared flag whether the value was acceptable. The first problem ends the parse, and options that
 * are not given keep the defaults of the struct.
 */
#include "LoadOptions.h"

#include <QProcess>

namespace morlix::bench {

namespace {

using Parsed = Result<LoadOptions>;

// Reads by way of double for whole and fractional targets alike, so "2.7" for an int option is
// stored as 2. `out` keeps its value when the text is no number or lies below `least`.
template <typename T> bool readNumber(const QString& text, T& out, T least)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < static_cast<double>(least))
        return false;
    out = static_cast<T>(value);
    return true;
}

} // namespace

Result<LoadOptions> LoadOptions::parse(const QStringList& arguments)
{
    LoadOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == QStringLiteral("--help")) {
            // Does not end the parse: a bad argument after --help still gives an error instead of
            // the help text.
            options.help = true;
            continue;
        }
        if (option == QStringLiteral("--keep-alive")) {
            options.keepAlive = true;
            continue;
        }
        // The name is not checked yet at this point, so an unknown option in last place also gets
        // this message.
        if (i + 1 >= arguments.size())
            return Parsed::failure(QStringLiteral("%1 needs a value (see --help)").arg(option));
        // Stepping past the value keeps the loop from reading it as an option; a value may
        // therefore begin with dashes.
        const QString value = arguments[++i];
        bool ok = true;
        if (option == QStringLiteral("--server")) {
            // Request paths are appended directly to the base address, so it has to end in a
            // slash.
            options.servers.append(value.endsWith(u'/') ? value : value + u'/');
        } else if (option == QStringLiteral("--pid")) {
            pid_t pid = 0;
            ok = readNumber(value, pid, pid_t{1});
            // Appended even when the number was bad; the check after the chain then drops the
            // whole result.
            options.serverPids.append(pid);
        } else if (option == QStringLiteral("--admin")) {
            // Double quotes keep an argument with blanks together. The first part is later run as
            // the program, the rest become its leading arguments.
            options.adminCommand = QProcess::splitCommand(value);
            ok = !options.adminCommand.isEmpty();
        } else if (option == QStringLiteral("--contestants")) {
            ok = readNumber(value, options.contestants, 1);
        } else if (option == QStringLiteral("--first")) {
            ok = readNumber(value, options.firstContestant, 0);
        } else if (option == QStringLiteral("--prefix")) {
            options.namePrefix = value;
            ok = !value.isEmpty() && !value.contains(u' ');
        } else if (option == QStringLiteral("--password")) {
            options.password = value.toUtf8();
        } else if (option == QStringLiteral("--seconds")) {
            ok = readNumber(value, options.seconds, 1.0);
        } else if (option == QStringLiteral("--idle-seconds")) {
            // Zero is allowed and turns the idle measurement off.
            ok = readNumber(value, options.idleSeconds, 0.0);
        } else if (option == QStringLiteral("--quote-interval")) {
            // The bound must stay above zero: with no gap a poll would be due again at once, and
            // the loop that starts due requests would not end.
            ok = readNumber(value, options.quoteIntervalSeconds, 0.01);
        } else if (option == QStringLiteral("--orders-per-minute")) {
            ok = readNumber(value, options.ordersPerMinute, 0.0);
        } else if (option == QStringLiteral("--stocks")) {
            ok = readNumber(value, options.stocksPerPoll, 1);
        } else {
            return Parsed::failure(QStringLiteral("Unknown option \"%1\" (see --help)").arg(option));
        }
        if (!ok)
            return Parsed::failure(QStringLiteral("Bad value \"%1\" for %2").arg(value, option));
    }
    if (options.servers.isEmpty() && !options.help)
        return Parsed::failure(QStringLiteral("Name at least one --server (see --help)"));
    return options;
}

QString LoadOptions::helpText()
{
    // The defaults named here repeat the initializers in LoadOptions.h by hand and have to change
    // with them.
    return QStringLiteral(
        "contest_load: plays contestants against contest servers and reports what it measured.\n"
        "Each contestant signs in with its password, polls quotes every interval and places orders\n"
        "(a resting buy, then its cancel) at random times at the given rate.\n\n"
        "  --server URL            a server's address, e.g. http://127.0.0.1:8960/ (repeat for several;\n"
        "                          contestants are spread over them in turn)\n"
        "  --pid PID               a server process whose CPU time is read from /proc (repeatable)\n"
        "  --admin 'COMMAND'       creates the accounts that do not exist yet, e.g.\n"
        "                          'morlix-contest-server admin --data DIR'\n"
        "  --contestants N         default 100\n"
        "  --first K               first account number (names PREFIX + number), default 0\n"
        "  --prefix NAME           account name prefix, default load\n"
        "  --password TEXT         the accounts' password, default load123\n"
        "  --seconds S             length of the measured run, default 30\n"
        "  --idle-seconds S        before it, the servers' CPU use without requests, default 5\n"
        "  --quote-interval S      seconds between two quote polls of a contestant, default 6\n"
        "  --orders-per-minute R   orders (buys and cancels) per contestant and minute, default 1\n"
        "  --stocks N              codes in one quote poll, default 100\n"
        "  --keep-alive            keep each contestant's quote connection (the client opens a new one)\n");
}

} // namespace morlix::bench
