#pragma once

#include "common/Clock.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

namespace morlix::server {

// "morlix-contest-server admin COMMAND ..." : changes the data folder directly. A running server
// reads accounts, flags and the clock offset from the database on every request, so it sees the
// change at once. A folder without a contest database is refused (it is not made), and so is, on
// SQLite, a user other than the folder's owner. `systemClock` is the one the server's clock is moved
// from. Returns the text to print on success.
Result<QString> runAdminCommand(const QStringList& arguments, const Clock& systemClock);

} // namespace morlix::server
