#pragma once

#include "common/Clock.h"
#include "common/Result.h"
#include "store/DatabaseLocation.h"
#include "store/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace morlix::server {

class ConnectionRecovery;

// The service's store, an SQLite file or a PostgreSQL database: one connection per instance, and the
// schema brought to the current version before anyone else touches it. SQLite runs with write-ahead
// logging and foreign keys on.
class Database final
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or creates) the file and upgrades every table of the service, the market's as well; a file
    // written by a newer server is refused. A PostgreSQL connection that breaks later is opened again
    // (ConnectionRecovery), at most once a second by `clock`.
    static Result<std::unique_ptr<Database>> open(const DatabaseLocation& location, const Clock& clock);
    // An SQLite file has no connection to recover, so it reads no clock.
    static Result<std::unique_ptr<Database>> open(const QString& sqlitePath);
    // Another connection to the same store, with the same settings and no schema work (PostgreSQL's
    // notifications and the market's election each need a connection of their own).
    static Result<std::unique_ptr<Database>> connect(const DatabaseLocation& location, const Clock& clock);

    QSqlDatabase handle() const { return m_db; }
    SqlDialect dialect() const { return dialectOf(m_db); }
    int schemaVersion() const;

    // Several server processes may start on one empty PostgreSQL database at once: the first to open
    // it holds this lock until it has also seeded the data, and the others wait for it. SQLite's
    // store belongs to one server process, so this does nothing there.
    void endSetup();

    static constexpr int currentSchemaVersion = 7;

private:
    explicit Database(QSqlDatabase db);
    // The connection without its recovery.
    static Result<std::unique_ptr<Database>> connectOnce(const DatabaseLocation& location);
    static Result<std::unique_ptr<Database>> migrated(Result<std::unique_ptr<Database>> database);
    Status migrate();

    QSqlDatabase m_db;
    std::unique_ptr<ConnectionRecovery> m_recovery;
};

} // namespace morlix::server
