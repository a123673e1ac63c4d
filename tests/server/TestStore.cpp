/*
 * Creates a scratch PostgreSQL database when a store object is built and drops it when the object
 * goes; with any other store selected the object stays empty and touches no cluster.
 * Administrative statements pass through one helper, which opens a short-lived connection, runs
 * the statement and reports failure as text. The constructor keeps such a text in m_error, so a
 * test has to look at error() before it uses the store.
 */
#include "TestStore.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace morlix::test {

namespace {

QString clusterUrl()
{
    return qEnvironmentVariable("MORLIX_TEST_POSTGRES");
}

// Runs one statement on a database of the cluster, by default its own, where databases are made and
// dropped; false with `error` set on failure.
bool onCluster(const QString& statement, QString& error, const QString& database = QString())
{
    const QUrl url(clusterUrl());
    const QString connection = QStringLiteral("morlix-test-cluster");
    // The inner scope destroys the query and the database handle first; Qt warns about removing a
    // connection that is still in use.
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(url.userName());
        // The URL's path starts with a slash, so "/postgres" gives the database name "postgres".
        db.setDatabaseName(database.isEmpty() ? url.path().mid(1) : database);
        if (db.open()) {
            QSqlQuery query(db);
            done = query.exec(statement);
            if (!done)
                error = statement + QStringLiteral(": ") + query.lastError().text();
        } else {
            error = QStringLiteral("Cannot reach %1: %2").arg(clusterUrl(), db.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

} // namespace

TestStore::TestStore()
{
    if (!onPostgres())
        return;
    m_error = unavailableReason();
    if (!m_error.isEmpty())
        return;
    static QAtomicInt counter;
    // Process id and counter keep names apart between parallel test programs and within one:
    // process 4321 makes morlix_test_4321_0, then morlix_test_4321_1.
    const QString name = QStringLiteral("morlix_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1));
    if (!onCluster(QStringLiteral("CREATE DATABASE %1").arg(name), m_error))
        return;
    // Set only once the database exists, so the destructor never drops one that was not made.
    m_name = name;
    QUrl url(clusterUrl());
    url.setPath(u'/' + name);
    m_url = url.toString();
}

TestStore::~TestStore()
{
    QString ignored;
    // FORCE ends sessions a server may still hold, which would otherwise make the drop fail.
    if (!m_name.isEmpty())
        onCluster(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), ignored);
}

bool TestStore::onPostgres()
{
    return qEnvironmentVariable("MORLIX_TEST_STORE") == QStringLiteral("postgres");
}

QString TestStore::unavailableReason()
{
    if (!onPostgres())
        return QString();
    if (clusterUrl().isEmpty())
        return QStringLiteral("MORLIX_TEST_POSTGRES names no PostgreSQL cluster; start one with "
                              "eval \"$(scripts/postgres-cluster.sh start)\"");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)");
    return QString();
}

QString TestStore::execute(const QString& statement) const
{
    QString error;
    onCluster(statement, error, m_name);
    return error;
}

QString TestStore::endOtherSessions() const
{
    // The role the tests connect as is the cluster's superuser, which may end any session.
    return execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                  "current_database() AND pid <> pg_backend_pid()"));
}

QString TestStore::allowConnections(bool allow) const
{
    QString error;
    // Runs from the cluster's own database, so access can be restored while the scratch one
    // refuses sessions.
    onCluster(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                  .arg(m_name, allow ? QStringLiteral("true") : QStringLiteral("false")),
              error);
    return error;
}

QStringList TestStore::serverArguments() const
{
    if (m_url.isEmpty())
        return {};
    return {QStringLiteral("--database"), m_url};
}

} // namespace morlix::test
