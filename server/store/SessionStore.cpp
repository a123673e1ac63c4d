/*
 * Keeps one row per account in the sessions table, so a new sign-in replaces the site, time and
 * address of the one before. active() returns that row only while it is young enough; to its
 * caller a failed read looks like no session.
 */
#include "store/SessionStore.h"

namespace morlix::server {

Status SessionStore::recordSignIn(qint64 accountId, int siteId, const QDateTime& when, const QString& address)
{
    return m_sql.exec(
        QStringLiteral(
            "INSERT INTO sessions (account_id, site_id, signed_in_ms, address) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(account_id) DO UPDATE SET site_id = excluded.site_id, "
            "signed_in_ms = excluded.signed_in_ms, address = excluded.address"),
        {accountId, siteId, when.toMSecsSinceEpoch(), address});
}

std::optional<Session> SessionStore::active(qint64 accountId, const QDateTime& now) const
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Twelve hours are 43,200,000 ms, and a sign-in exactly that old still counts because the
    // query compares with >=.
    const qint64 earliest = nowMs - qint64(sessionLifetimeHours) * 3600 * 1000;
    const Result<SqlRows*> found = m_sql.run(
        QStringLiteral("SELECT site_id, address FROM sessions WHERE account_id = ? AND signed_in_ms >= ?"),
        {accountId, earliest});
    if (!found)
        return std::nullopt;
    SqlRows& query = **found;
    std::optional<Session> session;
    if (query.next())
        session = Session{query.value(0).toInt(), query.value(1).toString()};
    query.finish();
    return session;
}

} // namespace morlix::server
