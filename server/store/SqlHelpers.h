#pragma once

#include "common/Result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <unordered_map>

namespace morlix::server {

// A transaction that rolls back unless committed.
class SqlTransaction final
{
public:
    explicit SqlTransaction(QSqlDatabase db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    [[nodiscard]] Status commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// Prepares `sql`, binds `values` in order and runs it; the failure carries the driver's text.
Result<QSqlQuery> runPrepared(const QSqlDatabase& db, const QString& sql,
                              std::initializer_list<QVariant> values);

// Statements of one connection, prepared on first use and run again with new values: the stores are
// read on every request, and preparing a statement costs more than the lookup it makes.
class PreparedQueries final
{
public:
    explicit PreparedQueries(QSqlDatabase db) : m_db(std::move(db)) {}

    // The query stays readable until the same text runs again. Call finish() once the rows are read,
    // so that the statement does not hold the connection's read snapshot open.
    [[nodiscard]] Result<QSqlQuery*> run(const QString& sql, std::initializer_list<QVariant> values);

private:
    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_queries;
};

} // namespace morlix::server
