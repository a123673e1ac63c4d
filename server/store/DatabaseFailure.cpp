#include "store/DatabaseFailure.h"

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

Status databaseFailure(const QString& driverText)
{
    qWarning().noquote() << QStringLiteral("Database failure: %1").arg(driverText);
    return Status::failure(databaseFailureText());
}

} // namespace morlix::server
