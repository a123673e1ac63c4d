#pragma once

#include "common/Result.h"

#include <QSqlDatabase>
#include <QString>

class QSqlDriver;

namespace morlix::server {

// The failure of a database operation on `db`'s connection as a contestant sees it. The driver's text
// names tables and statements and means nothing to a user, so it goes to standard error for the
// maintainer only, and the connection's StoreEvents count it.
[[nodiscard]] Status databaseFailure(const QSqlDatabase& db, const QString& driverText);
[[nodiscard]] Status databaseFailure(const QSqlDriver* driver, const QString& driverText);

// The text every database failure shows.
QString databaseFailureText();

// The failure of an operation whose cause PreparedQueries or SqlTransaction has logged already.
[[nodiscard]] Status loggedDatabaseFailure();

} // namespace morlix::server
