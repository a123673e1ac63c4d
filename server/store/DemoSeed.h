#pragma once

#include "common/Result.h"

#include <QSqlDatabase>

namespace morlix::server {

class Market;

// First start of a data folder: three application sites and the demo accounts (each with its money in
// the market; "demo" and "vipdemo" also hold a few stocks bought the day before, sellable at once).
// Runs only on an empty folder, so an operator's changes are never overwritten.
[[nodiscard]] Status seedDemoData(QSqlDatabase db, Market& market);

// Opens an account and its money in its contest.
[[nodiscard]] Status addAccount(QSqlDatabase db, Market& market, const QString& name,
                                const QByteArray& password, bool vip, const QString& nickName = {});

} // namespace morlix::server
