#pragma once

#include "common/Result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>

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

} // namespace morlix::server
