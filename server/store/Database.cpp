#include "store/Database.h"

#include "store/ConnectionRecovery.h"
#include "store/SqlTransaction.h"
#include "store/SqliteConnection.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace morlix::server {

namespace {

// Each step takes the schema from version (index) to version (index + 1). Steps are never edited
// once released; a change of layout is a new step appended here, with currentSchemaVersion raised.
const char* const schemaSteps[] = {
    R"sql(
CREATE TABLE settings (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE sites (
  id   INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  path TEXT NOT NULL UNIQUE
);
CREATE TABLE accounts (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  name        TEXT NOT NULL UNIQUE,
  nick_name   TEXT NOT NULL DEFAULT '',
  salt        BLOB NOT NULL,
  hash        BLOB NOT NULL,
  iterations  INTEGER NOT NULL,
  vip         INTEGER NOT NULL DEFAULT 0,
  digital_id  INTEGER NOT NULL UNIQUE,
  team_id     INTEGER NOT NULL DEFAULT 1,
  blacklisted INTEGER NOT NULL DEFAULT 0,
  tracking    INTEGER NOT NULL DEFAULT 0,
  expert      INTEGER NOT NULL DEFAULT 0,
  created_at  TEXT NOT NULL
);
CREATE TABLE sessions (
  account_id   INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  site_id      INTEGER NOT NULL,
  signed_in_ms INTEGER NOT NULL
);
CREATE INDEX sessions_by_time ON sessions(signed_in_ms);
)sql",
    // The market: securities and their day, the accounts' money, holdings, orders and deals. Folders
    // of version 1 may hold these tables already (the market created them itself then).
    R"sql(
CREATE TABLE IF NOT EXISTS mk_state (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mk_security (
  code       TEXT PRIMARY KEY,
  name       BLOB NOT NULL,
  pinyin     TEXT NOT NULL,
  prev_close INTEGER NOT NULL,
  open       INTEGER NOT NULL DEFAULT 0,
  last       INTEGER NOT NULL DEFAULT 0,
  high       INTEGER NOT NULL DEFAULT 0,
  low        INTEGER NOT NULL DEFAULT 0,
  volume     INTEGER NOT NULL DEFAULT 0,
  turnover   REAL NOT NULL DEFAULT 0,
  traded     INTEGER NOT NULL DEFAULT 0,
  suspended  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS mk_account (
  account_id    INTEGER PRIMARY KEY,
  initial       REAL NOT NULL,
  available     REAL NOT NULL,
  frozen        REAL NOT NULL DEFAULT 0,
  days          INTEGER NOT NULL DEFAULT 1,
  day_gain      REAL NOT NULL DEFAULT 0,
  week_gain     REAL NOT NULL DEFAULT 0,
  month_gain    REAL NOT NULL DEFAULT 0,
  last_close    REAL NOT NULL,
  week_start    REAL NOT NULL,
  month_start   REAL NOT NULL,
  prev_rank     INTEGER NOT NULL DEFAULT 0,
  level         INTEGER NOT NULL DEFAULT 1,
  sells         INTEGER NOT NULL DEFAULT 0,
  wins          INTEGER NOT NULL DEFAULT 0,
  traded_amount REAL NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS mk_holding (
  account_id INTEGER NOT NULL,
  code       TEXT NOT NULL,
  quantity   INTEGER NOT NULL,
  sellable   INTEGER NOT NULL,
  buy_cost   REAL NOT NULL,
  pl_cost    REAL NOT NULL,
  PRIMARY KEY (account_id, code)
);
CREATE TABLE IF NOT EXISTS mk_order (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL,
  trade_day  TEXT NOT NULL,
  code       TEXT NOT NULL,
  kind       TEXT NOT NULL,
  price      INTEGER NOT NULL,
  quantity   INTEGER NOT NULL,
  order_time TEXT NOT NULL,
  status     INTEGER NOT NULL,
  deal_price INTEGER NOT NULL DEFAULT 0,
  deal_time  TEXT NOT NULL DEFAULT '',
  frozen     REAL NOT NULL DEFAULT 0,
  target     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS mk_order_day ON mk_order (account_id, trade_day);
CREATE INDEX IF NOT EXISTS mk_order_open ON mk_order (status) WHERE status = 0;
CREATE TABLE IF NOT EXISTS mk_deal (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  order_id    INTEGER NOT NULL,
  account_id  INTEGER NOT NULL,
  trade_day   TEXT NOT NULL,
  code        TEXT NOT NULL,
  kind        TEXT NOT NULL,
  order_price INTEGER NOT NULL,
  quantity    INTEGER NOT NULL,
  pl_cost     REAL NOT NULL,
  order_time  TEXT NOT NULL,
  deal_price  INTEGER NOT NULL,
  deal_time   TEXT NOT NULL,
  fee         REAL NOT NULL,
  yield       REAL NOT NULL,
  profit      REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS mk_deal_day ON mk_deal (account_id, trade_day);
    )sql",
    // Tracking subscriptions, the scripted experts and the community site's signed-in browsers.
    R"sql(
CREATE TABLE follows (
  subscriber_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expert_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  PRIMARY KEY (subscriber_id, expert_id)
);
CREATE INDEX follows_by_expert ON follows(expert_id);
CREATE TABLE scripted_experts (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE
);
CREATE TABLE web_sessions (
  token      TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_ms INTEGER NOT NULL
);
)sql",
    // The address each account signed in from: its requests and tracking logins must come from there.
    R"sql(
ALTER TABLE sessions ADD COLUMN address TEXT NOT NULL DEFAULT '';
)sql",
    // The daily bars of every day the market has run, for the charts, and every account's assets at
    // each day's close, for its curve on the community site.
    R"sql(
CREATE TABLE mk_day_bar (
  code   TEXT NOT NULL,
  day    TEXT NOT NULL,
  open   INTEGER NOT NULL,
  high   INTEGER NOT NULL,
  low    INTEGER NOT NULL,
  close  INTEGER NOT NULL,
  volume INTEGER NOT NULL,
  PRIMARY KEY (code, day)
);
CREATE TABLE mk_account_day (
  account_id INTEGER NOT NULL,
  day        TEXT NOT NULL,
  assets     REAL NOT NULL,
  PRIMARY KEY (account_id, day)
);
)sql",
    // The finished minutes of the trading day's minute lines, so that a restart keeps them and every
    // process draws the same line.
    R"sql(
CREATE TABLE mk_minute_bar (
  code    TEXT NOT NULL,
  day     TEXT NOT NULL,
  minute  INTEGER NOT NULL,
  price   INTEGER NOT NULL,
  average INTEGER NOT NULL,
  volume  INTEGER NOT NULL,
  total   INTEGER NOT NULL,
  PRIMARY KEY (code, day, minute)
);
)sql",
    // Accounts an operator has disabled. The tracking server looks for them every few seconds, through
    // an index that holds only them. (An account's last sign-in is its session's time.)
    R"sql(
ALTER TABLE accounts ADD COLUMN disabled INTEGER NOT NULL DEFAULT 0;
CREATE INDEX accounts_disabled ON accounts(id) WHERE disabled = 1;
)sql",
};

static_assert(std::size(schemaSteps) == Database::currentSchemaVersion);

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("morlix-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

Status runScript(QSqlDatabase& db, const QString& script)
{
    for (const QString& statement : script.split(u';', Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(statement))
            return Status::failure(query.lastError().text());
    }
    return Status::success();
}

// A lock of PostgreSQL's advisory kind, held by the process that builds the schema and seeds the data.
constexpr qint64 setupLockKey = 0x4d6f726c69780001;

Status execute(QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery query(db);
    // PostgreSQL prepares no schema statements, so only statements with values are prepared.
    if (values.isEmpty())
        return query.exec(statement) ? Status::success() : Status::failure(query.lastError().text());
    if (!query.prepare(statement))
        return Status::failure(query.lastError().text());
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    if (!query.exec())
        return Status::failure(query.lastError().text());
    return Status::success();
}

Status configureSqlite(QSqlDatabase& db, const DatabaseLocation& location)
{
    db.setDatabaseName(location.path);
    // Another process (the admin command) may hold the write lock for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return Status::failure(
            QStringLiteral("Cannot open database %1: %2").arg(location.path, db.lastError().text()));
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL"}) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(pragma)))
            return Status::failure(query.lastError().text());
    }
    return Status::success();
}

Status configurePostgres(QSqlDatabase& db, const DatabaseLocation& location)
{
    db.setHostName(location.host);
    db.setPort(location.port);
    if (!location.user.isEmpty())
        db.setUserName(location.user);
    db.setDatabaseName(location.databaseName);
    // No password is set: libpq takes it from PGPASSWORD or ~/.pgpass.
    // A link that dies without a word (a network failure) fails a statement within tcp_user_timeout
    // instead of when the kernel gives up on it, a quarter of an hour later.
    db.setConnectOptions(
        QStringLiteral("connect_timeout=10;tcp_user_timeout=10000;application_name=morlix-contest-server"));
    if (!db.open())
        return Status::failure(QStringLiteral("Cannot open database %1: %2")
                                   .arg(location.displayText(), db.lastError().text().trimmed()));
    // Notices ("relation already exists, skipping") would only fill the log.
    return execute(db, QStringLiteral("SET client_min_messages = warning"));
}

} // namespace

Database::Database(QSqlDatabase db) : m_db(std::move(db)) {}

Database::~Database()
{
    m_recovery.reset();
    const QString name = m_db.connectionName();
    // Qt's close fails, and leaves the file open, while statements prepared on the handle remain.
    SqliteConnection::release(m_db);
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

Result<std::unique_ptr<Database>> Database::connectOnce(const DatabaseLocation& location)
{
    using Opened = Result<std::unique_ptr<Database>>;
    const QString driver = location.isPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return Opened::failure(
            location.isPostgres()
                ? QStringLiteral("Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)")
                : QStringLiteral("Qt's SQLite driver is missing (Debian package libqt6sql6-sqlite)"));
    std::unique_ptr<Database> database(new Database(QSqlDatabase::addDatabase(driver, nextConnectionName())));
    const Status configured = location.isPostgres() ? configurePostgres(database->m_db, location)
                                                    : configureSqlite(database->m_db, location);
    if (!configured)
        return Opened::failure(configured.error());
    return database;
}

Result<std::unique_ptr<Database>> Database::connect(const DatabaseLocation& location, const Clock& clock)
{
    Result<std::unique_ptr<Database>> database = connectOnce(location);
    if (database && location.isPostgres())
        (*database)->m_recovery = std::make_unique<ConnectionRecovery>(
            (*database)->m_db, location.displayText(),
            [location](QSqlDatabase& db) { return configurePostgres(db, location); }, clock);
    return database;
}

Result<std::unique_ptr<Database>> Database::migrated(Result<std::unique_ptr<Database>> database)
{
    if (!database)
        return database;
    if (Status migrated = (*database)->migrate(); !migrated)
        return Result<std::unique_ptr<Database>>::failure(migrated.error());
    return database;
}

Result<std::unique_ptr<Database>> Database::open(const DatabaseLocation& location, const Clock& clock)
{
    return migrated(connect(location, clock));
}

Result<std::unique_ptr<Database>> Database::open(const QString& sqlitePath)
{
    return migrated(connectOnce(DatabaseLocation::sqliteFile(sqlitePath)));
}

void Database::endSetup()
{
    if (dialect() == SqlDialect::Postgres)
        static_cast<void>(execute(m_db, QStringLiteral("SELECT pg_advisory_unlock(?)"), {setupLockKey}));
}

int Database::schemaVersion() const
{
    QSqlQuery query(m_db);
    const QString read = dialect() == SqlDialect::Postgres
                             ? QStringLiteral("SELECT version FROM morlix_schema")
                             : QStringLiteral("PRAGMA user_version");
    if (!query.exec(read) || !query.next())
        return -1;
    return query.value(0).toInt();
}

Status Database::migrate()
{
    if (dialect() == SqlDialect::Postgres) {
        // Held until endSetup(), or until the connection closes.
        if (Status locked = execute(m_db, QStringLiteral("SELECT pg_advisory_lock(?)"), {setupLockKey});
            !locked)
            return locked;
        if (Status made = execute(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS morlix_schema (version "
                                                       "INTEGER NOT NULL)"));
            !made)
            return made;
        if (schemaVersion() < 0) {
            if (Status first =
                    execute(m_db, QStringLiteral("INSERT INTO morlix_schema (version) VALUES (0)"));
                !first)
                return first;
        }
    }
    const int version = schemaVersion();
    if (version < 0)
        return Status::failure(QStringLiteral("Cannot read the schema version"));
    if (version > currentSchemaVersion)
        return Status::failure(QStringLiteral("The database was written by a newer server (schema %1, this "
                                              "server knows %2)")
                                   .arg(version)
                                   .arg(currentSchemaVersion));
    for (int step = version; step < currentSchemaVersion; ++step) {
        SqlTransaction transaction(m_db);
        if (Status begun = transaction.begun(); !begun)
            return begun;
        const QString script = schemaStatementFor(dialect(), QString::fromUtf8(schemaSteps[step]));
        if (Status s = runScript(m_db, script); !s)
            return Status::failure(QStringLiteral("Schema step %1 failed: %2").arg(step + 1).arg(s.error()));
        const Status recorded =
            dialect() == SqlDialect::Postgres
                ? execute(m_db, QStringLiteral("UPDATE morlix_schema SET version = ?"), {step + 1})
                : execute(m_db, QStringLiteral("PRAGMA user_version=%1").arg(step + 1));
        if (!recorded)
            return recorded;
        if (Status s = transaction.commit(); !s)
            return s;
    }
    return Status::success();
}

} // namespace morlix::server
