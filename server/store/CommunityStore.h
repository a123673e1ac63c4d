#pragma once

#include "common/Result.h"
#include "store/PreparedQueries.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace morlix::server {

// The community site's sign-ins, who follows which expert, and which experts the server trades for.
class CommunityStore
{
public:
    explicit CommunityStore(QSqlDatabase db) : m_sql(std::move(db)) {}

    static constexpr int webSessionHours = 12;

    // A new random cookie value for the account.
    [[nodiscard]] Result<QByteArray> openWebSession(qint64 accountId, const QDateTime& now);
    // The account signed in with the cookie value, while the sign-in is younger than webSessionHours.
    std::optional<qint64> webSessionAccount(const QByteArray& token, const QDateTime& now) const;

    [[nodiscard]] Status follow(qint64 subscriberId, qint64 expertId);
    [[nodiscard]] Status unfollow(qint64 subscriberId, qint64 expertId);
    // Experts the subscriber follows that are still experts, in the order of their account ids.
    QList<qint64> followedExperts(qint64 subscriberId) const;
    QList<qint64> followersOf(qint64 expertId) const;

    [[nodiscard]] Status setScripted(qint64 accountId, bool scripted);
    QList<qint64> scriptedExperts() const;

private:
    QList<qint64> ids(const QString& sql, std::initializer_list<QVariant> values) const;

    mutable PreparedQueries m_sql;
};

} // namespace morlix::server
