/*
 * Calls the application endpoints directly, on a fake clock, to test when requests and sign-ins
 * are refused. The fixture seeds a database and a market, login() signs in and yields the account
 * key, and call() sends that key with a token made for the clock's current time. Tests advance the
 * clock instead of waiting, and pass another site or peer address to play a different client.
 * Refusal texts are decoded from GBK before they are compared.
 */
#include "FakeClock.h"

#include "common/GbkCodec.h"

#include "http/ApplicationEndpoints.h"
#include "market/Market.h"
#include "store/Database.h"
#include "store/DemoSeed.h"
#include "store/SettingsStore.h"

#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using namespace morlix::server;

// The endpoints without HTTP, on a clock the test moves.
class SessionLifetimeTest : public ::testing::Test
{
protected:
    // The order matters: the market is built on the open database, the demo data needs the seeded
    // market, and the token keys are read from the settings before the endpoints get them. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto database = Database::open(m_dir.filePath(QStringLiteral("contest.db")));
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        m_database = std::move(database).value();
        m_market = std::make_unique<Market>(m_database->handle(), m_clock, MarketOptions{true, 7});
        ASSERT_TRUE(m_market->seedIfEmpty().ok());
        ASSERT_TRUE(seedDemoData(m_database->handle(), *m_market).ok());
        auto keys = SettingsStore(m_database->handle()).tokenKeys();
        ASSERT_TRUE(keys.ok());
        m_keys = TokenKeyTable::fromKeys(*keys);
        m_endpoints =
            std::make_unique<ApplicationEndpoints>(m_database->handle(), *m_market, m_clock, m_keys);
    }

    QByteArray call(const QByteArray& endpoint, const QByteArray& userId, const QByteArray& fields,
                    SiteRef site = SiteRef{1, false}, const QHostAddress& peer = QHostAddress::LocalHost)
    {
        // Hours and minutes are padded but the seconds are not: 10:00:00 gives "10000" and
        // 09:05:07 gives "09057". The same text goes into the time field and, after the user id,
        // into the token, so both name one moment.
        const QByteArray time = m_clock.now().time().toString(QStringLiteral("hhmm")).toLatin1() +
                                QByteArray::number(m_clock.now().time().second());
        const QByteArray body = fields + "&time=" + time;
        return m_endpoints->handle(site, endpoint, body, *EncryptToken(m_keys, userId + time), peer);
    }

    QByteArray signInReply(const QByteArray& name, const QByteArray& password,
                           const QHostAddress& peer = QHostAddress::LocalHost)
    {
        // Before the sign-in there is no account key, so the name stands as the user id in the
        // field and in the token.
        return call("login.dll", name,
                    "userid=" + name + "&pass=" + *EncryptToken(m_keys, password) + "&webid=1",
                    SiteRef{1, false}, peer);
    }

    QByteArray login()
    {
        const QByteArray reply = signInReply("demo", "demo123");
        EXPECT_TRUE(reply.startsWith("0:")) << reply.toStdString();
        // The key is worked out from the stored account, not cut from the reply.
        Account demo = *AccountStore(m_database->handle()).findByName(QStringLiteral("demo"));
        return accountKey(demo);
    }

    // Members are destroyed from the bottom up: the endpoints go before the market, the market
    // before the database, and the folder last.
    QTemporaryDir m_dir;
    FakeClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Market> m_market;
    TokenKeyTable m_keys = TokenKeyTable::missing({});
    std::unique_ptr<ApplicationEndpoints> m_endpoints;
};

TEST_F(SessionLifetimeTest, RequestsAreRefusedTwelveHoursAfterSignIn)
{
    const QByteArray key = login();
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("0:"));
    // Sign-in is at 10:00, so this is 21:59, a minute before the twelve hours are over. The next
    // step leads to 22:01, where the request is refused although others were served in between:
    // use does not prolong a session.
    m_clock.advanceMs(qint64(SessionStore::sessionLifetimeHours) * 3600 * 1000 - 60 * 1000);
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("0:"));
    m_clock.advanceMs(2 * 60 * 1000);
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("1:"));
    // A new sign-in yields the same key, so the key alone does not tell whether a session is
    // alive.
    EXPECT_EQ(login(), key);
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("0:"));
}

TEST_F(SessionLifetimeTest, RequestsAreServedOnlyOnTheSiteOfTheSignIn)
{
    const QByteArray key = login();
    const struct
    {
        const char* name;
        SiteRef site;
        bool refused;
    } cases[] = {
        {"the site of the sign-in", SiteRef{1, false}, false},
        {"another listed site", SiteRef{2, false}, true},
        {"the prize site", SiteRef{SiteStore::vipSiteId, true}, true},
    };
    const QString refusal = QStringLiteral("1:请在登录时所选的服务器上操作。");
    for (const auto& c : cases) {
        for (const QByteArray& endpoint : {QByteArray("money.dll"), QByteArray("wt.dll")}) {
            const QByteArray fields = "userid=" + key + "&msg=d,600000,x,SH,A,10.50,100,1";
            const QByteArray reply = call(endpoint, key, fields, c.site);
            // Just the site refusal is compared. On the right site another reply passes, whatever
            // becomes of the order in msg.
            EXPECT_EQ(fromGbk(reply) == refusal, c.refused) << c.name << " " << endpoint.toStdString();
        }
    }
}

TEST_F(SessionLifetimeTest, RequestsAreServedOnlyFromTheAddressOfTheLatestSignIn)
{
    const QByteArray key = login();
    const QHostAddress other(QStringLiteral("10.0.0.9"));
    const QString elsewhere = QStringLiteral("1:您的帐号已在其它地方登录，请重新登录。");
    const QByteArray fields = "userid=" + key + "&msg=d,600000,x,SH,A,10.50,100,1";
    for (const QByteArray& endpoint :
         {QByteArray("money.dll"), QByteArray("wt.dll"), QByteArray("entrust.dll")})
        EXPECT_EQ(fromGbk(call(endpoint, key, fields + "&type=0", SiteRef{1, false}, other)), elsewhere)
            << endpoint.toStdString();
    // The refused requests from the other address have not ended the session of the first one.
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("0:"));

    // A sign-in from the other address takes the session over. The key is unchanged, yet the first
    // address is now the one refused.
    ASSERT_TRUE(signInReply("demo", "demo123", other).startsWith("0:"));
    EXPECT_TRUE(call("money.dll", key, "userid=" + key, SiteRef{1, false}, other).startsWith("0:"));
    EXPECT_EQ(fromGbk(call("money.dll", key, "userid=" + key)), elsewhere);
}

TEST_F(SessionLifetimeTest, FailedSignInsOfANameMakeItsNextAttemptsWaitLongerEachTime)
{
    const QString wrong = QStringLiteral("1:用户名或密码错误！");
    for (const QByteArray& name : {QByteArray("demo"), QByteArray("nobody")}) {
        // Five failures are answered plainly and the sixth attempt has to wait. Both names
        // together make ten failures from this address, fewer than the twenty the test of
        // addresses below uses.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fromGbk(signInReply(name, "guess")), wrong) << name.toStdString();
        // The right password waits too: the wait does not depend on what is tried.
        EXPECT_EQ(fromGbk(signInReply(name, "demo123")), QStringLiteral("1:密码错误次数过多，请30秒后再试。"))
            << name.toStdString();
    }
    m_clock.advanceMs(30'000);
    // Once the wait is over a guess is checked again, and this sixth failure doubles the wait from
    // 30 to 60 seconds.
    EXPECT_EQ(fromGbk(signInReply("demo", "guess")), wrong);
    EXPECT_EQ(fromGbk(signInReply("demo", "demo123")), QStringLiteral("1:密码错误次数过多，请60秒后再试。"));
    m_clock.advanceMs(60'000);
    EXPECT_TRUE(signInReply("demo", "demo123").startsWith("0:"));
    EXPECT_EQ(fromGbk(signInReply("demo", "guess")), wrong) << "a sign-in clears the name's failures";
}

TEST_F(SessionLifetimeTest, FailedSignInsFromOneAddressMakeItWaitWhileOthersGoOn)
{
    const QHostAddress guesser(QStringLiteral("10.0.0.1"));
    // Twenty names fail once each, so no name comes near its own five failures and the wait that
    // follows must come from the address.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(signInReply("name" + QByteArray::number(i), "guess", guesser).startsWith("1:"));
    EXPECT_EQ(fromGbk(signInReply("demo", "demo123", guesser)),
              QStringLiteral("1:密码错误次数过多，请30秒后再试。"));
    // The same account signs in from another address at the same moment, so the wait does not lie
    // on the name.
    EXPECT_TRUE(signInReply("demo", "demo123", QHostAddress(QStringLiteral("10.0.0.2"))).startsWith("0:"));
}

TEST_F(SessionLifetimeTest, SchemaVersionIsRecorded)
{
    // SetUp opened a database file in an empty folder, so this is the version a new database gets.
    EXPECT_EQ(m_database->schemaVersion(), Database::currentSchemaVersion);
}

} // namespace
} // namespace morlix::test
