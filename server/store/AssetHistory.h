#pragma once

#include "store/PreparedQueries.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <optional>

namespace morlix::server {

// An account's total assets at the close of one trading day.
struct ClosingAssets
{
    QDate day;
    double assets = 0.0;
};

// The closing assets the market records for every account when it rolls a day, oldest first; none
// when the database cannot be read.
std::optional<QList<ClosingAssets>> closingAssetsOf(QSqlDatabase db, qint64 accountId);

} // namespace morlix::server
