#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace morlix::server {

class Market;

// Opens the contestants of an import file (readAccountCsv) with their money, all or none. Every line is
// checked first, names already taken included; a file with a bad line adds nothing and the failure
// names each bad line. The passwords are hashed before anything is written, on every core at a low
// priority; on SQLite the accounts are then written in short transactions with pauses between them, so
// that the server's orders, which wait for the same file's write lock, are never held up for long.
// `progress` hears when the hashing and the writing begin. Returns what was done.
[[nodiscard]] Result<QString> importAccounts(QSqlDatabase db, Market& market, const QByteArray& fileBytes,
                                             const std::function<void(const QString&)>& progress);

} // namespace morlix::server
