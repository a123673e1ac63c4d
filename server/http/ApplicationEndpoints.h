#pragma once

#include "common/Clock.h"
#include "http/SignInThrottle.h"
#include "protocol/TokenCipher.h"
#include "store/AccountStore.h"
#include "store/SessionStore.h"
#include "store/SiteStore.h"

#include <QByteArray>
#include <QHostAddress>
#include <QSqlDatabase>

#include <optional>

namespace morlix {
class FormFields;
}

namespace morlix::server {

class Market;
class ServerMetrics;

// Where a request arrived: one of the listed sites, or the prize contest's site.
struct SiteRef
{
    int id = 0;
    bool vip = false;
};

// The "dll/" endpoints of every site. Each reply is the complete GBK body with its "0:" or "1:"
// prefix; no input makes it fail in any other way.
class ApplicationEndpoints
{
public:
    ApplicationEndpoints(QSqlDatabase db, Market& market, const Clock& clock, TokenKeyTable keys,
                         SignInLimits signInLimits = {});

    // Failed password sign-ins are counted there from now on.
    void setMetrics(ServerMetrics& metrics) { m_metrics = &metrics; }

    static bool isEndpoint(const QByteArray& name);
    // `peer` is the address the request came from.
    QByteArray handle(const SiteRef& site, const QByteArray& endpoint, const QByteArray& body,
                      const QByteArray& cookie, const QHostAddress& peer);

private:
    QByteArray login(const SiteRef& site, const FormFields& fields, const QHostAddress& peer);
    QByteArray accountRequest(const SiteRef& site, const QByteArray& endpoint, const FormFields& fields,
                              const QByteArray& userId, const QHostAddress& peer);
    QByteArray userInfo(const Account& account);
    // Empty when the cookie is the token of the body's user id and time text; otherwise the refusal.
    QString checkToken(const FormFields& fields, const QByteArray& cookie) const;
    std::optional<Account> accountOfKey(const QByteArray& key) const;

    QSqlDatabase m_db;
    AccountStore m_accounts;
    SessionStore m_sessions;
    SiteStore m_sites;
    Market& m_market;
    const Clock& m_clock;
    TokenKeyTable m_keys;
    SignInThrottle m_throttle;
    ServerMetrics* m_metrics = nullptr;
};

// "%dX%d" of the contest's game id and the account's digital id.
QByteArray accountKey(const Account& account);

} // namespace morlix::server
