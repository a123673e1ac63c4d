/*
 * Runs the account import against a real database file in a temporary folder, with a fixed clock
 * and a seeded market. The import reports its steps to a callback, and one test uses that to
 * change the database while the import is under way. Counting rows afterwards shows whether
 * contestants and their trading accounts were written together or taken back together.
 */
#include "FakeClock.h"

#include "admin/AccountImport.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using namespace morlix::server;

class AccountImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto database = Database::open(m_dir.filePath(QStringLiteral("contest.db")));
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        m_database = std::move(database).value();
        m_market = std::make_unique<Market>(m_database->handle(), m_clock, MarketOptions{false, 7});
        ASSERT_TRUE(m_market->seedIfEmpty().ok());
    }

    // A table name cannot be bound as a query value, so it is put into the text. The -1 for a
    // failed query matches no expected count.
    int rowsOf(const char* table)
    {
        QSqlQuery query(m_database->handle());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))));
        return query.next() ? query.value(0).toInt() : -1;
    }

    // Members are destroyed in reverse order: the market goes before the database whose handle it
    // uses, and the database before the folder that holds its file.
    QTemporaryDir m_dir;
    FakeClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Market> m_market;
};

// One account per transaction, so that the failure comes after several commits.
constexpr ImportPacing eachAlone{0, 0};
const QByteArray fourContestants = "s1,pw1,One,free\ns2,pw2,Two,prize\ns3,pw3,Three,free\ns4,pw4,Four,free\n";

TEST_F(AccountImportTest, ANameTakenDuringTheWritesTakesBackWhatWasWritten)
{
    AccountStore accounts(m_database->handle());
    const Result<QString> done = importAccounts(
        m_database->handle(), *m_market, fourContestants,
        [&](const QString& step) {
            // When the writing begins the names have already been found free, so taking s4 now
            // makes the import fail at its last line, after s1 to s3 were committed.
            if (step.startsWith(QStringLiteral("Writing"))) {
                ASSERT_TRUE(accounts.create(QStringLiteral("s4"), "other", false).ok());
            }
        },
        eachAlone);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("line 4"))) << done.error().toStdString();
    EXPECT_TRUE(done.error().contains(QStringLiteral("nothing was added"))) << done.error().toStdString();
    // The earlier commits cannot be rolled back any more, so the import has to delete those rows
    // itself, and it must spare the s4 it did not create.
    EXPECT_EQ(rowsOf("accounts"), 1) << "only the account made meanwhile";
    EXPECT_EQ(rowsOf("mk_account"), 0);
}

TEST_F(AccountImportTest, OpensEveryAccountWithTheMoneyOfItsContest)
{
    const Result<QString> done = importAccounts(
        m_database->handle(), *m_market, fourContestants, [](const QString&) {}, eachAlone);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    AccountStore accounts(m_database->handle());
    EXPECT_TRUE(accounts.verify(QStringLiteral("s3"), "pw3").ok());
    // The word "prize" in the file becomes the vip flag of the account.
    EXPECT_TRUE(accounts.findByName(QStringLiteral("s2"))->vip);
    EXPECT_EQ(rowsOf("mk_account"), 4);
}

} // namespace
} // namespace morlix::test
