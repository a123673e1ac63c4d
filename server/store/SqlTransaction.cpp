#include "store/SqlTransaction.h"

#include "store/ConnectionRecovery.h"
#include "store/DatabaseFailure.h"
#include "store/SqlDialect.h"

#include <QSqlError>

namespace morlix::server {

namespace {

// A failed transaction statement: its text goes to the log, and a broken connection asks for a new one.
Status failedOn(const QSqlDatabase& db)
{
    Status failed = databaseFailure(db.lastError().text());
    if (dialectOf(db) == SqlDialect::Postgres && ConnectionRecovery::sessionLost(db, db.lastError()))
        static_cast<void>(ConnectionRecovery::connectionGone(db));
    return failed;
}

} // namespace

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(std::move(db)), m_begun(Status::success())
{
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
    // A session that broke has rolled back on the server's side.
    if (m_open && m_db.isOpen())
        m_db.rollback();
}

Status SqlTransaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? databaseFailure(QStringLiteral("commit after the transaction ended")) : m_begun;
    m_open = false;
    if (!m_db.isOpen())
        return ConnectionRecovery::connectionGone(m_db);
    if (m_db.commit())
        return Status::success();
    const Status failed = failedOn(m_db);
    if (m_db.isOpen())
        m_db.rollback();
    return failed;
}

} // namespace morlix::server
