#include "experts/ExpertSeed.h"

#include "store/AccountStore.h"
#include "store/CommunityStore.h"
#include "store/DemoSeed.h"
#include "store/SettingsStore.h"

namespace morlix::server {

Status seedTrackingDemo(QSqlDatabase db, Market& market)
{
    SettingsStore settings(db);
    const QString seededKey = QStringLiteral("tracking_demo_seeded");
    if (settings.value(seededKey))
        return Status::success();
    AccountStore accounts(db);
    CommunityStore community(db);
    const QString robotName = QStringLiteral("robot");
    if (!accounts.findByName(robotName)) {
        if (Status s = addAccount(db, market, robotName, QByteArrayLiteral("demo123"), false,
                                  QStringLiteral("量化高手"));
            !s)
            return s;
    }
    if (Status s = accounts.setFlag(robotName, AccountStore::Flag::Expert, true); !s)
        return s;
    const std::optional<Account> robot = accounts.findByName(robotName);
    if (!robot)
        return Status::failure(QStringLiteral("The scripted expert cannot be read back"));
    if (Status s = community.setScripted(robot->id, true); !s)
        return s;
    const std::optional<Account> expert = accounts.findByName(QStringLiteral("expert"));
    for (const QString& name : {QStringLiteral("demo"), QStringLiteral("vipdemo")}) {
        const std::optional<Account> subscriber = accounts.findByName(name);
        if (!subscriber)
            continue;
        if (Status s = accounts.setFlag(name, AccountStore::Flag::Tracking, true); !s)
            return s;
        for (const std::optional<Account>& followed : {expert, robot}) {
            if (!followed)
                continue;
            if (Status s = community.follow(subscriber->id, followed->id); !s)
                return s;
        }
    }
    return settings.setValue(seededKey, QStringLiteral("1"));
}

} // namespace morlix::server
