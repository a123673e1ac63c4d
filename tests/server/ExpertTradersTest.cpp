/*
 * Checks how the scripted expert is set up and how often it trades. open() builds the database and
 * market, prepares the experts, adds the demo data and starts counting order events, while run()
 * moves the fake clock and calls tick() by hand, so ten minutes of trading pass without waiting. A
 * test sets the clock first if it needs another day, then calls open() and only then creates the
 * traders.
 */
#include "FakeClock.h"

#include "experts/ExpertSeed.h"
#include "experts/ExpertTraders.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/CommunityStore.h"
#include "store/Database.h"
#include "store/DemoSeed.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using namespace morlix::server;

// A new data folder without HTTP, on a clock the test moves.
class ExpertTradersTest : public ::testing::Test
{
protected:
    void open(bool alwaysOpen)
    {
        ASSERT_TRUE(m_dir.isValid());
        auto database = Database::open(m_dir.filePath(QStringLiteral("contest.db")));
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        m_database = std::move(database).value();
        m_market = std::make_unique<Market>(m_database->handle(), m_clock, MarketOptions{alwaysOpen, 7});
        ASSERT_TRUE(m_market->seedIfEmpty().ok());
        ASSERT_TRUE(prepareScriptedExperts(m_database->handle(), *m_market).ok());
        ASSERT_TRUE(seedDemoData(m_database->handle(), *m_market).ok());
        // Set only after the seeding, so the counter holds nothing but events from the test
        // itself.
        m_market->setOrderListener([this](qint64) { ++m_orderEvents; });
    }

    // Runs the traders for `seconds`, looking every ten seconds.
    void run(ExpertTraders& traders, int seconds)
    {
        // The first look is at the starting time, before the clock moves. A run of 600 seconds
        // therefore makes 61 looks.
        traders.tick();
        for (int elapsed = 0; elapsed < seconds; elapsed += 10) {
            m_clock.advanceMs(10'000);
            traders.tick();
        }
    }

    AccountStore accounts() { return AccountStore(m_database->handle()); }

    QTemporaryDir m_dir;
    // Tuesday 10:00, inside the morning session.
    FakeClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Market> m_market;
    int m_orderEvents = 0;
};

TEST_F(ExpertTradersTest, NewFolderSubscribesTheDemoAccountsToBothExperts)
{
    open(false);
    const std::optional<Account> expert = accounts().findByName(QStringLiteral("expert"));
    const std::optional<Account> robot = accounts().findByName(QStringLiteral("robot"));
    ASSERT_TRUE(expert && robot);
    EXPECT_TRUE(robot->expert);
    CommunityStore community(m_database->handle());
    // The list must hold exactly this one id, so the account named expert is not a scripted one.
    EXPECT_EQ(community.scriptedExperts(), QList<qint64>{robot->id});
    for (const char* name : {"demo", "vipdemo"}) {
        const std::optional<Account> subscriber = accounts().findByName(QString::fromLatin1(name));
        ASSERT_TRUE(subscriber);
        EXPECT_TRUE(subscriber->tracking) << name;
        // The lists are compared in order: the scripted expert comes before the other one.
        EXPECT_EQ(community.followedExperts(subscriber->id), (QList<qint64>{robot->id, expert->id})) << name;
    }
    EXPECT_FALSE(accounts().findByName(QStringLiteral("expert"))->tracking);
}

TEST_F(ExpertTradersTest, NobodyKnowsTheScriptedExpertsPasswordEvenInAnOlderFolder)
{
    open(false);
    EXPECT_FALSE(accounts().verify(QStringLiteral("robot"), "demo123").ok());
    // A folder of an older server gave it the demo accounts' password; the next start takes it away.
    ASSERT_TRUE(accounts().setPassword(QStringLiteral("robot"), "demo123").ok());
    // Preparing again on the same database stands for the next server start. It must replace the
    // known password and, as checked below, not add a second scripted expert.
    ASSERT_TRUE(prepareScriptedExperts(m_database->handle(), *m_market).ok());
    EXPECT_FALSE(accounts().verify(QStringLiteral("robot"), "demo123").ok());
    EXPECT_EQ(CommunityStore(m_database->handle()).scriptedExperts().size(), 1);
}

TEST_F(ExpertTradersTest, ScriptedExpertActsAboutOncePerInterval)
{
    open(false);
    ExpertTraders traders(m_database->handle(), *m_market, m_clock, 60);
    run(traders, 600);
    // Turns come 30 to 90 seconds apart after a first one within the first minute.
    EXPECT_GE(m_orderEvents, 6);
    // A first turn at 0 and then one every 30 seconds makes 21 by second 600. A first turn at 60
    // with gaps of 90 makes 7, so the lower limit leaves room for one less.
    EXPECT_LE(m_orderEvents, 21);
}

TEST_F(ExpertTradersTest, NothingIsPlacedWhileTheMarketIsClosedUnlessItAlwaysOpens)
{
    // Set before open(), so the seeding also happens on the closed day.
    m_clock.set(QDateTime(QDate(2026, 12, 19), QTime(10, 0))); // a Saturday
    open(false);
    {
        // The inner scope ends the traders before the market they refer to is reset.
        ExpertTraders closed(m_database->handle(), *m_market, m_clock, 60);
        run(closed, 600);
        EXPECT_EQ(m_orderEvents, 0);
    }

    // The market goes first because it works on the database's handle. open() then uses the same
    // folder again, so this time the seeding meets existing data, and only the alwaysOpen option
    // differs.
    m_market.reset();
    m_database.reset();
    open(true);
    ExpertTraders always(m_database->handle(), *m_market, m_clock, 60);
    run(always, 600);
    EXPECT_GT(m_orderEvents, 0);
}

} // namespace
} // namespace morlix::test
