/*
 * Fills a contest store with experts and with subscribers who follow them. The experts come first
 * because the subscribers' follow entries need their account ids; the number of subscribers is the
 * largest audience asked for. The stores and the market work on the same database connection, and
 * the writes stand between the start of one transaction and its commit.
 */
#include "PushAudience.h"

#include "Contests.h"
#include "http/ApplicationEndpoints.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/CommunityStore.h"
#include "store/PasswordHash.h"
#include "store/SessionStore.h"
#include "store/SqlTransaction.h"

#include <algorithm>

namespace morlix::bench {

namespace {

using server::Account;

// An account of the free contest with its money, or why it could not be opened.
Result<Account> openAccount(server::AccountStore& accounts, server::Market& market, const QString& name,
                            const server::PasswordHash& hash, server::AccountStore::Flag flag)
{
    // The account's id is needed for the money and its name for the flag, so creation comes first.
    // The first step that fails ends the sequence with its error.
    Result<Account> account = accounts.createHashed(name, hash, false, {});
    if (!account)
        return account;
    if (Status s = market.openAccount(account->id, server::contestOf(false).initialCapital); !s)
        return Result<Account>::failure(s.error());
    if (Status s = accounts.setFlag(name, flag, true); !s)
        return Result<Account>::failure(s.error());
    // This is the value creation returned; setting the flag does not update it.
    return account;
}

} // namespace

Result<PushAudience> openPushAudience(QSqlDatabase db, const Clock& clock, const QList<int>& audienceSizes)
{
    using Opened = Result<PushAudience>;
    server::AccountStore accounts(db);
    server::CommunityStore community(db);
    server::SessionStore sessions(db);
    server::Market market(db, clock, server::MarketOptions{});
    // Hashing is slow on purpose: one hash serves every account.
    const server::PasswordHash hash = server::PasswordHash::make(pushPassword);
    // Taken once, so that all sessions carry the same sign-in time.
    const QDateTime signedIn = clock.now();

    // Each early return below leaves before the commit at the end.
    server::SqlTransaction transaction(db);
    if (Status s = transaction.begun(); !s)
        return Opened::failure(s.error());
    PushAudience audience;
    QList<qint64> expertIds;
    for (const int size : audienceSizes) {
        // The count before the append numbers the expert, so names start at pushexpert0.
        const QString name = QStringLiteral("pushexpert%1").arg(audience.experts.size());
        const Result<Account> expert =
            openAccount(accounts, market, name, hash, server::AccountStore::Flag::Expert);
        if (!expert)
            return Opened::failure(QStringLiteral("expert %1: %2").arg(name, expert.error()));
        audience.experts.append({name.toLatin1(), size});
        // Kept in step with audience.experts: the follow loop uses one index for both lists.
        expertIds.append(expert->id);
    }
    // The empty case is handled apart because max_element would return the end iterator, which
    // must not be dereferenced.
    const int subscriberCount = audienceSizes.isEmpty() ? 0 : *std::ranges::max_element(audienceSizes);
    for (int n = 0; n < subscriberCount; ++n) {
        const QString name = QStringLiteral("push%1").arg(n);
        const Result<Account> subscriber =
            openAccount(accounts, market, name, hash, server::AccountStore::Flag::Tracking);
        if (!subscriber)
            return Opened::failure(QStringLiteral("subscriber %1: %2").arg(name, subscriber.error()));
        for (qsizetype e = 0; e < expertIds.size(); ++e) {
            // With sizes 10 and 100, push0 to push9 follow both experts and push10 to push99 only
            // the second.
            if (n >= audience.experts[e].followers)
                continue;
            if (Status s = community.follow(subscriber->id, expertIds[e]); !s)
                return Opened::failure(QStringLiteral("%1 following an expert: %2").arg(name, s.error()));
        }
        if (Status s =
                sessions.recordSignIn(subscriber->id, pushSiteId, signedIn, QStringLiteral("127.0.0.1"));
            !s)
            return Opened::failure(QStringLiteral("session of %1: %2").arg(name, s.error()));
        audience.subscriberKeys.append(server::accountKey(*subscriber));
    }
    if (Status s = transaction.commit(); !s)
        return Opened::failure(s.error());
    return audience;
}

} // namespace morlix::bench
