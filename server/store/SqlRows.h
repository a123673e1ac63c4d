#pragma once

#include "common/Result.h"

#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>
#include <memory>

struct sqlite3_stmt;

namespace morlix::server {

class SqliteConnection;

// One statement that PreparedQueries keeps, and the rows of its latest run, read as with QSqlQuery:
// next() moves to the next row, value() reads a column of it. On SQLite the statement is SQLite's own
// and a column reads as INTEGER qlonglong, REAL double, TEXT QString, BLOB QByteArray, NULL a null
// QVariant; on PostgreSQL it is Qt's query.
class SqlRows final
{
public:
    SqlRows(SqliteConnection& connection, sqlite3_stmt* statement);
    explicit SqlRows(std::unique_ptr<QSqlQuery> query);
    ~SqlRows();
    SqlRows(const SqlRows&) = delete;
    SqlRows& operator=(const SqlRows&) = delete;

    bool next();
    QVariant value(int column) const;
    // Ends the run, so that the statement does not hold the connection's read snapshot open.
    void finish();
    int numRowsAffected() const;

private:
    friend class PreparedQueries;

    // SQLite: binds the values as Qt's driver binds them and runs the statement up to its first row. A
    // failure carries the driver's text.
    [[nodiscard]] Status start(std::initializer_list<QVariant> values);
    QSqlQuery& query() { return *m_query; }

    SqliteConnection* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_firstRowWaiting = false;
    bool m_onRow = false;
    std::unique_ptr<QSqlQuery> m_query;
};

} // namespace morlix::server
