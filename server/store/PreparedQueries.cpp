#include "store/PreparedQueries.h"

#include "store/ConnectionRecovery.h"
#include "store/DatabaseFailure.h"

#include <QSqlError>

namespace morlix::server {

namespace {

// The driver's text goes to the log. A statement that lost its PostgreSQL session also asks for a new one.
Result<QSqlQuery*> failedQuery(const QSqlQuery& query, const QString& sql, const QSqlDatabase& db,
                               SqlDialect dialect)
{
    const Status failed =
        databaseFailure(QStringLiteral("%1 [%2]").arg(query.lastError().text(), sql.simplified()));
    if (dialect == SqlDialect::Postgres && ConnectionRecovery::sessionLost(db, query.lastError()))
        static_cast<void>(ConnectionRecovery::connectionGone(db));
    return Result<QSqlQuery*>::failure(failed.error());
}

} // namespace

PreparedQueries::PreparedQueries(QSqlDatabase db) : m_db(std::move(db)), m_dialect(dialectOf(m_db))
{
    if (m_dialect == SqlDialect::Postgres)
        ConnectionRecovery::attach(m_db, this);
}

PreparedQueries::~PreparedQueries()
{
    if (m_dialect == SqlDialect::Postgres)
        ConnectionRecovery::detach(m_db, this);
}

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
    if (broken())
        return Result<QSqlQuery*>::failure(ConnectionRecovery::connectionGone(m_db).error());
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            return failedQuery(*query, sql, m_db, m_dialect);
        it = m_queries.emplace(sql, std::move(query)).first;
    }
    QSqlQuery& query = *it->second;
    query.finish();
    int position = 0;
    for (const QVariant& value : values)
        query.bindValue(position++, bound(value));
    if (!query.exec())
        return failedQuery(query, sql, m_db, m_dialect);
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
    if (broken())
        return ConnectionRecovery::connectionGone(m_db);
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        return Status::failure(failedQuery(query, sql, m_db, m_dialect).error());
    return Status::success();
}

} // namespace morlix::server
