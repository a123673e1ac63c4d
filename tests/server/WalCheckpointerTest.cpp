#include "store/WalCheckpointer.h"
#include "store/Database.h"

#include "WaitUntil.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using server::Database;
using server::WalCheckpointer;

// The serving connection no longer copies the log back itself; the checkpointer's thread does, so the
// database file grows by what was committed without anyone on the serving side waiting for it.
TEST(WalCheckpointerTest, CopiesCommittedPagesIntoTheFileOnItsOwnThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contest.db"));
    Result<std::unique_ptr<Database>> database = Database::open(path);
    ASSERT_TRUE(database) << database.error().toStdString();
    QSqlDatabase db = (*database)->handle();
    const WalCheckpointer checkpointer(db, path, std::chrono::milliseconds(10));

    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
    query.finish();

    const qint64 before = QFileInfo(path).size();
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE blobs (b BLOB)")));
    ASSERT_TRUE(
        query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 200) INSERT INTO blobs SELECT randomblob(10000) FROM n")));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(path).size() > before + 1'000'000; }));
}

// A burst of commits grows the log file far past its usual size; once the burst has been copied
// back, the next commit begins the log anew and cuts the file back, instead of keeping the largest
// size it ever had.
TEST(WalCheckpointerTest, TheLogFileIsCutBackAfterABurst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contest.db"));
    Result<std::unique_ptr<Database>> database = Database::open(path);
    ASSERT_TRUE(database) << database.error().toStdString();
    QSqlDatabase db = (*database)->handle();
    constexpr int restartAbovePages = 64;
    const WalCheckpointer checkpointer(db, path, std::chrono::milliseconds(2), restartAbovePages);

    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE rows (b BLOB)")));
    ASSERT_TRUE(
        query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 2000) INSERT INTO rows SELECT randomblob(3000) FROM n")));
    const QString log = path + QStringLiteral("-wal");
    const qint64 limit = 2 * restartAbovePages * 4096;
    ASSERT_GT(QFileInfo(log).size(), 4 * limit);

    EXPECT_TRUE(waitUntil([&] {
        return query.exec(QStringLiteral("INSERT INTO rows VALUES (x'00')")) &&
               QFileInfo(log).size() <= limit;
    }));
}

// A reader that keeps an old snapshot (as a backup does) stops a restart from completing; the restart
// must not hold the write lock for long while it waits, or every order behind it is refused as busy.
TEST(WalCheckpointerTest, ARestartWaitingForAnOldReaderDoesNotKeepWritersOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contest.db"));
    Result<std::unique_ptr<Database>> database = Database::open(path);
    ASSERT_TRUE(database) << database.error().toStdString();
    QSqlDatabase db = (*database)->handle();
    QSqlQuery serving(db);
    ASSERT_TRUE(serving.exec(QStringLiteral("CREATE TABLE rows (b BLOB)")));
    constexpr int restartAbovePages = 16;
    const WalCheckpointer checkpointer(db, path, std::chrono::milliseconds(100), restartAbovePages);

    const auto connection = [&path](const QString& name, const QString& options) {
        QSqlDatabase opened = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        opened.setDatabaseName(path);
        opened.setConnectOptions(options);
        EXPECT_TRUE(opened.open());
        return opened;
    };
    {
        QSqlDatabase reader = connection(QStringLiteral("old-reader"), QString());
        QSqlDatabase writer =
            connection(QStringLiteral("writer"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        QSqlQuery snapshot(reader);
        ASSERT_TRUE(snapshot.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(snapshot.exec(QStringLiteral("SELECT COUNT(*) FROM rows")) && snapshot.next());

        QSqlQuery insert(writer);
        for (int i = 0; i < 60; ++i) {
            ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO rows VALUES (randomblob(8000))")))
                << "insert " << i << ": " << insert.lastError().text().toStdString();
            QThread::msleep(20);
        }
        snapshot.finish();
        ASSERT_TRUE(snapshot.exec(QStringLiteral("COMMIT")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-reader"));
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

} // namespace
} // namespace morlix::test
