/*
 * Runs SQL with bound values and keeps each prepared statement for reuse, keyed by its SQL text.
 * run hands SQLite work to runOnSqlite; for PostgreSQL it checks that the connection is not broken
 * and then uses QSqlQuery. A failing statement is logged together with its SQL, and the caller
 * gets only the fixed failure text. exec is run for callers that need no rows, and execUnprepared
 * bypasses the cache.
 */
#include "store/PreparedQueries.h"

#include "store/ConnectionRecovery.h"
#include "store/DatabaseFailure.h"
#include "store/SqliteConnection.h"

#include <QSqlError>

namespace morlix::server {

namespace {

Result<SqlRows*> failedStatement(const QSqlDatabase& db, const QString& driverText, const QString& sql)
{
    return Result<SqlRows*>::failure(
        databaseFailure(db, QStringLiteral("%1 [%2]").arg(driverText, sql.simplified())).error());
}

// The driver's text goes to the log. A statement that lost its PostgreSQL session also asks for a new one.
Result<SqlRows*> failedQuery(const QSqlQuery& query, const QString& sql, const QSqlDatabase& db,
                             SqlDialect dialect)
{
    const Result<SqlRows*> failed = failedStatement(db, query.lastError().text(), sql);
    // The caller gets the statement's own failure whatever connectionGone returns, so that Status
    // is dropped.
    if (dialect == SqlDialect::Postgres && ConnectionRecovery::sessionLost(db, query.lastError()))
        static_cast<void>(ConnectionRecovery::connectionGone(db));
    return failed;
}

} // namespace

PreparedQueries::PreparedQueries(QSqlDatabase db) : m_db(std::move(db)), m_dialect(dialectOf(m_db))
{
    if (m_dialect == SqlDialect::Postgres)
        ConnectionRecovery::attach(m_db, this);
}

PreparedQueries::~PreparedQueries()
{
    // Mirrors the constructor's condition, so that recovery is not left with a pointer to a
    // destroyed object.
    if (m_dialect == SqlDialect::Postgres)
        ConnectionRecovery::detach(m_db, this);
}

QVariant PreparedQueries::bound(const QVariant& value) const
{
    // SqlBinary is tested first: it marks bytes that must stay binary, and returning here keeps
    // them from the conversion to text below.
    if (value.metaType() == QMetaType::fromType<SqlBinary>())
        return value.value<SqlBinary>().bytes;
    // PostgreSQL's driver sends a byte array as a byte string, which a text column would keep as its
    // escaped form. SQLite keeps what the service always wrote there: the bytes as they are.
    if (m_dialect == SqlDialect::Postgres && value.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromUtf8(value.toByteArray());
    return value;
}

Result<SqlRows*> PreparedQueries::run(const QString& sql, std::initializer_list<QVariant> values)
{
    if (m_dialect == SqlDialect::Sqlite)
        return runOnSqlite(sql, values);
    if (broken())
        return Result<SqlRows*>::failure(ConnectionRecovery::connectionGone(m_db).error());
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            return failedQuery(*query, sql, m_db, m_dialect);
        // Cached only after prepare has succeeded, so SQL that failed to prepare is tried afresh
        // on the next run.
        it = m_queries.emplace(sql, std::make_unique<SqlRows>(std::move(query))).first;
    }
    QSqlQuery& query = it->second->query();
    // A reused statement may still hold the result of its last run, which has to end before new
    // values are bound.
    query.finish();
    int position = 0;
    for (const QVariant& value : values)
        query.bindValue(position++, bound(value));
    if (!query.exec())
        return failedQuery(query, sql, m_db, m_dialect);
    // The cache keeps ownership, and the next run of the same SQL restarts this very object, so
    // its rows must be read before then.
    return it->second.get();
}

Result<SqlRows*> PreparedQueries::runOnSqlite(const QString& sql, std::initializer_list<QVariant> values)
{
    if (!m_sqlite || m_sqlite->released() || !m_db.isOpen()) {
        // Statements of a connection that was released are finalized already.
        m_queries.clear();
        // The cached SqlRows were built on the previous connection, so the cache is emptied before
        // m_sqlite is replaced; the lookup below then prepares the SQL again.
        m_sqlite = SqliteConnection::of(m_db);
        if (!m_sqlite)
            return failedStatement(m_db, QStringLiteral("the database is not open"), sql);
    }
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        const Result<sqlite3_stmt*> prepared = m_sqlite->prepare(sql);
        if (!prepared)
            return failedStatement(m_db, prepared.error(), sql);
        it = m_queries.emplace(sql, std::make_unique<SqlRows>(*m_sqlite, *prepared)).first;
    }
    if (const Status started = it->second->start(values); !started)
        return failedStatement(m_db, started.error(), sql);
    return it->second.get();
}

Status PreparedQueries::exec(const QString& sql, std::initializer_list<QVariant> values)
{
    // The caller never sees the rows, so a successful run is finished at once instead of leaving
    // its result open in the cache.
    const Result<SqlRows*> done = run(sql, values);
    if (!done)
        return Status::failure(done.error());
    (*done)->finish();
    return Status::success();
}

Status PreparedQueries::execUnprepared(const QString& sql)
{
    if (broken())
        return ConnectionRecovery::connectionGone(m_db);
    // This query is local and ends on return; its SQL is not added to m_queries.
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        return Status::failure(failedQuery(query, sql, m_db, m_dialect).error());
    return Status::success();
}

} // namespace morlix::server
