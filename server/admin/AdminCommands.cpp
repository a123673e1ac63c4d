#include "admin/AdminCommands.h"

#include "ContestServer.h"
#include "ServerClock.h"
#include "ServerOptions.h"
#include "admin/AccountImport.h"
#include "admin/AccountList.h"
#include "admin/DatabaseBackup.h"
#include "admin/FolderOwner.h"
#include "common/GbkCodec.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/CommunityStore.h"
#include "store/Database.h"
#include "store/DemoSeed.h"
#include "store/SettingsStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

namespace morlix::server {

namespace {

struct AdminArguments
{
    QString dataDir = ServerOptions::defaultDataDir();
    std::optional<DatabaseLocation> database;
    bool vip = false;
    bool scripted = false;
    bool csv = false;
    QString nickName;
    QStringList storeOptions; // --data and --database with their values, as given
    QStringList words;        // the command and its positional values
};

Result<AdminArguments> parseArguments(const QStringList& arguments)
{
    AdminArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QStringLiteral("--vip")) {
            parsed.vip = true;
        } else if (word == QStringLiteral("--scripted")) {
            parsed.scripted = true;
        } else if (word == QStringLiteral("--csv")) {
            parsed.csv = true;
        } else if (word == QStringLiteral("--database")) {
            if (i + 1 >= arguments.size())
                return Result<AdminArguments>::failure(QStringLiteral("--database needs a value"));
            Result<DatabaseLocation> location = DatabaseLocation::parse(arguments[++i]);
            if (!location)
                return Result<AdminArguments>::failure(location.error());
            parsed.database = *location;
            parsed.storeOptions += arguments.mid(i - 1, 2);
        } else if (word == QStringLiteral("--data") || word == QStringLiteral("--nick")) {
            if (i + 1 >= arguments.size())
                return Result<AdminArguments>::failure(QStringLiteral("%1 needs a value").arg(word));
            (word == QStringLiteral("--data") ? parsed.dataDir : parsed.nickName) = arguments[++i];
            if (word == QStringLiteral("--data"))
                parsed.storeOptions += arguments.mid(i - 1, 2);
        } else if (word.startsWith(QStringLiteral("--"))) {
            return Result<AdminArguments>::failure(QStringLiteral("Unknown option \"%1\"").arg(word));
        } else {
            parsed.words.append(word);
        }
    }
    if (parsed.words.isEmpty())
        return Result<AdminArguments>::failure(QStringLiteral("No admin command given; see --help"));
    return parsed;
}

Status expectValues(const AdminArguments& args, qsizetype count, const QString& usage)
{
    if (args.words.size() != count + 1)
        return Status::failure(QStringLiteral("Usage: admin %1").arg(usage));
    return Status::success();
}

// Reads one line of standard input without showing it when it is a terminal.
QByteArray passwordFromStdin()
{
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        QTextStream(stderr) << "Password: " << Qt::flush;
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        QTextStream(stderr) << '\n';
    }
    return toGbk(line);
}

// "-" reads the password from the first line of standard input, so that it stays out of the process
// list and the shell history.
QByteArray passwordArgument(const QString& argument)
{
    return argument == QStringLiteral("-") ? passwordFromStdin() : toGbk(argument);
}

// A mistyped --data must not start an empty contest, and on SQLite a command run as another user (root)
// must not leave files in the folder that the server cannot open.
Status checkStore(const DatabaseLocation& location)
{
    if (location.isPostgres())
        return Status::success();
    const QFileInfo file(location.path);
    if (!file.exists())
        return Status::failure(
            QStringLiteral("No contest database at %1: check --data (or --database), or start "
                           "the server once on a new folder")
                .arg(file.absoluteFilePath()));
    if (const QString problem = folderOwnerProblem(file.absolutePath(), geteuid()); !problem.isEmpty())
        return Status::failure(problem);
    return Status::success();
}

Result<std::unique_ptr<Database>> openContest(const DatabaseLocation& location, const Clock& clock)
{
    using Opened = Result<std::unique_ptr<Database>>;
    if (Status s = checkStore(location); !s)
        return Opened::failure(s.error());
    if (location.isPostgres()) {
        Result<std::unique_ptr<Database>> probe = Database::connect(location, clock);
        if (!probe)
            return probe;
        if ((*probe)->schemaVersion() < 1)
            return Opened::failure(
                QStringLiteral("The database %1 holds no contest: start the server on it first")
                    .arg(location.displayText()));
    }
    return Database::open(location, clock);
}

Result<QString> listCommand(const AccountStore& accounts, const AdminArguments& args)
{
    if (Status s = expectValues(args, 0, QStringLiteral("list-accounts [--csv]")); !s)
        return Result<QString>::failure(s.error());
    const Result<QList<AccountListing>> listed = accounts.listing();
    if (!listed)
        return Result<QString>::failure(listed.error());
    return args.csv ? accountsCsv(*listed) : accountsTable(*listed);
}

Result<QString> importCommand(QSqlDatabase db, Market& market, const AdminArguments& args)
{
    if (Status s = expectValues(args, 1, QStringLiteral("import-accounts FILE | -")); !s)
        return Result<QString>::failure(s.error());
    // Ten thousand contestants take well under a megabyte.
    constexpr qint64 maxFileBytes = qint64{64} * 1024 * 1024;
    // "-": the file on standard input, for a command that runs where the operator's files are not seen
    // (systemd-run as the service's user has a /tmp of its own).
    const bool fromStdin = args.words[1] == QStringLiteral("-");
    QFile file(fromStdin ? QString() : args.words[1]);
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened)
        return Result<QString>::failure(
            QStringLiteral("Cannot read %1: %2").arg(args.words[1], file.errorString()));
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return Result<QString>::failure(QStringLiteral("%1 is larger than 64 MB").arg(args.words[1]));
    Result<QString> done = importAccounts(
        db, market, bytes, [](const QString& step) { QTextStream(stderr) << step << Qt::endl; });
    if (!done)
        return Result<QString>::failure(QStringLiteral("%1: %2").arg(args.words[1], done.error()));
    return done;
}

Result<QString> resetPasswordCommand(AccountStore& accounts, const AdminArguments& args)
{
    const QString usage =
        QStringLiteral("reset-password NAME - (the new password comes from standard input)");
    if (Status s = expectValues(args, 2, usage); !s)
        return Result<QString>::failure(s.error());
    if (args.words[2] != QStringLiteral("-"))
        return Result<QString>::failure(QStringLiteral("Usage: admin %1").arg(usage));
    if (!accounts.findByName(args.words[1]))
        return Result<QString>::failure(QStringLiteral("No account named %1").arg(args.words[1]));
    if (Status s = accounts.setPassword(args.words[1], passwordFromStdin()); !s)
        return Result<QString>::failure(s.error());
    return QStringLiteral("Password of %1 changed").arg(args.words[1]);
}

Result<QString> flagCommand(QSqlDatabase db, const AdminArguments& args, AccountStore::Flag flag, bool on)
{
    if (Status s = expectValues(args, 1, args.words[0] + QStringLiteral(" NAME")); !s)
        return Result<QString>::failure(s.error());
    if (Status s = AccountStore(db).setFlag(args.words[1], flag, on); !s)
        return Result<QString>::failure(s.error());
    return QStringLiteral("%1: done for %2").arg(args.words[0], args.words[1]);
}

Result<QString> followCommand(QSqlDatabase db, const AdminArguments& args, bool follow)
{
    if (Status s = expectValues(args, 2, args.words[0] + QStringLiteral(" NAME EXPERT")); !s)
        return Result<QString>::failure(s.error());
    AccountStore accounts(db);
    const std::optional<Account> subscriber = accounts.findByName(args.words[1]);
    const std::optional<Account> expert = accounts.findByName(args.words[2]);
    if (!subscriber || !expert)
        return Result<QString>::failure(
            QStringLiteral("No account named %1").arg(subscriber ? args.words[2] : args.words[1]));
    if (follow && !expert->expert)
        return Result<QString>::failure(
            QStringLiteral("%1 is not an expert; see make-expert").arg(args.words[2]));
    CommunityStore community(db);
    if (Status s = follow ? community.follow(subscriber->id, expert->id)
                          : community.unfollow(subscriber->id, expert->id);
        !s)
        return Result<QString>::failure(s.error());
    return QStringLiteral("%1: done for %2 and %3").arg(args.words[0], args.words[1], args.words[2]);
}

// Many accounts are set up at once from a file rather than a process for each command. Each line is
// one command as a shell would split it; blank lines and lines that begin with "#" are skipped. The
// commands run in order and the first that fails stops the rest, so the failure names its line.
Result<QString> batchCommand(const AdminArguments& args, const Clock& clock)
{
    if (Status s = expectValues(args, 1, QStringLiteral("batch FILE")); !s)
        return Result<QString>::failure(s.error());
    QFile file(args.words[1]);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result<QString>::failure(
            QStringLiteral("Cannot read %1: %2").arg(args.words[1], file.errorString()));
    QStringList done;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList words = QProcess::splitCommand(line);
        if (words.isEmpty())
            continue;
        if (words.first() == QStringLiteral("batch"))
            return Result<QString>::failure(
                QStringLiteral("Line %1: a batch cannot run another batch").arg(lineNumber));
        Result<QString> result = runAdminCommand(words + args.storeOptions, clock);
        if (!result)
            return Result<QString>::failure(
                QStringLiteral("Line %1 (%2): %3").arg(lineNumber).arg(words.first(), result.error()));
        done.append(*result);
    }
    done.append(QStringLiteral("batch: %1 commands done").arg(done.size()));
    return done.join(u'\n');
}

} // namespace

Result<QString> runAdminCommand(const QStringList& arguments, const Clock& systemClock)
{
    Result<AdminArguments> parsed = parseArguments(arguments);
    if (!parsed)
        return Result<QString>::failure(parsed.error());
    const AdminArguments& args = *parsed;
    const QString& command = args.words[0];
    if (command == QStringLiteral("batch"))
        return batchCommand(args, systemClock);

    // Before anything opens the store: opening it would create or upgrade the database.
    if (command == QStringLiteral("backup")) {
        if (Status s = expectValues(args, 1, QStringLiteral("backup FILE")); !s)
            return Result<QString>::failure(s.error());
        return backupDatabase(databaseLocationOf(args.database, args.dataDir), args.words[1]);
    }
    Result<std::unique_ptr<Database>> database =
        openContest(databaseLocationOf(args.database, args.dataDir), systemClock);
    if (!database)
        return Result<QString>::failure(database.error());
    const QSqlDatabase db = (*database)->handle();
    ServerClock clock(db, systemClock);
    Market market(db, clock, MarketOptions{});

    if (command == QStringLiteral("add-account")) {
        if (Status s =
                expectValues(args, 2, QStringLiteral("add-account NAME PASSWORD [--vip] [--nick NICKNAME]"));
            !s)
            return Result<QString>::failure(s.error());
        if (Status s = addAccount(db, market, args.words[1], passwordArgument(args.words[2]), args.vip,
                                  args.nickName);
            !s)
            return Result<QString>::failure(s.error());
        return QStringLiteral("Account %1 opened in the %2 contest")
            .arg(args.words[1], args.vip ? QStringLiteral("prize") : QStringLiteral("free"));
    }
    if (command == QStringLiteral("set-password")) {
        if (Status s = expectValues(args, 2, QStringLiteral("set-password NAME PASSWORD")); !s)
            return Result<QString>::failure(s.error());
        if (Status s = AccountStore(db).setPassword(args.words[1], passwordArgument(args.words[2])); !s)
            return Result<QString>::failure(s.error());
        return QStringLiteral("Password of %1 changed").arg(args.words[1]);
    }
    if (command == QStringLiteral("reset-password")) {
        AccountStore accounts(db);
        return resetPasswordCommand(accounts, args);
    }
    if (command == QStringLiteral("list-accounts"))
        return listCommand(AccountStore(db), args);
    if (command == QStringLiteral("import-accounts"))
        return importCommand(db, market, args);
    if (command == QStringLiteral("disable") || command == QStringLiteral("enable"))
        return flagCommand(db, args, AccountStore::Flag::Disabled, command == QStringLiteral("disable"));
    if (command == QStringLiteral("blacklist") || command == QStringLiteral("unblacklist"))
        return flagCommand(db, args, AccountStore::Flag::Blacklisted, command == QStringLiteral("blacklist"));
    if (command == QStringLiteral("grant-tracking") || command == QStringLiteral("revoke-tracking"))
        return flagCommand(db, args, AccountStore::Flag::Tracking,
                           command == QStringLiteral("grant-tracking"));
    if (command == QStringLiteral("make-expert") || command == QStringLiteral("unmake-expert")) {
        const bool on = command == QStringLiteral("make-expert");
        Result<QString> done = flagCommand(db, args, AccountStore::Flag::Expert, on);
        if (!done)
            return done;
        const std::optional<Account> account = AccountStore(db).findByName(args.words[1]);
        if (!account)
            return Result<QString>::failure(QStringLiteral("No account named %1").arg(args.words[1]));
        if (Status s = CommunityStore(db).setScripted(account->id, on && args.scripted); !s)
            return Result<QString>::failure(s.error());
        // The server trades for a scripted expert; nobody is to sign in to it.
        if (on && args.scripted) {
            if (Status s = AccountStore(db).setUnknownPassword(account->id); !s)
                return Result<QString>::failure(s.error());
        }
        return done;
    }
    if (command == QStringLiteral("follow") || command == QStringLiteral("unfollow"))
        return followCommand(db, args, command == QStringLiteral("follow"));
    if (command == QStringLiteral("advance-day")) {
        if (Status s = expectValues(args, 0, QStringLiteral("advance-day")); !s)
            return Result<QString>::failure(s.error());
        if (Status s = market.advanceDay(); !s)
            return Result<QString>::failure(s.error());
        return QStringLiteral("The market moved to the next trading day");
    }
    if (command == QStringLiteral("set-clock")) {
        if (Status s = expectValues(args, 1, QStringLiteral("set-clock \"yyyy-MM-dd hh:mm:ss\" | now")); !s)
            return Result<QString>::failure(s.error());
        qint64 offset = 0;
        if (args.words[1] != QStringLiteral("now")) {
            const QDateTime target =
                QDateTime::fromString(args.words[1], QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!target.isValid())
                return Result<QString>::failure(
                    QStringLiteral("set-clock needs \"yyyy-MM-dd hh:mm:ss\" or now"));
            offset = systemClock.now().msecsTo(target);
        }
        if (Status s = SettingsStore(db).setClockOffsetMs(offset); !s)
            return Result<QString>::failure(s.error());
        return QStringLiteral("The server clock now reads %1")
            .arg(systemClock.now().addMSecs(offset).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    return Result<QString>::failure(QStringLiteral("Unknown admin command \"%1\"; see --help").arg(command));
}

} // namespace morlix::server
