#pragma once

#include "common/Result.h"
#include "store/PreparedQueries.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace morlix::server {

// One account's latest password sign-in: the site it chose and the address it came from.
struct Session
{
    int siteId = 0;
    QString address;
};

// When each account last signed in, on which site and from which address. Requests other than login
// are accepted only for an account that signed in within `sessionLifetimeHours`, and only from that
// address.
class SessionStore
{
public:
    explicit SessionStore(QSqlDatabase db) : m_sql(std::move(db)) {}

    static constexpr int sessionLifetimeHours = 12;

    // `address` is the sign-in's peer address as QHostAddress::toString() writes it.
    [[nodiscard]] Status recordSignIn(qint64 accountId, int siteId, const QDateTime& when,
                                      const QString& address);
    // The session still within its lifetime at `now`.
    std::optional<Session> active(qint64 accountId, const QDateTime& now) const;

private:
    mutable PreparedQueries m_sql;
};

} // namespace morlix::server
