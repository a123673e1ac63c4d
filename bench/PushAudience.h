#pragma once

#include "common/Clock.h"
#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>

namespace morlix::bench {

// The password of the push benchmark's accounts; only the experts sign in with it.
inline constexpr char pushPassword[] = "push123";
// The site every account of the benchmark signs in to.
inline constexpr int pushSiteId = 1;

// The accounts of the push benchmark: one expert for each audience size, followed by that many
// subscribers (the first ones, so that the largest audience holds every smaller one).
struct PushAudience
{
    struct Expert
    {
        QByteArray name;
        int followers = 0;
    };
    QList<Expert> experts;
    // Account keys, as each subscriber's tracking login sends them.
    QList<QByteArray> subscriberKeys;
};

// Opens the audience in a contest's store through the server's own store code, in one transaction: each
// account with its money, each subscriber with a tracking subscription, its experts and a session from
// 127.0.0.1 at `clock`'s time, as a password sign-in from there leaves it. The experts sign in over HTTP.
[[nodiscard]] Result<PushAudience> openPushAudience(QSqlDatabase db, const Clock& clock,
                                                    const QList<int>& audienceSizes);

} // namespace morlix::bench
