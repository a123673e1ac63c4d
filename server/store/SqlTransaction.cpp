#include "store/SqlTransaction.h"

#include "store/ConnectionRecovery.h"
#include "store/DatabaseFailure.h"
#include "store/SqlDialect.h"
#include "store/SqliteConnection.h"

#include <QSqlError>

namespace morlix::server {

namespace {

// A failed transaction statement: its text goes to the log, and a broken connection asks for a new one.
Status failedOn(const QSqlDatabase& db)
{
    Status failed = databaseFailure(db, db.lastError().text());
    if (dialectOf(db) == SqlDialect::Postgres && ConnectionRecovery::sessionLost(db, db.lastError()))
        static_cast<void>(ConnectionRecovery::connectionGone(db));
    return failed;
}

} // namespace

SqlTransaction::SqlTransaction(QSqlDatabase db)
    : m_db(std::move(db)), m_sqlite(SqliteConnection::of(m_db)), m_begun(Status::success())
{
    if (m_sqlite) {
        if (m_sqlite->takeOverReads()) {
            m_open = true;
            return;
        }
        const Status begun = m_sqlite->begin();
        m_open = begun.ok();
        if (!m_open)
            m_begun = databaseFailure(m_db, begun.error());
        return;
    }
    // A PostgreSQL session that broke is not open; it comes back through ConnectionRecovery.
    if (!m_db.isOpen()) {
        m_begun = ConnectionRecovery::connectionGone(m_db);
        return;
    }
    m_open = m_db.transaction();
    if (!m_open)
        m_begun = failedOn(m_db);
}

SqlTransaction::~SqlTransaction()
{
    if (!m_open)
        return;
    if (m_sqlite)
        m_sqlite->rollback();
    // A session that broke has rolled back on the server's side.
    else if (m_db.isOpen())
        m_db.rollback();
}

Status SqlTransaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? databaseFailure(m_db, QStringLiteral("commit after the transaction ended"))
                            : m_begun;
    m_open = false;
    if (m_sqlite) {
        const Status committed = m_sqlite->commit();
        if (committed)
            return Status::success();
        m_sqlite->rollback();
        return databaseFailure(m_db, committed.error());
    }
    if (!m_db.isOpen())
        return ConnectionRecovery::connectionGone(m_db);
    if (m_db.commit())
        return Status::success();
    const Status failed = failedOn(m_db);
    if (m_db.isOpen())
        m_db.rollback();
    return failed;
}

SqlReadScope::SqlReadScope(const QSqlDatabase& db, bool writesFollow) : m_sqlite(SqliteConnection::of(db))
{
    if (!m_sqlite || m_sqlite->inTransaction()) {
        m_sqlite.reset();
        return;
    }
    if (const Status begun = writesFollow ? m_sqlite->begin() : m_sqlite->beginReading(); !begun) {
        // The reads then run on their own, each in a transaction of its own.
        static_cast<void>(databaseFailure(db, begun.error()));
        m_sqlite.reset();
        return;
    }
    m_sqlite->holdReads();
}

SqlReadScope::~SqlReadScope()
{
    if (!m_sqlite || !m_sqlite->takeOverReads())
        return;
    if (const Status ended = m_sqlite->commit(); !ended) {
        static_cast<void>(databaseFailure(m_sqlite->driver(), ended.error()));
        m_sqlite->rollback();
    }
}

} // namespace morlix::server
