#pragma once

#include "common/Result.h"

#include <QSqlDatabase>

#include <memory>

namespace morlix::server {

class SqliteConnection;

// A transaction on one connection that rolls back unless committed. On SQLite it carries on the
// transaction of an SqlReadScope that is still open, so that the reads before it are part of it.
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
    std::shared_ptr<SqliteConnection> m_sqlite;
    Status m_begun;
    bool m_open = false;
};

// The reads a request makes before it knows whether it writes, held in one SQLite transaction: each
// transaction takes and drops the file's locks, several system calls on every request. The first
// SqlTransaction while the scope lasts carries the transaction on and ends it; otherwise the scope ends
// it when it goes. Reads inside a transaction already open stay in that one. On PostgreSQL it does
// nothing: each read is a statement of its own, as the transaction that follows takes its row locks.
class SqlReadScope final
{
public:
    // `writesFollow`: the request is one that writes (an order), so the transaction takes the write
    // lock as it begins (see SqliteConnection::begin).
    SqlReadScope(const QSqlDatabase& db, bool writesFollow);
    ~SqlReadScope();
    SqlReadScope(const SqlReadScope&) = delete;
    SqlReadScope& operator=(const SqlReadScope&) = delete;

private:
    std::shared_ptr<SqliteConnection> m_sqlite;
};

} // namespace morlix::server
