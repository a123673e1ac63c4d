#include "store/DemoSeed.h"

#include "Contests.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/SettingsStore.h"
#include "store/SiteStore.h"

namespace morlix::server {

namespace {

constexpr int demoHoldingCount = 4;
constexpr double demoHoldingShare = 0.05; // of the initial capital, per holding

// A first sign-in shows holdings that can be sold at once: a few ordinary shares bought the day before.
// A stock that cannot be held today (suspended, or a lot dearer than the budget) is passed over.
Status seedDemoHoldings(Market& market, qint64 accountId, bool vip)
{
    const double budget = contestOf(vip).initialCapital * demoHoldingShare;
    int held = 0;
    for (const SecurityInfo& security : market.securities()) {
        if (held == demoHoldingCount)
            break;
        if (security.kind == 'A' && market.addPriorDayHolding(accountId, security.code, budget))
            ++held;
    }
    if (held == 0)
        return Status::failure(QStringLiteral("No demo holdings could be booked"));
    return Status::success();
}

} // namespace

Status addAccount(QSqlDatabase db, Market& market, const QString& name, const QByteArray& password, bool vip,
                  const QString& nickName)
{
    Result<Account> account = AccountStore(db).create(name, password, vip, nickName);
    if (!account)
        return Status::failure(account.error());
    return market.openAccount(account->id, contestOf(vip).initialCapital);
}

Status seedDemoData(QSqlDatabase db, Market& market)
{
    SiteStore sites(db);
    if (sites.sites().isEmpty()) {
        const Site seeded[] = {
            {1, QStringLiteral("禾岚网北京服务器"), QStringLiteral("site1")},
            {2, QStringLiteral("禾岚网上海服务器"), QStringLiteral("site2")},
            {3, QStringLiteral("禾岚网深圳服务器"), QStringLiteral("site3")},
        };
        for (const Site& site : seeded) {
            if (Status s = sites.add(site); !s)
                return s;
        }
    }
    // Once per data folder: an account that an operator added before the first start does not keep
    // the demo accounts away, and a demo account deleted or renamed later is not brought back.
    SettingsStore settings(db);
    const QString seededKey = QStringLiteral("demo_accounts_seeded");
    if (settings.value(seededKey))
        return Status::success();
    const QByteArray demoPassword = QByteArrayLiteral("demo123");
    struct DemoAccount
    {
        QString name;
        bool vip;
        QString nickName;
        bool expert;
    };
    const DemoAccount accounts[] = {
        {QStringLiteral("demo"), false, QStringLiteral("演示用户"), false},
        {QStringLiteral("vipdemo"), true, QStringLiteral("有奖演示"), false},
        {QStringLiteral("expert"), false, QStringLiteral("股市高手"), true},
    };
    for (const DemoAccount& demo : accounts) {
        if (AccountStore(db).findByName(demo.name))
            continue;
        if (Status s = addAccount(db, market, demo.name, demoPassword, demo.vip, demo.nickName); !s)
            return s;
        if (demo.expert) {
            if (Status s = AccountStore(db).setFlag(demo.name, AccountStore::Flag::Expert, true); !s)
                return s;
        } else {
            const std::optional<Account> account = AccountStore(db).findByName(demo.name);
            if (!account)
                return Status::failure(
                    QStringLiteral("The demo account %1 cannot be read back").arg(demo.name));
            if (Status s = seedDemoHoldings(market, account->id, demo.vip); !s)
                return s;
        }
    }
    return settings.setValue(seededKey, QStringLiteral("1"));
}

} // namespace morlix::server
