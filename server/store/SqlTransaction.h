#pragma once

#include "common/Result.h"

#include <QSqlDatabase>

namespace morlix::server {

// A transaction on one connection that rolls back unless committed.
class SqlTransaction final
{
public:
    explicit SqlTransaction(QSqlDatabase db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Whether the transaction began; check it before the first write.
    [[nodiscard]] Status begun() const { return m_begun; }
    // A commit that fails rolls back at once, so the connection is never left inside the transaction.
    [[nodiscard]] Status commit();

private:
    QSqlDatabase m_db;
    Status m_begun;
    bool m_open = false;
};

} // namespace morlix::server
