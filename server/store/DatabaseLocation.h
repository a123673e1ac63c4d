#pragma once

#include "common/Result.h"

#include <QString>

namespace morlix::server {

// Where the service keeps its data: an SQLite file, or a PostgreSQL database that several server
// processes share. A PostgreSQL password never appears here: libpq reads it from PGPASSWORD or
// ~/.pgpass, so it stays out of the process list, the shell history and the log.
struct DatabaseLocation
{
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString path; // SQLite
    QString host; // PostgreSQL from here on
    int port = 5432;
    QString user; // empty: libpq's default (PGUSER, else the login name)
    QString databaseName;

    static DatabaseLocation sqliteFile(const QString& path);
    // "postgresql://USER@HOST:PORT/DBNAME" (USER and PORT optional) or "sqlite:PATH". An address
    // that carries a password is refused without repeating it.
    static Result<DatabaseLocation> parse(const QString& text);

    bool isPostgres() const { return kind == Kind::Postgres; }
    // For messages and the log: the address without any secret.
    QString displayText() const;
};

} // namespace morlix::server
