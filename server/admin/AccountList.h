#pragma once

#include "store/AccountStore.h"

#include <QList>
#include <QString>

namespace morlix::server {

// The operator's list of accounts: name, nickname, contest, created, last sign-in, disabled. As
// aligned columns for a terminal (wide characters count twice), or as RFC 4180 CSV with a header line.
QString accountsTable(const QList<AccountListing>& accounts);
QString accountsCsv(const QList<AccountListing>& accounts);

} // namespace morlix::server
