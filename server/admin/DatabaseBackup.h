#pragma once

#include "common/Result.h"
#include "store/DatabaseLocation.h"

#include <QString>

namespace morlix::server {

// "admin backup FILE": a consistent copy of the SQLite store, taken while a server writes to it.
// SQLite copies one snapshot of the file and its write-ahead log (VACUUM INTO) into a new file beside
// FILE, which is opened and checked, synced and only then named FILE; a failure leaves nothing under
// FILE's name. An existing FILE is refused, never replaced. A PostgreSQL store is refused with the
// advice to use pg_dump. Returns the text to print on success.
Result<QString> backupDatabase(const DatabaseLocation& location, const QString& file);

} // namespace morlix::server
