/*
 * Runs the server's backup command on a live data directory and proves the copy by starting a
 * second server on it. A thread keeps placing orders while the copy is made, and the orders
 * acknowledged before the command began are the ones the restored server must list. Money is read
 * straight from the SQLite files, once before the stream and once after the restored server has
 * stopped, and compared as sums. The remaining tests check the refusals and the answer given on
 * PostgreSQL.
 */
#include "ContestClient.h"
#include "ServerProcess.h"

#include "WaitUntil.h"
#include "common/GbkCodec.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace morlix::test {
namespace {

// The demo account's money as a database file holds it: its funds, what its open orders hold back,
// and the net cost of its deals (buys cost amount and fee, sales bring amount less fee).
struct Funds
{
    double available = 0;
    double frozen = 0;
    // Summed from the rows of mk_order, so that it can be compared with the frozen figure the
    // account row keeps for itself.
    double heldByOpenOrders = 0;
    double dealCost = 0;
    int deals = 0;
};

// Reads the file through a named connection of its own. Failures are recorded with EXPECT because
// gtest's fatal assertions only work in functions returning void.
Funds fundsIn(const QString& path)
{
    Funds funds;
    const QString name = QStringLiteral("backup-test-funds");
    {
        // The inner block destroys the connection object and its queries before removeDatabase
        // runs; Qt requires that no such object still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        // Takes one row of two numbers, which is why the sum over open orders selects a constant 0
        // as its second column.
        const auto read = [&db](const QString& statement) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            EXPECT_TRUE(query.next());
            return std::pair{query.value(0).toDouble(), query.value(1).toDouble()};
        };
        const QString demo = QStringLiteral("(SELECT id FROM accounts WHERE name = 'demo')");
        std::tie(funds.available, funds.frozen) =
            read(QStringLiteral("SELECT available, frozen FROM mk_account WHERE account_id = ") + demo);
        // SUM over no rows gives NULL, which COALESCE turns into 0. In SQLite a blob never equals
        // a text literal, so the cast makes the comparison work however kind is stored.
        funds.heldByOpenOrders =
            read(QStringLiteral("SELECT COALESCE(SUM(frozen), 0), 0 FROM mk_order WHERE "
                                "status = 0 AND CAST(kind AS TEXT) = 'r' AND account_id = ") +
                 demo)
                .first;
        // Prices are stored in thousandths, and 1000.0 keeps the division from dropping the
        // fraction. A buy of 100 at 10000 with a fee of 5 adds 1000 + 5 = 1005; the same deal as a
        // sale adds 5 - 1000 = -995.
        const auto [cost, deals] = read(
            QStringLiteral("SELECT COALESCE(SUM(CASE CAST(kind AS TEXT) WHEN 'r' THEN quantity * deal_price "
                           "/ 1000.0 + fee "
                           "ELSE fee - quantity * deal_price / 1000.0 END), 0), COUNT(*) FROM mk_deal WHERE "
                           "account_id = ") +
            demo);
        funds.dealCost = cost;
        funds.deals = int(deals);
    }
    QSqlDatabase::removeDatabase(name);
    return funds;
}

QByteArray signInDemo(ContestClient& client)
{
    const HttpReply reply = client.login(QStringLiteral("site1"), "demo", "demo123", 1, false);
    EXPECT_TRUE(reply.body.startsWith("0:")) << fromGbk(reply.body).toStdString();
    return ContestClient::accountKeyOf(reply.body.mid(2));
}

// Resting buys placed one after another from a thread of their own, as fast as the server takes them,
// each recorded once acknowledged.
class OrderStream
{
public:
    OrderStream(const QString& baseUrl, QByteArray key, QByteArray message)
        : m_thread([this, baseUrl, key = std::move(key), message = std::move(message)] {
              ContestClient client(baseUrl);
              // Without keys the thread ends with nothing recorded, and the test then fails when
              // its wait for acknowledgements times out.
              if (!client.loadKeys())
                  return;
              // The flag is looked at only between requests, so an order under way is still
              // finished and recorded. acknowledged() takes the mutex itself and so must be called
              // while this thread does not hold it.
              while (!m_stop && acknowledged() < maxOrders) {
                  const HttpReply reply = client.request(QStringLiteral("site1"), "wt.dll", key,
                                                         "userid=" + key + "&msg=" + message);
                  if (!reply.body.startsWith("0:")) {
                      ++m_refused;
                      continue;
                  }
                  const QMutexLocker lock(&m_mutex);
                  m_contracts.append(ContestClient::contractOf(reply.body).toLongLong());
              }
          })
    {
    }
    // Joins the thread even when a failed ASSERT leaves the test early; destroying a joinable
    // std::thread would end the whole program.
    ~OrderStream() { stop(); }

    void stop()
    {
        m_stop = true;
        // Makes a second call harmless, as when the destructor follows an explicit stop().
        if (m_thread.joinable())
            m_thread.join();
    }
    QList<qint64> contracts() const
    {
        // The list is copied under the lock, so the caller can walk its copy while the thread goes
        // on appending.
        const QMutexLocker lock(&m_mutex);
        return m_contracts;
    }
    qsizetype acknowledged() const { return contracts().size(); }
    int refused() const { return m_refused; }

private:
    // Well within the demo account's funds.
    static constexpr qsizetype maxOrders = 2000;

    mutable QMutex m_mutex;
    QList<qint64> m_contracts;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_refused{0};
    // Declared last because the thread starts during construction and uses the members above,
    // which must exist by then.
    std::thread m_thread;
};

class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (TestStore::onPostgres())
            GTEST_SKIP() << "pg_dump backs up PostgreSQL; see OnPostgresTheCommandSaysToUsePgDump";
    }
};

// The restore as docs/operations.md describes it: stop, put the copy in place as contest.db, start.
TEST_F(BackupTest, AServerStartedOnABackupTakenUnderOrdersListsEveryOrderAcknowledgedBeforeIt)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    ContestClient client(server.baseUrl());
    ASSERT_TRUE(client.loadKeys());
    const QByteArray key = signInDemo(client);
    const QString livePath = QDir(server.dataDir()).filePath(QStringLiteral("contest.db"));
    const Funds start = fundsIn(livePath);
    const QByteArray message =
        ContestClient::restingBuy(client.buyMessage("600000", QStringLiteral("浦发银行")));

    QTemporaryDir backups;
    const QString backupPath = backups.filePath(QStringLiteral("contest-backup.db"));
    QList<qint64> ackedBefore;
    qsizetype ackedDuring = 0;
    {
        OrderStream stream(server.baseUrl(), key, message);
        ASSERT_TRUE(waitUntil([&] { return stream.acknowledged() >= 50; }, 30000));
        // Taken before the command starts. An order acknowledged later may or may not reach the
        // copy, so only these can be demanded of it.
        ackedBefore = stream.contracts();
        QString output;
        ASSERT_EQ(server.admin({QStringLiteral("backup"), backupPath}, &output), 0) << output.toStdString();
        // With 60 acknowledged before the command and 75 after it, this is 15, and the wait below
        // is for 125: the server must go on taking orders after the backup.
        ackedDuring = stream.acknowledged() - ackedBefore.size();
        EXPECT_TRUE(
            waitUntil([&] { return stream.acknowledged() >= ackedBefore.size() + ackedDuring + 50; }, 30000));
        stream.stop();
        EXPECT_EQ(stream.refused(), 0) << "orders were refused while the backup ran";
    }
    RecordProperty("orders_acknowledged_while_the_backup_ran", int(ackedDuring));
    server.stop();
    // Hidden files are listed too, so a leftover under a dotted name would also be noticed.
    EXPECT_TRUE(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden) ==
                QStringList{QStringLiteral("contest-backup.db")})
        << "the backup's folder holds something besides the backup";

    ServerProcess restored;
    ASSERT_TRUE(QDir().mkpath(restored.dataDir()));
    const QString restoredPath = QDir(restored.dataDir()).filePath(QStringLiteral("contest.db"));
    ASSERT_TRUE(QFile::copy(backupPath, restoredPath));
    ASSERT_TRUE(restored.start()) << restored.errors().toStdString();
    ContestClient after(restored.baseUrl());
    ASSERT_TRUE(after.loadKeys());
    const QByteArray restoredKey = signInDemo(after);
    const HttpReply list = after.request(QStringLiteral("site1"), "entrust.dll", restoredKey,
                                         "userid=" + restoredKey + "&type=0");
    ASSERT_TRUE(list.body.startsWith("0:")) << fromGbk(list.body).toStdString();
    QSet<qint64> listed;
    // After "0:" come records parted by semicolons with the contract number as first field. An
    // empty piece merely adds 0.
    for (const QByteArray& record : list.body.mid(2).split(';'))
        listed.insert(record.split(',').value(0).toLongLong());
    // Checked in this direction only: the copy may also hold orders acknowledged while it was
    // being made.
    for (const qint64 contract : ackedBefore)
        EXPECT_TRUE(listed.contains(contract))
            << "order " << contract << " was acknowledged before the backup";
    restored.stop();

    // Nothing half-booked: the open orders hold back exactly the frozen funds, and funds, holdings'
    // cost and frozen money still make up what the account had before the stream.
    const Funds end = fundsIn(restoredPath);
    // One cent for each deal and one more, so 0.01 without deals and 0.05 with four, to absorb
    // rounding in the recomputed costs.
    const double tolerance = 0.01 * (end.deals + 1);
    EXPECT_NEAR(end.frozen, end.heldByOpenOrders, tolerance);
    EXPECT_NEAR(end.available + end.frozen + end.dealCost, start.available + start.frozen + start.dealCost,
                tolerance);
    // Without this, a copy holding none of the stream's orders would pass both sums above.
    EXPECT_GT(end.frozen - start.frozen, 0.0);
}

TEST_F(BackupTest, AFailedOrRefusedBackupLeavesNothingUnderTheName)
{
    ServerProcess server;
    QTemporaryDir backups;
    const QString existing = backups.filePath(QStringLiteral("existing.db"));
    {
        // Known content lets the end of the test show that the refused backup did not overwrite
        // the file.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    QString output;
    // No server has made the database yet.
    EXPECT_NE(server.admin({QStringLiteral("backup"), backups.filePath(QStringLiteral("new.db"))}, &output),
              0);
    EXPECT_TRUE(output.contains(QStringLiteral("no database"))) << output.toStdString();
    ASSERT_TRUE(server.start()) << server.errors().toStdString();

    const struct
    {
        QString file;
        QString says;
    } refusals[] = {
        {existing, QStringLiteral("already exists")},
        {backups.filePath(QStringLiteral("missing/folder/copy.db")), QStringLiteral("does not exist")},
    };
    for (const auto& refusal : refusals) {
        EXPECT_NE(server.admin({QStringLiteral("backup"), refusal.file}, &output), 0)
            << refusal.file.toStdString();
        EXPECT_TRUE(output.contains(refusal.says)) << output.toStdString();
    }
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "precious");
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("existing.db")});
    // A missing path must give exactly 1, while the refusals above need only be non-zero.
    EXPECT_EQ(server.admin({QStringLiteral("backup")}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("Usage"))) << output.toStdString();
}

// Stands outside BackupTest, whose SetUp skips its tests on PostgreSQL.
TEST(BackupOnPostgresTest, OnPostgresTheCommandSaysToUsePgDump)
{
    if (!TestStore::onPostgres())
        GTEST_SKIP() << "test_server_postgres runs this";
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    QTemporaryDir backups;
    const QString file = backups.filePath(QStringLiteral("contest.dump"));
    QString output;
    EXPECT_NE(server.admin({QStringLiteral("backup"), file}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("pg_dump --format=custom"))) << output.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
} // namespace morlix::test
