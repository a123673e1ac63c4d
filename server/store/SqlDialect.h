#pragma once

#include <QSqlDatabase>
#include <QString>

namespace morlix::server {

// The two stores speak one SQL, but for a few words that differ; this is where they differ.
enum class SqlDialect { Sqlite, Postgres };

SqlDialect dialectOf(const QSqlDatabase& db);

// A schema step as written (SQLite's words) in the dialect's words: on PostgreSQL the 64-bit integer,
// the double, the byte string and the generated key.
QString schemaStatementFor(SqlDialect dialect, const QString& statement);

// Appended to a SELECT inside a transaction that writes what it read: PostgreSQL locks the rows
// against other server processes; SQLite's one writer needs nothing.
QString lockedForUpdate(SqlDialect dialect);

} // namespace morlix::server
