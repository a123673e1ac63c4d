/*
 * Prepares the accounts the server trades for, in two steps: seedRobot sets up "robot" once, with
 * a settings key as its marker, and prepareScriptedExperts then replaces the password of every
 * expert marked as scripted. The order matters, as the robot has to be marked before the list is
 * read.
 */
#include "experts/ExpertSeed.h"

#include "Contests.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/CommunityStore.h"
#include "store/PasswordHash.h"
#include "store/SettingsStore.h"

namespace morlix::server {

namespace {

Status seedRobot(QSqlDatabase db, Market& market)
{
    SettingsStore settings(db);
    const QString seededKey = QStringLiteral("tracking_demo_seeded");
    if (settings.value(seededKey))
        return Status::success();
    AccountStore accounts(db);
    const QString robotName = QStringLiteral("robot");
    std::optional<Account> robot = accounts.findByName(robotName);
    if (!robot) {
        Result<Account> made =
            accounts.createHashed(robotName, PasswordHash::unknown(), false, QStringLiteral("量化高手"));
        if (!made)
            return Status::failure(made.error());
        if (Status s = market.openAccount(made->id, contestOf(false).initialCapital); !s)
            return s;
        robot = *made;
    }
    if (Status s = accounts.setFlag(robotName, AccountStore::Flag::Expert, true); !s)
        return s;
    if (Status s = CommunityStore(db).setScripted(robot->id, true); !s)
        return s;
    // Written last, so that a failed flag or mark is tried again at the next start; once it is
    // there, later starts leave both as they are.
    return settings.setValue(seededKey, QStringLiteral("1"));
}

} // namespace

Status prepareScriptedExperts(QSqlDatabase db, Market& market)
{
    if (Status s = seedRobot(db, market); !s)
        return s;
    AccountStore accounts(db);
    for (const qint64 id : CommunityStore(db).scriptedExperts()) {
        if (Status s = accounts.setUnknownPassword(id); !s)
            return s;
    }
    return Status::success();
}

} // namespace morlix::server
