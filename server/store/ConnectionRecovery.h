#pragma once

#include "common/Clock.h"
#include "common/Result.h"
#include "store/ReconnectPace.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>
#include <unordered_set>

namespace morlix::server {

class PreparedQueries;

// Brings a PostgreSQL connection back after it broke: the database server restarted, or the network or
// an administrator ended the session. The statement that meets the break fails, and PostgreSQL rolls
// back the transaction it was in. The connection opens again once the event that met the break is over,
// never in the middle of a request, with the settings of its first connect.
//
// Every PreparedQueries of the connection forgets its statements while it is closed, before the new
// session opens: a statement dropped later would send its DEALLOCATE to the new session, which knows no
// such statement and would abort the transaction it came in. While the database cannot be reached,
// statements fail at once without a round trip, and the first one at least retryGapMs after the last
// attempt (longer after an attempt that hung, see ReconnectPace) asks for the next. The log says once
// that the connection broke, once why it cannot be opened again, and once that it is back.
class ConnectionRecovery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionRecovery)

public:
    // Opens the closed connection again, as its first connect did.
    using Reopen = std::function<Status(QSqlDatabase& db)>;

    // `location` names the database in the log (without a password). Use it from the connection's thread.
    ConnectionRecovery(const QSqlDatabase& db, QString location, Reopen reopen, const Clock& clock);
    ~ConnectionRecovery() override;

    // For a statement that found `db` gone (QSqlDatabase::isOpen() is false on a broken PostgreSQL
    // session): asks for a new connection when none is on its way, and returns the failure that the
    // contestant sees. Nothing is logged per statement.
    [[nodiscard]] static Status connectionGone(const QSqlDatabase& db);
    // Whether the failure `error` of a statement on the PostgreSQL connection `db` means that the session
    // is gone (the server ended it, or the link to it broke), rather than an error of the statement.
    static bool sessionLost(const QSqlDatabase& db, const QSqlError& error);
    // Whether `db` has a recovery that asked for a new connection and has not got it yet.
    static bool recovering(const QSqlDatabase& db);

    // The statements of `queries`, prepared on `db`, are forgotten before a new session opens.
    static void attach(const QSqlDatabase& db, PreparedQueries* queries);
    static void detach(const QSqlDatabase& db, PreparedQueries* queries);

    static constexpr qint64 retryGapMs = 1000;

private:
    void gone();
    void reconnect();

    QSqlDatabase m_db;
    QString m_location;
    Reopen m_reopen;
    const Clock& m_clock;
    std::unordered_set<PreparedQueries*> m_queries; // guarded by the registry's mutex
    bool m_broken = false;
    bool m_attemptQueued = false;
    bool m_failureLogged = false;
    ReconnectPace m_pace{retryGapMs};
};

} // namespace morlix::server
