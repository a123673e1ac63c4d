#pragma once

#include "protocol/FormFields.h"

#include <QString>

namespace morlix {

// The fields of the account and order-list requests of the trading panel, in wire order.
FormFields userInfoRequestFields(const QString& userId); // userinfo.dll, a refresh after login
FormFields moneyRequestFields(const QString& userId);    // money.dll
FormFields stocksRequestFields(const QString& userId);   // stocks.dll
// entrust.dll: type "0" lists all of today's orders, "1" those that can still be cancelled.
FormFields entrustRequestFields(const QString& userId, const QString& type);
FormFields dealRequestFields(const QString& userId); // deal.dll

// A userinfo.dll body has the contest segment (team, contest, kinds, capital), the money values and
// the holdings, split by "|". A body without both "|" or without the contest's four items was cut
// off or is something else: reading it would empty the funds and holdings.
bool IsCompleteProfileReply(const QString& body);

} // namespace morlix
