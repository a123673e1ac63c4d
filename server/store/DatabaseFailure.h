#pragma once

#include "common/Result.h"

#include <QString>

namespace morlix::server {

// The failure of a database operation as a contestant sees it. The driver's text names tables and
// statements and means nothing to a user, so it goes to standard error for the maintainer only.
[[nodiscard]] Status databaseFailure(const QString& driverText);

// The text every database failure shows.
QString databaseFailureText();

// The failure of an operation whose cause PreparedQueries or SqlTransaction has logged already.
[[nodiscard]] Status loggedDatabaseFailure();

} // namespace morlix::server
