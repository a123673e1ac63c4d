#pragma once

#include <QString>
#include <QStringList>

namespace morlix::test {

// The store a test's server or market runs on. By default the SQLite file the test names; with
// MORLIX_TEST_STORE=postgres a scratch database, made for this object and dropped with it, on the
// cluster that MORLIX_TEST_POSTGRES names (postgresql://USER@HOST:PORT/DBNAME, as
// scripts/postgres-cluster.sh prints it; the password comes from PGPASSWORD).
class TestStore
{
public:
    TestStore();
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    static bool onPostgres();
    // Why the PostgreSQL store cannot be used; empty when it can (or when the test runs on SQLite).
    static QString unavailableReason();
    // Why this store could not be made; empty when it is ready.
    const QString& error() const { return m_error; }

    // The scratch database as --database takes it; empty on SQLite.
    const QString& databaseUrl() const { return m_url; }
    // PostgreSQL only, each returning the failure's text or an empty string: runs one statement on the
    // scratch database; ends every session of it but the one that asks, as an administrator or a
    // restart of the database server would; refuses (or allows again) new sessions of it.
    QString execute(const QString& statement) const;
    QString endOtherSessions() const;
    QString allowConnections(bool allow) const;

    // What the server and its admin commands take to use this store: nothing on SQLite.
    QStringList serverArguments() const;

private:
    QString m_name;
    QString m_url;
    QString m_error;
};

} // namespace morlix::test
