#include "store/SessionStore.h"

namespace morlix::server {

Status SessionStore::recordSignIn(qint64 accountId, int siteId, const QDateTime& when)
{
    return m_sql.exec(
        QStringLiteral("INSERT INTO sessions (account_id, site_id, signed_in_ms) VALUES (?, ?, ?) "
                       "ON CONFLICT(account_id) DO UPDATE SET site_id = excluded.site_id, "
                       "signed_in_ms = excluded.signed_in_ms"),
        {accountId, siteId, when.toMSecsSinceEpoch()});
}

std::optional<int> SessionStore::activeSite(qint64 accountId, const QDateTime& now) const
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 earliest = nowMs - qint64(sessionLifetimeHours) * 3600 * 1000;
    const Result<QSqlQuery*> found =
        m_sql.run(QStringLiteral("SELECT site_id FROM sessions WHERE account_id = ? AND signed_in_ms >= ?"),
                  {accountId, earliest});
    if (!found)
        return std::nullopt;
    QSqlQuery& query = **found;
    std::optional<int> site;
    if (query.next())
        site = query.value(0).toInt();
    query.finish();
    return site;
}

} // namespace morlix::server
