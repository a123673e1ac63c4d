#include "store/PreparedQueries.h"
#include "store/Database.h"
#include "store/DatabaseFailure.h"
#include "store/SqlTransaction.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <memory>
#include <thread>

namespace morlix::test {
namespace {

using server::Database;
using server::PreparedQueries;
using server::SqlReadScope;
using server::SqlRows;
using server::SqlTransaction;

class PreparedQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        open();
        QSqlQuery query(m_database->handle());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY, v)")));
    }

    void open()
    {
        Result<std::unique_ptr<Database>> database = Database::open(path());
        ASSERT_TRUE(database) << database.error().toStdString();
        m_database = std::move(database).value();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("contest.db")); }

    // How SQLite keeps a value: its storage class and its literal.
    QString stored(qint64 n)
    {
        QSqlQuery query(m_database->handle());
        query.prepare(QStringLiteral("SELECT typeof(v) || ' ' || quote(v) FROM t WHERE n = ?"));
        query.addBindValue(n);
        return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("missing");
    }

    qint64 rowCount()
    {
        QSqlQuery query(m_database->handle());
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM t")) && query.next()
                   ? query.value(0).toLongLong()
                   : -1;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_database;
};

// Files written before stay readable and a row reads the same whoever wrote it: each value is stored as
// Qt's driver stores it, and read back as the driver reads it.
TEST_F(PreparedQueriesTest, StoresAndReadsEveryKindOfValueAsQtsDriverDoes)
{
    const struct
    {
        const char* name;
        QVariant value;
    } cases[] = {
        {"64-bit integer", QVariant(qlonglong(1) << 40)},
        {"int", QVariant(-7)},
        {"bool", QVariant(true)},
        {"double", QVariant(2.5)},
        {"text", QVariant(QStringLiteral("浦发银行"))},
        {"empty text", QVariant(QStringLiteral(""))},
        {"null text", QVariant(QString())},
        {"bytes", QVariant(QByteArray("600000"))},
        {"empty bytes", QVariant(QByteArray(""))},
        {"null bytes", QVariant(QByteArray())},
        {"binary", server::binaryValue(QByteArray("\0\xff", 2))},
        {"no value", QVariant()},
        {"unsigned 64-bit", QVariant(qulonglong(5))},
        {"float", QVariant(1.5f)},
    };
    PreparedQueries sql(m_database->handle());
    QSqlQuery qt(m_database->handle());
    ASSERT_TRUE(qt.prepare(QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)")));
    qint64 n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 ours = ++n;
        ASSERT_TRUE(sql.exec(QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {ours, c.value}));
        const qint64 theirs = ++n;
        qt.bindValue(0, theirs);
        qt.bindValue(1, c.value.metaType() == QMetaType::fromType<server::SqlBinary>()
                            ? QVariant(c.value.value<server::SqlBinary>().bytes)
                            : c.value);
        ASSERT_TRUE(qt.exec());
        EXPECT_EQ(stored(ours), stored(theirs));

        const Result<SqlRows*> read = sql.run(QStringLiteral("SELECT v FROM t WHERE n = ?"), {theirs});
        ASSERT_TRUE(read);
        ASSERT_TRUE((*read)->next());
        const QVariant value = (*read)->value(0);
        EXPECT_FALSE((*read)->next());
        QSqlQuery expected(m_database->handle());
        ASSERT_TRUE(expected.exec(QStringLiteral("SELECT v FROM t WHERE n = %1").arg(theirs)) &&
                    expected.next());
        EXPECT_EQ(value.isNull(), expected.value(0).isNull());
        if (!expected.value(0).isNull()) {
            EXPECT_EQ(value.metaType(), expected.value(0).metaType());
            EXPECT_EQ(value, expected.value(0));
        }
    }
}

TEST_F(PreparedQueriesTest, AFailedStatementIsReportedAndTheNextRunsAsUsual)
{
    PreparedQueries sql(m_database->handle());
    ASSERT_TRUE(sql.exec(QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {1, 1}));
    const struct
    {
        const char* name;
        QString statement;
        std::initializer_list<QVariant> values;
    } cases[] = {
        {"a key that exists", QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {1, 2}},
        {"fewer values than parameters", QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {3}},
        {"a statement that does not parse", QStringLiteral("INSERT INTO nowhere VALUES (?)"), {3}},
        {"two statements", QStringLiteral("SELECT 1; SELECT 2"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Status done = sql.exec(c.statement, c.values);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error(), server::databaseFailureText());
    }
    const Result<SqlRows*> read = sql.run(QStringLiteral("SELECT v FROM t WHERE n = ?"), {1});
    ASSERT_TRUE(read);
    ASSERT_TRUE((*read)->next());
    EXPECT_EQ((*read)->value(0), QVariant(qlonglong(1)));
    EXPECT_EQ(rowCount(), 1);
}

// SQLite does not close a connection that still has statements, and Qt would then leave the file open
// for as long as the process runs. Statements still held, one of them in the middle of its rows, are
// finalized when the store closes; those who hold them get a failure, not a crash.
TEST_F(PreparedQueriesTest, AStoreClosesCleanlyWhileItsStatementsAreHeldAndOpensAgain)
{
    auto sql = std::make_unique<PreparedQueries>(m_database->handle());
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(
            sql->exec(QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {n, QStringLiteral("row")}));
    {
        SqlTransaction transaction(m_database->handle());
        ASSERT_TRUE(transaction.begun());
        ASSERT_TRUE(sql->exec(QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {4, 4}));
        ASSERT_TRUE(transaction.commit());
    }
    const Result<SqlRows*> reading = sql->run(QStringLiteral("SELECT n FROM t ORDER BY n"), {});
    ASSERT_TRUE(reading);
    ASSERT_TRUE((*reading)->next());

    m_database.reset();
    // The last connection to close removes the write-ahead log; one left open keeps it.
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-wal")));
    EXPECT_FALSE(sql->exec(QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {5, 5}));
    sql.reset();

    open();
    PreparedQueries reopened(m_database->handle());
    const Result<SqlRows*> count = reopened.run(QStringLiteral("SELECT COUNT(*) FROM t"), {});
    ASSERT_TRUE(count);
    ASSERT_TRUE((*count)->next());
    EXPECT_EQ((*count)->value(0).toLongLong(), 4);
}

// A request reads in a transaction that the transaction of its writes carries on, so the commit ends
// both; the writes are undone when that transaction is not committed, and reads alone leave nothing open.
TEST_F(PreparedQueriesTest, ReadsHeldForTheTransactionThatFollowsThem)
{
    const struct
    {
        const char* name;
        bool writes;
        bool commits;
        qint64 rowsAfter;
    } cases[] = {
        {"reads and a committed write", true, true, 1},
        {"reads and a write not committed", true, false, 1},
        {"reads alone", false, false, 1},
    };
    PreparedQueries sql(m_database->handle());
    const auto inTransaction = [&] {
        QSqlQuery begin(m_database->handle());
        // BEGIN fails inside a transaction.
        const bool free = begin.exec(QStringLiteral("BEGIN")) && begin.exec(QStringLiteral("ROLLBACK"));
        return !free;
    };
    qint64 n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const SqlReadScope reads(m_database->handle(), c.writes);
            ASSERT_TRUE(sql.exec(QStringLiteral("SELECT COUNT(*) FROM t"), {}));
            EXPECT_TRUE(inTransaction());
            if (c.writes) {
                SqlTransaction transaction(m_database->handle());
                ASSERT_TRUE(transaction.begun());
                const qint64 key = ++n;
                ASSERT_TRUE(sql.exec(QStringLiteral("INSERT INTO t (n, v) VALUES (?, ?)"), {key, key}));
                if (c.commits) {
                    ASSERT_TRUE(transaction.commit());
                }
            }
        }
        EXPECT_FALSE(inTransaction());
        EXPECT_EQ(rowCount(), c.rowsAfter);
    }
}

// Another connection is writing (the checkpointer's restarting pass, an admin command) when an order
// begins: the order waits for it and goes through, instead of being refused as busy the moment it
// writes after its reads.
TEST_F(PreparedQueriesTest, AnOrderWaitsForAnotherConnectionsWriter)
{
    std::promise<void> locked;
    std::promise<void> release;
    std::thread other([&, releasing = release.get_future()] {
        const QString name = QStringLiteral("other-writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            locked.set_value();
            releasing.wait();
            EXPECT_TRUE(query.exec(QStringLiteral("COMMIT")));
        }
        QSqlDatabase::removeDatabase(name);
    });
    locked.get_future().wait();

    // The busy handler lets the other writer finish the first time SQLite waits for it.
    struct Waits
    {
        std::promise<void>* release;
        int count = 0;
    } waits{&release};
    sqlite3* handle = *static_cast<sqlite3* const*>(m_database->handle().driver()->handle().constData());
    sqlite3_busy_handler(
        handle,
        [](void* context, int) {
            auto* w = static_cast<Waits*>(context);
            if (w->count++ == 0)
                w->release->set_value();
            return 1;
        },
        &waits);

    PreparedQueries sql(m_database->handle());
    {
        const SqlReadScope reads(m_database->handle(), true);
        ASSERT_TRUE(sql.exec(QStringLiteral("SELECT COUNT(*) FROM t"), {}));
        SqlTransaction transaction(m_database->handle());
        ASSERT_TRUE(transaction.begun());
        EXPECT_TRUE(sql.exec(QStringLiteral("INSERT INTO t (n, v) VALUES (1, 1)"), {}));
        EXPECT_TRUE(transaction.commit());
    }
    if (waits.count == 0)
        release.set_value();
    other.join();
    EXPECT_GT(waits.count, 0);
    EXPECT_EQ(rowCount(), 1);
}

} // namespace
} // namespace morlix::test
