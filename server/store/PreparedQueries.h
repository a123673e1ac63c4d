#pragma once

#include "common/Result.h"
#include "store/SqlDialect.h"
#include "store/SqlRows.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <unordered_map>

namespace morlix::server {

// The bytes of a binary column (BLOB, BYTEA). Other byte arrays are text: codes, kinds, times.
struct SqlBinary
{
    QByteArray bytes;
};
inline QVariant binaryValue(QByteArray bytes)
{
    return QVariant::fromValue(SqlBinary{std::move(bytes)});
}

// The one way the service runs SQL: statements of one connection, prepared on first use and run again
// with new bound values only. The stores and the market are read on every request, and preparing a
// statement costs more than the lookup it makes. On SQLite the statements are SQLite's own, prepared on
// the connection's handle (SqliteConnection); on PostgreSQL they are Qt's, and on a connection that
// broke they fail at once until ConnectionRecovery has opened it again. A failure carries the plain
// text of databaseFailure(); the driver's text goes to the log.
class PreparedQueries final
{
public:
    explicit PreparedQueries(QSqlDatabase db);
    ~PreparedQueries();
    PreparedQueries(const PreparedQueries&) = delete;
    PreparedQueries& operator=(const PreparedQueries&) = delete;

    // Runs the statement; its rows stay readable until the same text runs again. Call finish() once
    // the rows are read, so that the statement does not hold the connection's read snapshot open.
    [[nodiscard]] Result<SqlRows*> run(const QString& sql, std::initializer_list<QVariant> values);
    // Runs a statement whose rows are not read (a write).
    [[nodiscard]] Status exec(const QString& sql, std::initializer_list<QVariant> values);
    // Runs a fixed statement that takes no values and that PostgreSQL cannot prepare (SET ...).
    [[nodiscard]] Status execUnprepared(const QString& sql);

    // Drops every prepared statement: the session they were prepared in is gone.
    void forgetStatements() { m_queries.clear(); }

    const QSqlDatabase& database() const { return m_db; }
    SqlDialect dialect() const { return m_dialect; }

private:
    Result<SqlRows*> runOnSqlite(const QString& sql, std::initializer_list<QVariant> values);
    QVariant bound(const QVariant& value) const;
    // The PostgreSQL session broke and has not been opened again yet.
    bool broken() const { return m_dialect == SqlDialect::Postgres && !m_db.isOpen(); }

    QSqlDatabase m_db;
    SqlDialect m_dialect;
    // Declared before the statements prepared on it, so that it outlives them.
    std::shared_ptr<SqliteConnection> m_sqlite;
    std::unordered_map<QString, std::unique_ptr<SqlRows>> m_queries;
};

} // namespace morlix::server
