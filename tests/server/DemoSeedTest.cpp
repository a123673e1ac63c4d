/*
 * Checks what the demo seeding leaves in a new contest database, calling the stores and the market
 * directly. For each test the fixture opens a database in a temporary folder, builds a market on
 * its handle, seeds the market and then the demo data. The tests read the outcome back both by raw
 * SQL and through the market's own text replies. No test moves the clock, so an order meets the
 * same dealing hours as the seeding did.
 */
#include "FakeClock.h"

#include "Contests.h"
#include "common/GbkCodec.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/Database.h"
#include "store/DemoSeed.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using namespace morlix::server;

struct Holding
{
    QByteArray code;
    qint64 quantity = 0;
    qint64 sellable = 0;
    double buyCost = 0.0;
    double plCost = 0.0;
};

// A new data folder without HTTP, on a Tuesday morning while the market deals.
class DemoSeedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null
        // database or market.
        ASSERT_TRUE(m_dir.isValid());
        auto database = Database::open(m_dir.filePath(QStringLiteral("contest.db")));
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        m_database = std::move(database).value();
        m_market = std::make_unique<Market>(m_database->handle(), m_clock, MarketOptions{false, 7});
        ASSERT_TRUE(m_market->seedIfEmpty().ok());
        ASSERT_TRUE(seedDemoData(m_database->handle(), *m_market).ok());
    }

    qint64 idOf(const QString& name)
    {
        // An unknown name gives 0, which the first test rules out before it uses the id.
        const std::optional<Account> account = AccountStore(m_database->handle()).findByName(name);
        return account ? account->id : 0;
    }

    QList<Holding> holdingsOf(qint64 accountId)
    {
        // Sorting by code makes the first holding the same one on every run.
        QSqlQuery q(m_database->handle());
        q.prepare(QStringLiteral("SELECT code, quantity, sellable, buy_cost, pl_cost FROM mk_holding"
                                 " WHERE account_id = ? ORDER BY code"));
        q.addBindValue(accountId);
        EXPECT_TRUE(q.exec());
        QList<Holding> out;
        while (q.next())
            out.append({q.value(0).toByteArray(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                        q.value(3).toDouble(), q.value(4).toDouble()});
        return out;
    }

    double availableOf(qint64 accountId)
    {
        QSqlQuery q(m_database->handle());
        q.prepare(QStringLiteral("SELECT available FROM mk_account WHERE account_id = ?"));
        q.addBindValue(accountId);
        // next() has to step onto the row before value() can read it, so an account without a row
        // fails here.
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toDouble();
    }

    // Members are destroyed in reverse order: the market goes before the database whose handle it
    // uses, and the folder goes last.
    QTemporaryDir m_dir;
    FakeClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Market> m_market;
};

TEST_F(DemoSeedTest, DemoAccountsStartWithSellableHoldingsPaidFromTheirCapital)
{
    for (const bool vip : {false, true}) {
        SCOPED_TRACE(vip ? "vipdemo" : "demo");
        const qint64 id = idOf(vip ? QStringLiteral("vipdemo") : QStringLiteral("demo"));
        ASSERT_GT(id, 0);
        const QList<Holding> holdings = holdingsOf(id);
        ASSERT_GE(holdings.size(), 3);
        ASSERT_LE(holdings.size(), 5);
        double cost = 0.0;
        for (const Holding& h : holdings) {
            EXPECT_GT(h.quantity, 0);
            EXPECT_EQ(h.quantity % 100, 0);
            // Seeded shares must be free to sell on the very day they are seeded.
            EXPECT_EQ(h.sellable, h.quantity) << h.code.constData();
            EXPECT_GT(h.buyCost, 0.0);
            EXPECT_DOUBLE_EQ(h.plCost, h.buyCost);
            cost += static_cast<double>(h.quantity) * h.buyCost;
        }
        // Cash and purchase cost must add up to the capital to within half a cent. With 1000
        // shares at 10.00, a capital of 100000 has to leave 90000, so a fee on top would show.
        EXPECT_NEAR(availableOf(id) + cost, contestOf(vip).initialCapital, 0.005);
        // Records are separated by bars, so four holdings make three bars.
        EXPECT_EQ(m_market->stocksReply(id).value().count('|'), holdings.size() - 1);
    }
}

TEST_F(DemoSeedTest, SeededHoldingSellsOnTheFirstDay)
{
    const qint64 id = idOf(QStringLiteral("demo"));
    const QList<Holding> before = holdingsOf(id);
    ASSERT_FALSE(before.isEmpty());
    const Holding first = before.first();
    // The sell price is the sixth field of the market's own quote, so the order can be filled at
    // once.
    const QByteArray bid = m_market->quoteReply({first.code}, QByteArray()).split(',').value(5);
    const Result<QByteArray> sold = m_market->placeOrder(id, "c," + first.code + ",x,SH,A," + bid + ',' +
                                                                 QByteArray::number(first.quantity));
    ASSERT_TRUE(sold.ok()) << sold.error().toStdString();
    EXPECT_EQ(m_market->entrustReply(id, "0").value().split(',').value(9), toGbk(u"已成"));
    // The whole quantity was sold, so the row itself must be gone and not stay with a quantity of
    // 0.
    EXPECT_EQ(holdingsOf(id).size(), before.size() - 1);
}

TEST_F(DemoSeedTest, LaterStartsLeaveTheHoldingsAlone)
{
    const qint64 id = idOf(QStringLiteral("demo"));
    const QList<Holding> before = holdingsOf(id);
    const double available = availableOf(id);
    // A second call on the filled database stands for a later server start. It must succeed
    // without buying again or touching the cash.
    ASSERT_TRUE(seedDemoData(m_database->handle(), *m_market).ok());
    EXPECT_EQ(holdingsOf(id).size(), before.size());
    EXPECT_DOUBLE_EQ(availableOf(id), available);
}

} // namespace
} // namespace morlix::test
