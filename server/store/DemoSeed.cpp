#include "store/DemoSeed.h"

#include "Contests.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/CommunityStore.h"
#include "store/SettingsStore.h"
#include "store/SiteStore.h"

namespace morlix::server {

namespace {

constexpr int demoHoldingCount = 4;
constexpr double demoHoldingShare = 0.05; // of the initial capital, per holding

struct DemoAccount
{
    QString name;
    bool vip;
    QString nickName;
    bool expert;
};

const DemoAccount demoAccounts[] = {
    {QStringLiteral("demo"), false, QStringLiteral("演示用户"), false},
    {QStringLiteral("vipdemo"), true, QStringLiteral("有奖演示"), false},
    {QStringLiteral("expert"), false, QStringLiteral("股市高手"), true},
};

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

// The demo subscriber's tracking window fills at once: it follows the demo expert and the scripted one.
Status seedDemoTracking(QSqlDatabase db, const Account& subscriber)
{
    AccountStore accounts(db);
    if (Status s = accounts.setFlag(subscriber.name, AccountStore::Flag::Tracking, true); !s)
        return s;
    CommunityStore community(db);
    for (const QString& followed : {QStringLiteral("expert"), QStringLiteral("robot")}) {
        const std::optional<Account> expert = accounts.findByName(followed);
        if (!expert || !expert->expert)
            continue;
        if (Status s = community.follow(subscriber.id, expert->id); !s)
            return s;
    }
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

Status seedSites(QSqlDatabase db)
{
    SiteStore sites(db);
    if (!sites.sites().isEmpty())
        return Status::success();
    const Site seeded[] = {
        {1, QStringLiteral("禾岚网北京服务器"), QStringLiteral("site1")},
        {2, QStringLiteral("禾岚网上海服务器"), QStringLiteral("site2")},
        {3, QStringLiteral("禾岚网深圳服务器"), QStringLiteral("site3")},
    };
    for (const Site& site : seeded) {
        if (Status s = sites.add(site); !s)
            return s;
    }
    return Status::success();
}

Status seedDemoData(QSqlDatabase db, Market& market)
{
    if (Status s = seedSites(db); !s)
        return s;
    // Once per data folder: an account that an operator added before the first start does not keep
    // the demo accounts away, and a demo account deleted or renamed later is not brought back.
    SettingsStore settings(db);
    const QString seededKey = QStringLiteral("demo_accounts_seeded");
    if (settings.value(seededKey))
        return Status::success();
    AccountStore accounts(db);
    QList<Account> subscribers;
    for (const DemoAccount& demo : demoAccounts) {
        if (accounts.findByName(demo.name))
            continue;
        if (Status s = addAccount(db, market, demo.name, QByteArray(demoPassword), demo.vip, demo.nickName);
            !s)
            return s;
        const std::optional<Account> account = accounts.findByName(demo.name);
        if (!account)
            return Status::failure(QStringLiteral("The demo account %1 cannot be read back").arg(demo.name));
        if (demo.expert) {
            if (Status s = accounts.setFlag(demo.name, AccountStore::Flag::Expert, true); !s)
                return s;
            continue;
        }
        if (Status s = seedDemoHoldings(market, account->id, demo.vip); !s)
            return s;
        subscribers.append(*account);
    }
    // After the experts exist, so that the subscribers can follow them.
    for (const Account& subscriber : std::as_const(subscribers)) {
        if (Status s = seedDemoTracking(db, subscriber); !s)
            return s;
    }
    return settings.setValue(seededKey, QStringLiteral("1"));
}

QStringList demoAccountsOpenToAnyone(QSqlDatabase db)
{
    const AccountStore accounts(db);
    QStringList open;
    for (const DemoAccount& demo : demoAccounts) {
        if (accounts.signsInWith(demo.name, QByteArray(demoPassword)))
            open.append(demo.name);
    }
    return open;
}

} // namespace morlix::server
