/*
 * Wraps a transaction in an object that rolls back if it is destroyed uncommitted, and runs SQL
 * with bound values in two ways. runPrepared() prepares anew on each call and hands the query
 * over; PreparedQueries::run() keeps one query per SQL text and lends a pointer to it.
 */
#include "store/SqlHelpers.h"

#include <QSqlError>

namespace morlix::server {

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    m_open = m_db.transaction();
}

SqlTransaction::~SqlTransaction()
{
    if (m_open)
        m_db.rollback();
}

Status SqlTransaction::commit()
{
    if (!m_open)
        return Status::failure(QStringLiteral("No transaction: %1").arg(m_db.lastError().text()));
    m_open = false;
    if (!m_db.commit())
        return Status::failure(m_db.lastError().text());
    return Status::success();
}

Result<QSqlQuery> runPrepared(const QSqlDatabase& db, const QString& sql,
                              std::initializer_list<QVariant> values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return Result<QSqlQuery>::failure(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return Result<QSqlQuery>::failure(query.lastError().text());
    return query;
}

Result<QSqlQuery*> PreparedQueries::run(const QString& sql, std::initializer_list<QVariant> values)
{
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        // A statement that fails to prepare is not kept, so the next call with the same text tries
        // again.
        if (!query->prepare(sql))
            return Result<QSqlQuery*>::failure(query->lastError().text());
        it = m_queries.emplace(sql, std::move(query)).first;
    }
    QSqlQuery& query = *it->second;
    // Ends the previous run before new values are bound; rows not read by now are lost.
    query.finish();
    int position = 0;
    for (const QVariant& value : values)
        query.bindValue(position++, value);
    if (!query.exec())
        return Result<QSqlQuery*>::failure(query.lastError().text());
    return &query;
}

} // namespace morlix::server
