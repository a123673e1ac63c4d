/*
 * Opens SQLite files left by other server versions and checks what Database::open() makes of them.
 * Each test writes such a file by hand with writeFolder(), which closes it again, and then opens
 * the same path through Database. Files of versions 1 and 2 must come out at the current schema
 * version, with the new tables added and the old rows still there; a file of a later version must
 * be refused.
 */
#include "store/Database.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using server::Database;

class DatabaseSchemaTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("contest.db")); }

    // Writes a file as another server version left it: the statements, then its schema version.
    void writeFolder(const QStringList& statements, int version)
    {
        const QString name = QStringLiteral("schema-test");
        {
            // The block ends the life of the connection object and the query before
            // removeDatabase(); Qt warns that the connection is still in use when either of them
            // is left.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const QString& statement : statements)
                ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
            ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version=%1").arg(version)));
        }
        QSqlDatabase::removeDatabase(name);
    }

    QTemporaryDir m_dir;
};

// The sign-in sessions as the first version made them.
const QString firstSessions = QStringLiteral("CREATE TABLE sessions (account_id INTEGER PRIMARY KEY, site_id "
                                             "INTEGER NOT NULL, signed_in_ms INTEGER NOT NULL)");

TEST_F(DatabaseSchemaTest, AFolderOfTheFirstVersionGainsTheMarketTablesAndKeepsItsRows)
{
    const QString accounts = QStringLiteral("CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT)");
    // The second case already has one market table while its version is still 1, so the upgrade
    // has to cope with a table that is there.
    const struct
    {
        const char* name;
        QStringList statements;
    } cases[] = {
        {"without market tables", {accounts, firstSessions}},
        {"with the market tables the market made itself",
         {accounts, firstSessions,
          QStringLiteral("CREATE TABLE mk_state (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
          QStringLiteral("INSERT INTO mk_state VALUES ('trade_day', '2026-12-16')")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path; without this the second would meet the tables of the first.
        // Before the first case there is nothing to remove.
        QFile::remove(path());
        writeFolder(c.statements + QStringList{QStringLiteral("INSERT INTO accounts VALUES (7, 'old')")}, 1);
        auto opened = Database::open(path());
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        const std::unique_ptr<Database>& database = *opened;
        EXPECT_EQ(database->schemaVersion(), Database::currentSchemaVersion);
        QSqlQuery query(database->handle());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT name FROM accounts WHERE id = 7")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("old"));
        // Counting fails when the table does not exist, so a statement that runs is proof enough;
        // the number of rows does not matter.
        for (const char* table : {"mk_state", "mk_security", "mk_account", "mk_holding", "mk_order",
                                  "mk_deal", "follows", "scripted_experts", "web_sessions"})
            EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))))
                << table;
    }
}

TEST_F(DatabaseSchemaTest, AFolderOfTheSecondVersionGainsTheTrackingTablesAndKeepsItsRows)
{
    writeFolder({QStringLiteral("CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT)"), firstSessions,
                 QStringLiteral("INSERT INTO sessions VALUES (7, 1, 1000)"),
                 QStringLiteral("CREATE TABLE mk_order (id INTEGER PRIMARY KEY, account_id INTEGER)"),
                 QStringLiteral("INSERT INTO accounts VALUES (7, 'old')"),
                 QStringLiteral("INSERT INTO mk_order VALUES (3, 7)")},
                2);
    auto opened = Database::open(path());
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    const std::unique_ptr<Database>& database = *opened;
    EXPECT_EQ(database->schemaVersion(), Database::currentSchemaVersion);
    QSqlQuery query(database->handle());
    // Order 3 points to account 7, so the join finds a name only if both rows were kept and still
    // match.
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT a.name FROM mk_order o JOIN accounts a ON a.id = o.account_id")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("old"));
    EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO follows (subscriber_id, expert_id) VALUES (7, 7)")));
    EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO scripted_experts (account_id) VALUES (7)")));
    EXPECT_TRUE(query.exec(
        QStringLiteral("INSERT INTO web_sessions (token, account_id, created_ms) VALUES ('t', 7, 0)")));
    // A session from before addresses were kept binds to none, so its account signs in again.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT site_id, address FROM sessions WHERE account_id = 7")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    // A NULL address passes as well as an empty one, since a null QString equals an empty one.
    EXPECT_EQ(query.value(1).toString(), QString());
}

TEST_F(DatabaseSchemaTest, AFolderOfANewerServerIsRefused)
{
    // One above the current version is the nearest that must be refused, and the test stays right
    // when the schema moves on.
    writeFolder({QStringLiteral("CREATE TABLE future (x)")}, Database::currentSchemaVersion + 1);
    auto opened = Database::open(path());
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(opened.error().contains(QStringLiteral("newer server"))) << opened.error().toStdString();
}

} // namespace
} // namespace morlix::test
