#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace morlix::server {

class Market;

// On SQLite an import writes in transactions of at most `writeBudgetMs` (one account at least), with
// `pauseMs` between them. SQLite's busy wait looks again after sleeps of up to 25 ms in its first tenth
// of a second, 50 ms in the next, so a server order that waits for the file's write lock gets in at its
// next look and waits a few tens of milliseconds at most.
struct ImportPacing
{
    qint64 writeBudgetMs = 10;
    unsigned long pauseMs = 50;
};

// Opens the contestants of an import file (readAccountCsv) with their money, all or none. Every line is
// checked first, names already taken included; a file with a bad line adds nothing and the failure
// names each bad line. The passwords are hashed before anything is written, on every core at a low
// priority; on SQLite the accounts are then written in short transactions with pauses between them, so
// that the server's orders, which wait for the same file's write lock, are never held up for long.
// `progress` hears when the hashing and the writing begin. Returns what was done.
[[nodiscard]] Result<QString> importAccounts(QSqlDatabase db, Market& market, const QByteArray& fileBytes,
                                             const std::function<void(const QString&)>& progress,
                                             ImportPacing pacing = {});

} // namespace morlix::server
