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
                    SiteRef site = SiteRef{1, false})
    {
        const QByteArray time = m_clock.now().time().toString(QStringLiteral("hhmm")).toLatin1() +
                                QByteArray::number(m_clock.now().time().second());
        const QByteArray body = fields + "&time=" + time;
        return m_endpoints->handle(site, endpoint, body, *EncryptToken(m_keys, userId + time));
    }

    QByteArray login()
    {
        const QByteArray reply =
            call("login.dll", "demo", "userid=demo&pass=" + *EncryptToken(m_keys, "demo123") + "&webid=1");
        EXPECT_TRUE(reply.startsWith("0:")) << reply.toStdString();
        Account demo = *AccountStore(m_database->handle()).findByName(QStringLiteral("demo"));
        return accountKey(demo);
    }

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
    m_clock.advanceMs(qint64(SessionStore::sessionLifetimeHours) * 3600 * 1000 - 60 * 1000);
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("0:"));
    m_clock.advanceMs(2 * 60 * 1000);
    EXPECT_TRUE(call("money.dll", key, "userid=" + key).startsWith("1:"));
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
            EXPECT_EQ(fromGbk(reply) == refusal, c.refused) << c.name << " " << endpoint.toStdString();
        }
    }
}

TEST_F(SessionLifetimeTest, SchemaVersionIsRecorded)
{
    EXPECT_EQ(m_database->schemaVersion(), Database::currentSchemaVersion);
}

} // namespace
} // namespace morlix::test
