#include "store/ConnectionRecovery.h"

#include "store/DatabaseFailure.h"
#include "store/PreparedQueries.h"
#include "store/StoreEvents.h"

#include <QDebug>
#include <QHash>
#include <QMutex>

namespace morlix::server {

namespace {

// The recoveries by connection name, which every copy of a QSqlDatabase handle carries.
struct Registry
{
    QMutex mutex;
    QHash<QString, ConnectionRecovery*> byName;
};

Registry& registry()
{
    static Registry recoveries;
    return recoveries;
}

QtMessageHandler previousHandler = nullptr;

// The driver cannot free a statement of a closed session and says so for each one it was asked to
// forget; after the line that the connection broke, those lines tell an operator nothing.
void withoutUnfreedStatements(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("Unable to free statement")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

ConnectionRecovery::ConnectionRecovery(const QSqlDatabase& db, QString location, Reopen reopen,
                                       const Clock& clock)
    : m_db(db), m_location(std::move(location)), m_reopen(std::move(reopen)), m_clock(clock)
{
    Registry& all = registry();
    const QMutexLocker lock(&all.mutex);
    all.byName.insert(m_db.connectionName(), this);
}

ConnectionRecovery::~ConnectionRecovery()
{
    Registry& all = registry();
    const QMutexLocker lock(&all.mutex);
    all.byName.remove(m_db.connectionName());
}

Status ConnectionRecovery::connectionGone(const QSqlDatabase& db)
{
    ConnectionRecovery* recovery = nullptr;
    {
        Registry& all = registry();
        const QMutexLocker lock(&all.mutex);
        recovery = all.byName.value(db.connectionName());
    }
    if (recovery)
        recovery->gone();
    return loggedDatabaseFailure();
}

bool ConnectionRecovery::sessionLost(const QSqlDatabase& db, const QSqlError& error)
{
    // The driver counts a session open while libpq's status is good; libpq may still be reading the
    // server's last words: a connection exception (class 08) or the end of the session (57P01 ended by
    // an administrator, 57P02 a crash of another session, 57P03 the server shutting down or starting).
    const QString code = error.nativeErrorCode();
    return !db.isOpen() || code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

bool ConnectionRecovery::recovering(const QSqlDatabase& db)
{
    Registry& all = registry();
    const QMutexLocker lock(&all.mutex);
    const ConnectionRecovery* recovery = all.byName.value(db.connectionName());
    return recovery && recovery->m_broken;
}

void ConnectionRecovery::attach(const QSqlDatabase& db, PreparedQueries* queries)
{
    Registry& all = registry();
    const QMutexLocker lock(&all.mutex);
    if (ConnectionRecovery* recovery = all.byName.value(db.connectionName()))
        recovery->m_queries.insert(queries);
}

void ConnectionRecovery::detach(const QSqlDatabase& db, PreparedQueries* queries)
{
    Registry& all = registry();
    const QMutexLocker lock(&all.mutex);
    if (ConnectionRecovery* recovery = all.byName.value(db.connectionName()))
        recovery->m_queries.erase(queries);
}

void ConnectionRecovery::gone()
{
    if (!m_broken) {
        m_broken = true;
        m_failureLogged = false;
        m_pace.succeeded();
        qWarning().noquote()
            << QStringLiteral("Lost the connection to the database %1; reconnecting").arg(m_location);
    }
    if (m_attemptQueued || !m_pace.due(m_clock.tickMs()))
        return;
    // After the current event: the request that met the break may still hold its statements.
    m_attemptQueued = true;
    QMetaObject::invokeMethod(this, &ConnectionRecovery::reconnect, Qt::QueuedConnection);
}

void ConnectionRecovery::reconnect()
{
    m_attemptQueued = false;
    const qint64 startedMs = m_clock.tickMs();
    m_db.close();
    {
        Registry& all = registry();
        const QMutexLocker lock(&all.mutex);
        previousHandler = qInstallMessageHandler(withoutUnfreedStatements);
        for (PreparedQueries* queries : m_queries)
            queries->forgetStatements();
        qInstallMessageHandler(previousHandler);
    }
    const Status reopened = m_reopen(m_db);
    if (!reopened) {
        m_db.close();
        m_pace.failed(startedMs, m_clock.tickMs());
        if (!m_failureLogged)
            qWarning().noquote() << QStringLiteral(
                                        "Cannot reconnect to the database %1: %2; trying again when "
                                        "a request needs it, at most once a second")
                                        .arg(m_location, reopened.error());
        m_failureLogged = true;
        return;
    }
    m_broken = false;
    qWarning().noquote() << QStringLiteral("Reconnected to the database %1").arg(m_location);
    if (StoreEvents* events = StoreEvents::of(m_db))
        events->reconnected();
}

} // namespace morlix::server
