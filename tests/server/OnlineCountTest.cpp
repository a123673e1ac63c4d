/*
 * Checks the online count that DownloadEndpoints gives for a site: 100 plus the accounts that
 * signed in recently or hold a tracking link. The accounts come from the demo seed in a temporary
 * database. The clock is fixed, and the test changes the set of tracked accounts between calls.
 */
#include "FakeClock.h"

#include "http/DownloadEndpoints.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/Database.h"
#include "store/DemoSeed.h"
#include "store/SessionStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using namespace morlix::server;

TEST(OnlineCountTest, CountsRecentSignInsAndTrackingLinksEachAccountOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    auto database = Database::open(dir.filePath(QStringLiteral("contest.db")));
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    const QSqlDatabase db = (*database)->handle();
    {
        Market market(db, clock, MarketOptions{true, 7});
        ASSERT_TRUE(market.seedIfEmpty().ok());
        ASSERT_TRUE(seedDemoData(db, market).ok());
        const qint64 demo = AccountStore(db).findByName(QStringLiteral("demo"))->id;
        const qint64 expert = AccountStore(db).findByName(QStringLiteral("expert"))->id;
        const qint64 vip = AccountStore(db).findByName(QStringLiteral("vipdemo"))->id;
        SessionStore sessions(db);
        ASSERT_TRUE(sessions.recordSignIn(demo, 1, clock.now(), QStringLiteral("127.0.0.1")).ok());
        // An hour back is no longer recent, so expert is missing from the first count.
        ASSERT_TRUE(
            sessions.recordSignIn(expert, 1, clock.now().addSecs(-3600), QStringLiteral("127.0.0.1")).ok());

        QSet<qint64> tracked;
        DownloadEndpoints::Setup setup;
        // The set is captured by reference, so later changes to it reach downloads without a new
        // setup.
        setup.trackingAccounts = [&tracked](int siteId) { return siteId == 1 ? tracked : QSet<qint64>(); };
        const DownloadEndpoints downloads(db, market, clock, setup);
        // 100 stands for the contestants of other services.
        EXPECT_EQ(downloads.onlineCount(1), "MORLIX:101");
        // demo is now both signed in and tracked but counts once, and expert counts through its
        // link: 100 + 2.
        tracked = {demo, expert};
        EXPECT_EQ(downloads.onlineCount(1), "MORLIX:102");
        tracked.insert(vip);
        EXPECT_EQ(downloads.onlineCount(1), "MORLIX:103");
        // Nothing counted for site 1 shows up at site 2.
        EXPECT_EQ(downloads.onlineCount(2), "MORLIX:100");
    }
}

} // namespace
} // namespace morlix::test
