#pragma once

#include "store/AccountStore.h"

#include <QByteArray>

#include <optional>

namespace morlix::server {

// The account behind an account key "<game>X<digital id>", when the key names one of its contest.
std::optional<Account> findAccountByKey(const AccountStore& accounts, const QByteArray& key);

// The name an account is shown with: its nickname, or its account name when it has none.
QString shownName(const Account& account);

} // namespace morlix::server
