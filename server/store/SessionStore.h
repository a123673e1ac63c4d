#pragma once

#include "common/Result.h"
#include "store/PreparedQueries.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <optional>

namespace morlix::server {

// When each account last signed in, and on which site. Requests other than login are accepted only
// for an account that signed in within `sessionLifetimeHours`.
class SessionStore
{
public:
    explicit SessionStore(QSqlDatabase db) : m_sql(std::move(db)) {}

    static constexpr int sessionLifetimeHours = 12;

    [[nodiscard]] Status recordSignIn(qint64 accountId, int siteId, const QDateTime& when);
    // The site of a session still within its lifetime at `now`.
    std::optional<int> activeSite(qint64 accountId, const QDateTime& now) const;

private:
    mutable PreparedQueries m_sql;
};

} // namespace morlix::server
