#pragma once

#include "common/Result.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>

#include <memory>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace morlix::server {

// The service's side of an SQLite connection that Qt's driver opened. Statements are prepared on the
// connection's handle directly: Qt's driver spends more on each run of a statement (names for the bound
// values, the columns' declared types read again, every value through UTF-16) than SQLite spends on
// the statement itself. SQLite refuses to close a connection that still has statements, and Qt then
// leaves the file open, so release() finalizes every one of them: it runs before the connection closes.
// Use it from the thread that owns the connection.
class SqliteConnection final
{
public:
    SqliteConnection(sqlite3* handle, QSqlDriver* driver) : m_handle(handle), m_driver(driver) {}
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // The one kept for `db`'s connection, made on first use; nullptr unless `db` is an open SQLite
    // connection.
    static std::shared_ptr<SqliteConnection> of(const QSqlDatabase& db);
    // Finalizes every statement prepared on `db`'s connection; those who hold one find the connection
    // released and prepare again on a new one.
    static void release(const QSqlDatabase& db);

    bool released() const { return m_handle == nullptr; }
    sqlite3* handle() const { return m_handle; }
    // Qt's driver of the connection, which carries its StoreEvents.
    const QSqlDriver* driver() const { return m_driver; }
    // The driver's text of the connection's latest failure.
    QString lastError() const;

    // A statement kept to be run again and again, until finalize() or release().
    [[nodiscard]] Result<sqlite3_stmt*> prepare(const QString& sql);
    void finalize(sqlite3_stmt* statement);

    bool inTransaction() const;
    // BEGIN IMMEDIATE, BEGIN, COMMIT and ROLLBACK, each prepared once. A failure carries the driver's
    // text. A transaction that will write takes the write lock as it begins, where SQLite still waits
    // for another connection's writer (a checkpoint, an admin command) to finish: a transaction that
    // began reading and then writes is refused at once instead.
    [[nodiscard]] Status begin();
    [[nodiscard]] Status beginReading();
    [[nodiscard]] Status commit();
    void rollback();

    // A request's reads open a transaction and leave it to the first SqlTransaction that follows.
    void holdReads() { m_readsHeld = true; }
    // Whether the reads' transaction was still held (and is now the caller's to end).
    bool takeOverReads();

private:
    void releaseStatements();
    Status runFixed(sqlite3_stmt*& statement, const char* sql);

    sqlite3* m_handle;
    QPointer<QSqlDriver> m_driver;
    std::unordered_set<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_beginReading = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    bool m_readsHeld = false;
};

} // namespace morlix::server
