/*
 * Checks what happens to a PostgreSQL connection when its session is ended from outside. The
 * statement that meets the break fails, and so does whatever follows within the same event; a new
 * session is opened only when the posted events run, which the tests bring about with
 * afterTheEvent(). The fixture holds one open database with a query runner on its handle, and a
 * fake clock that decides when the next attempt is due. The last test goes through the application
 * endpoints, where a break must come out as a database failure and not as a refused sign-in.
 */
#include "FakeClock.h"
#include "TestStore.h"

#include "common/GbkCodec.h"
#include "http/ApplicationEndpoints.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/ConnectionRecovery.h"
#include "store/Database.h"
#include "store/DatabaseFailure.h"
#include "store/DatabaseLocation.h"
#include "store/DemoSeed.h"
#include "store/PreparedQueries.h"
#include "store/ReconnectPace.h"
#include "store/SettingsStore.h"
#include "store/SqlTransaction.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using server::Database;
using server::PreparedQueries;

// One serving connection on the test's PostgreSQL store, its session ended under it.
class ConnectionRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp() also skips the test body, so m_database and m_sql may stay null
        // here.
        if (!TestStore::onPostgres())
            GTEST_SKIP() << "A connection to PostgreSQL only; test_server_postgres runs this";
        ASSERT_EQ(m_store.error(), QString());
        const Result<server::DatabaseLocation> location =
            server::DatabaseLocation::parse(m_store.databaseUrl());
        ASSERT_TRUE(location) << location.error().toStdString();
        Result<std::unique_ptr<Database>> opened = Database::open(*location, m_clock);
        ASSERT_TRUE(opened) << opened.error().toStdString();
        m_database = std::move(opened).value();
        m_sql = std::make_unique<PreparedQueries>(m_database->handle());
    }

    // The session's backend process, through a prepared statement; 0 when the statement fails.
    qint64 session()
    {
        // The added 0 gives the statement a parameter to bind and leaves the process id as it is.
        const Result<server::SqlRows*> pid = m_sql->run(QStringLiteral("SELECT pg_backend_pid() + ?"), {0});
        if (!pid || !(*pid)->next())
            return 0;
        const qint64 value = (*pid)->value(0).toLongLong();
        (*pid)->finish();
        return value;
    }

    // Ends the event that met the break: the server's event loop then runs what was queued meanwhile.
    static void afterTheEvent() { QCoreApplication::sendPostedEvents(); }

    TestStore m_store;
    FakeClock m_clock;
    std::unique_ptr<Database> m_database;
    // Declared after the database, so destroyed before it: its statements run on that database's
    // handle.
    std::unique_ptr<PreparedQueries> m_sql;
};

TEST(ReconnectPace, AnAttemptRefusedAtOnceIsMadeAgainAfterTheGapOneThatHungAfterThreeTimesItsLength)
{
    server::ReconnectPace pace(1000);
    EXPECT_TRUE(pace.due(0)) << "the first attempt";
    // The attempt took 10 ms; three times that is less than the gap of 1000, so the gap counts:
    // 5010 + 1000 = 6010.
    pace.failed(5000, 5010);
    EXPECT_FALSE(pace.due(6009));
    EXPECT_TRUE(pace.due(6010));
    // It hung for 10000 ms, so the wait is 30000 from its end: 17000 + 30000 = 47000.
    pace.failed(7000, 17000); // connect_timeout on a host that does not answer
    EXPECT_FALSE(pace.due(46999));
    EXPECT_TRUE(pace.due(47000));
    pace.succeeded();
    EXPECT_TRUE(pace.due(47001)) << "a new break is tried at once";
}

TEST_F(ConnectionRecoveryTest, TheStatementThatMeetsTheBreakFailsAndTheNextRunsInANewSession)
{
    const qint64 before = session();
    ASSERT_NE(before, 0);
    // An error of the statement itself keeps the session.
    EXPECT_FALSE(m_sql->run(QStringLiteral("SELECT * FROM no_such_table WHERE 1 = ?"), {1}));
    // Had that error been taken for a break, a new session would be opened here and the process id
    // would change.
    afterTheEvent();
    EXPECT_EQ(session(), before);

    ASSERT_EQ(m_store.endOtherSessions(), QString());
    EXPECT_EQ(session(), 0) << "the statement that meets the break fails";
    {
        // So does the rest of that event: nothing of it runs in the next session.
        server::SqlTransaction transaction(m_database->handle());
        EXPECT_FALSE(transaction.begun());
    }
    afterTheEvent();
    const qint64 after = session();
    EXPECT_NE(after, 0) << "the statement, prepared in the old session, is prepared again";
    EXPECT_NE(after, before);
    server::SqlTransaction transaction(m_database->handle());
    ASSERT_TRUE(transaction.begun());
    EXPECT_TRUE(m_sql->exec(QStringLiteral("SELECT ?"), {1}));
    EXPECT_TRUE(transaction.commit());
}

TEST_F(ConnectionRecoveryTest, WhileTheDatabaseRefusesSessionsANewOneIsAskedForAtMostOnceASecond)
{
    ASSERT_NE(session(), 0);
    ASSERT_EQ(m_store.endOtherSessions(), QString());
    // Refused before the posted events run, or the first attempt would succeed.
    ASSERT_EQ(m_store.allowConnections(false), QString());
    EXPECT_EQ(session(), 0);
    afterTheEvent(); // the attempt fails
    ASSERT_EQ(m_store.allowConnections(true), QString());

    // The database takes sessions again, but the last attempt was less than a second ago.
    m_clock.advanceMs(server::ConnectionRecovery::retryGapMs - 1);
    // One millisecond short of the gap: the statement fails and the events that follow make no
    // attempt.
    EXPECT_EQ(session(), 0);
    afterTheEvent();
    EXPECT_EQ(session(), 0);

    m_clock.advanceMs(1);
    // The gap is over, but a statement does not wait for a new session: it fails, and the attempt
    // comes with the posted events.
    EXPECT_EQ(session(), 0) << "asks for the next attempt";
    afterTheEvent();
    EXPECT_NE(session(), 0);
}

TEST_F(ConnectionRecoveryTest, ASignInOrRequestThatMeetsTheBreakIsADatabaseFailureAndCountsForNothing)
{
    using namespace server;
    Market market(m_database->handle(), m_clock, MarketOptions{true, 7});
    ASSERT_TRUE(market.seedIfEmpty());
    ASSERT_TRUE(seedDemoData(m_database->handle(), market));
    const Result<std::array<QByteArray, 10>> keys = SettingsStore(m_database->handle()).tokenKeys();
    ASSERT_TRUE(keys);
    const TokenKeyTable tokens = TokenKeyTable::fromKeys(*keys);
    ApplicationEndpoints endpoints(m_database->handle(), market, m_clock, tokens);
    const auto call = [&](const QByteArray& endpoint, const QByteArray& userId, const QByteArray& fields) {
        // Hour and minute have two digits each, the second has no leading zero. The same text goes
        // into the time field and, after the user id, into the cookie's token, so it is built once
        // for both.
        const QByteArray time = m_clock.now().time().toString(QStringLiteral("hhmm")).toLatin1() +
                                QByteArray::number(m_clock.now().time().second());
        return endpoints.handle(SiteRef{1, false}, endpoint, fields + "&time=" + time,
                                *EncryptToken(tokens, userId + time), QHostAddress::LocalHost);
    };
    const auto signIn = [&] {
        return call("login.dll", "demo", "userid=demo&pass=" + *EncryptToken(tokens, "demo123") + "&webid=1");
    };
    const QByteArray first = signIn();
    ASSERT_TRUE(first.startsWith("0:")) << fromGbk(first).toStdString();
    // Looked up while the session still stands, since it needs a query of its own.
    const QByteArray key = accountKey(*AccountStore(m_database->handle()).findByName(QStringLiteral("demo")));
    const QByteArray failure = "1:" + toGbk(databaseFailureText());

    ASSERT_EQ(m_store.endOtherSessions(), QString());
    // More sign-ins than the throttle lets fail, all within the event that met the break.
    for (int attempt = 0; attempt <= SignInLimits().freeFailuresPerAccount; ++attempt)
        EXPECT_EQ(signIn(), failure) << "not a wrong password";
    EXPECT_EQ(call("money.dll", key, "userid=" + key), failure) << "not a missing account";
    afterTheEvent();
    EXPECT_TRUE(signIn().startsWith("0:")) << "not held back by the throttle";
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("0:"));
}

} // namespace
} // namespace morlix::test
