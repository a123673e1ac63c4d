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

QVariant PreparedQueries::bound(const QVariant& value) const
{
    if (value.metaType() == QMetaType::fromType<SqlBinary>())
        return value.value<SqlBinary>().bytes;
    // PostgreSQL's driver sends a byte array as a byte string, which a text column would keep as its
    // escaped form. SQLite keeps what the service always wrote there: the bytes as they are.
    if (m_dialect == SqlDialect::Postgres && value.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromUtf8(value.toByteArray());
    return value;
}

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
        query.bindValue(position++, bound(value));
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

Status PreparedQueries::execUnprepared(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        return Status::failure(failedQuery(query, sql).error());
    return Status::success();
}

} // namespace morlix::server
