#pragma once

#include "service/FormFields.h"

#include <QString>

namespace morlix {

// The fields of the account and order-list requests of the trading panel, in wire order.
FormFields userInfoRequestFields(const QString& userId); // userinfo.dll, a refresh after login
FormFields moneyRequestFields(const QString& userId);    // money.dll
FormFields stocksRequestFields(const QString& userId);   // stocks.dll
// entrust.dll: type "0" lists all of today's orders, "1" those that can still be cancelled.
FormFields entrustRequestFields(const QString& userId, const QString& type);
FormFields dealRequestFields(const QString& userId); // deal.dll

} // namespace morlix
