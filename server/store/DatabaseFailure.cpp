/*
 * Turns a failed database operation into a Status with one fixed text; both databaseFailure
 * overloads log the driver's text, while loggedDatabaseFailure does not, so a cause logged earlier
 * is not recorded twice.
 */
#include "store/DatabaseFailure.h"

#include "store/StoreEvents.h"

#include <QDebug>

namespace morlix::server {

QString databaseFailureText()
{
    return QStringLiteral("系统繁忙，请稍后再试。");
}

Status loggedDatabaseFailure()
{
    return Status::failure(databaseFailureText());
}

Status databaseFailure(const QSqlDriver* driver, const QString& driverText)
{
    qWarning().noquote() << QStringLiteral("Database failure: %1").arg(driverText);
    // A connection without StoreEvents still has its failure logged.
    if (StoreEvents* events = StoreEvents::of(driver))
        events->databaseFailed();
    return Status::failure(databaseFailureText());
}

Status databaseFailure(const QSqlDatabase& db, const QString& driverText)
{
    return databaseFailure(db.driver(), driverText);
}

} // namespace morlix::server
