/*
 * Keeps browser sign-ins, follow links and the list of scripted experts in three tables. A sign-in
 * starts in openWebSession(), which also clears out old ones, and webSessionAccount() later maps
 * its token back to the account, checking the age again. The id lists share the ids() helper,
 * which returns an empty list when the query fails.
 */
#include "store/CommunityStore.h"

#include <QRandomGenerator>

namespace morlix::server {

namespace {

// Written as hex, this makes a token of 48 characters.
constexpr int tokenBytes = 24;

} // namespace

Result<QByteArray> CommunityStore::openWebSession(qint64 accountId, const QDateTime& now)
{
    QByteArray bytes(tokenBytes, Qt::Uninitialized);
    // Each byte is drawn from the operating system's generator, so tokens do not follow from a
    // seed.
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray token = bytes.toHex();
    // Rows older than 12 hours (43200 s) are removed here, at the next sign-in of any account; if
    // that fails, no session is opened.
    const qint64 expired = now.addSecs(-qint64(webSessionHours) * 3600).toMSecsSinceEpoch();
    if (Status s = m_sql.exec(QStringLiteral("DELETE FROM web_sessions WHERE created_ms < ?"), {expired}); !s)
        return Result<QByteArray>::failure(s.error());
    if (Status s = m_sql.exec(
            QStringLiteral("INSERT INTO web_sessions (token, account_id, created_ms) VALUES (?, ?, ?)"),
            {QString::fromLatin1(token), accountId, now.toMSecsSinceEpoch()});
        !s)
        return Result<QByteArray>::failure(s.error());
    return token;
}

std::optional<qint64> CommunityStore::webSessionAccount(const QByteArray& token, const QDateTime& now) const
{
    // A value of the wrong length cannot match, so it is turned away without a query.
    if (token.size() != qsizetype{2} * tokenBytes)
        return std::nullopt;
    const Result<SqlRows*> found =
        m_sql.run(QStringLiteral("SELECT account_id, created_ms FROM web_sessions WHERE token = ?"),
                  {QString::fromLatin1(token)});
    if (!found)
        return std::nullopt;
    SqlRows& query = **found;
    if (!query.next()) {
        query.finish();
        return std::nullopt;
    }
    const qint64 accountId = query.value(0).toLongLong();
    const qint64 age = now.toMSecsSinceEpoch() - query.value(1).toLongLong();
    query.finish();
    // A negative age means the clock was set back since the sign-in, and is refused. An age of
    // exactly 12 hours still passes, in line with the strict `<` of the DELETE above.
    if (age < 0 || age > qint64(webSessionHours) * 3600 * 1000)
        return std::nullopt;
    return accountId;
}

// Following twice succeeds and leaves one row, as the pair is the primary key.
Status CommunityStore::follow(qint64 subscriberId, qint64 expertId)
{
    return m_sql.exec(
        QStringLiteral("INSERT INTO follows (subscriber_id, expert_id) VALUES (?, ?) ON CONFLICT DO NOTHING"),
        {subscriberId, expertId});
}

Status CommunityStore::unfollow(qint64 subscriberId, qint64 expertId)
{
    return m_sql.exec(QStringLiteral("DELETE FROM follows WHERE subscriber_id = ? AND expert_id = ?"),
                      {subscriberId, expertId});
}

// The follow row outlives the expert flag, so the expert reappears here if the flag is set again.
QList<qint64> CommunityStore::followedExperts(qint64 subscriberId) const
{
    return ids(QStringLiteral("SELECT f.expert_id FROM follows f JOIN accounts a ON a.id = f.expert_id"
                              " WHERE f.subscriber_id = ? AND a.expert = 1 ORDER BY f.expert_id"),
               {subscriberId});
}

QList<qint64> CommunityStore::followersOf(qint64 expertId) const
{
    return ids(QStringLiteral("SELECT subscriber_id FROM follows WHERE expert_id = ?"), {expertId});
}

// Repeating either setting succeeds without changing anything.
Status CommunityStore::setScripted(qint64 accountId, bool scripted)
{
    if (scripted)
        return m_sql.exec(
            QStringLiteral("INSERT INTO scripted_experts (account_id) VALUES (?) ON CONFLICT DO NOTHING"),
            {accountId});
    return m_sql.exec(QStringLiteral("DELETE FROM scripted_experts WHERE account_id = ?"), {accountId});
}

QList<qint64> CommunityStore::scriptedExperts() const
{
    return ids(
        QStringLiteral("SELECT s.account_id FROM scripted_experts s JOIN accounts a ON a.id = s.account_id"
                       " WHERE a.expert = 1 ORDER BY s.account_id"),
        {});
}

// Only the first column is read, so each query must select the id there.
QList<qint64> CommunityStore::ids(const QString& sql, std::initializer_list<QVariant> values) const
{
    QList<qint64> found;
    const Result<SqlRows*> run = m_sql.run(sql, values);
    if (!run)
        return found;
    SqlRows& query = **run;
    while (query.next())
        found.append(query.value(0).toLongLong());
    query.finish();
    return found;
}

} // namespace morlix::server
