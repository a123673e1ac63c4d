#pragma once

#include "common/Result.h"

#include <QSqlDatabase>
#include <QStringList>

namespace morlix::server {

class Market;

// The password of the demo accounts, which the README publishes.
inline constexpr char demoPassword[] = "demo123";

// Every start: the three application sites, when the folder has none yet.
[[nodiscard]] Status seedSites(QSqlDatabase db);

// The sites, and once per data folder the demo accounts (each with its money in the market; "demo" and
// "vipdemo" also hold a few stocks bought the day before, sellable at once, hold a tracking subscription
// and follow "expert" and the scripted "robot" where it exists). Only when the server is asked for
// them (--demo-accounts): their password is published.
[[nodiscard]] Status seedDemoData(QSqlDatabase db, Market& market);

// The demo accounts that anyone can still sign in to with the published password.
QStringList demoAccountsOpenToAnyone(QSqlDatabase db);

// Opens an account and its money in its contest.
[[nodiscard]] Status addAccount(QSqlDatabase db, Market& market, const QString& name,
                                const QByteArray& password, bool vip, const QString& nickName = {});

} // namespace morlix::server
