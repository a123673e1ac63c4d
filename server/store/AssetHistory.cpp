/*
 * Reads one account's day rows in date order; a failed query gives no value, while an account with
 * no recorded days gives an empty list, so callers can tell the two apart.
 */
#include "store/AssetHistory.h"

namespace morlix::server {

std::optional<QList<ClosingAssets>> closingAssetsOf(QSqlDatabase db, qint64 accountId)
{
    PreparedQueries sql(std::move(db));
    const Result<SqlRows*> run =
        sql.run(QStringLiteral("SELECT day, assets FROM mk_account_day WHERE account_id = ? ORDER BY day"),
                {accountId});
    if (!run)
        return std::nullopt;
    QList<ClosingAssets> days;
    while ((*run)->next())
        days.append(
            {QDate::fromString((*run)->value(0).toString(), Qt::ISODate), (*run)->value(1).toDouble()});
    (*run)->finish();
    return days;
}

} // namespace morlix::server
