#include "store/SqlTransaction.h"

#include "store/DatabaseFailure.h"

#include <QSqlError>

namespace morlix::server {

SqlTransaction::SqlTransaction(QSqlDatabase db)
    : m_db(std::move(db)), m_begun(Status::success()), m_open(m_db.transaction())
{
    if (!m_open)
        m_begun = databaseFailure(m_db.lastError().text());
}

SqlTransaction::~SqlTransaction()
{
    if (m_open)
        m_db.rollback();
}

Status SqlTransaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? databaseFailure(QStringLiteral("commit after the transaction ended")) : m_begun;
    m_open = false;
    if (m_db.commit())
        return Status::success();
    const Status failed = databaseFailure(m_db.lastError().text());
    m_db.rollback();
    return failed;
}

} // namespace morlix::server
