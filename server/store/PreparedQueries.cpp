#include "store/PreparedQueries.h"

#include "store/DatabaseFailure.h"

#include <QSqlError>

namespace morlix::server {

namespace {

Result<QSqlQuery*> failedQuery(const QSqlQuery& query, const QString& sql)
{
    return Result<QSqlQuery*>::failure(
        databaseFailure(QStringLiteral("%1 [%2]").arg(query.lastError().text(), sql.simplified())).error());
}

} // namespace

Result<QSqlQuery*> PreparedQueries::run(const QString& sql, std::initializer_list<QVariant> values)
{
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            return failedQuery(*query, sql);
        it = m_queries.emplace(sql, std::move(query)).first;
    }
    QSqlQuery& query = *it->second;
    query.finish();
    int position = 0;
    for (const QVariant& value : values)
        query.bindValue(position++, value);
    if (!query.exec())
        return failedQuery(query, sql);
    return &query;
}

Status PreparedQueries::exec(const QString& sql, std::initializer_list<QVariant> values)
{
    const Result<QSqlQuery*> done = run(sql, values);
    if (!done)
        return Status::failure(done.error());
    (*done)->finish();
    return Status::success();
}

} // namespace morlix::server
