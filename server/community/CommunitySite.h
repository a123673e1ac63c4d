#pragma once

#include "common/Clock.h"
#include "community/AddressQuota.h"
#include "community/WebExchange.h"
#include "store/AccountStore.h"
#include "store/CommunityQueries.h"
#include "store/CommunityStore.h"

#include <QSqlDatabase>

#include <functional>
#include <optional>

namespace morlix::server {

class Market;

// The contest's community web site: plain GBK HTML built from the database. The login bridge signs a
// browser in with a cookie; pages that show one account need it.
class CommunitySite
{
public:
    // `baseUrl` gives this server's public address ("http://host:port/").
    using BaseUrl = std::function<QString()>;

    CommunitySite(QSqlDatabase db, Market& market, const Clock& clock, QByteArray signSecret,
                  BaseUrl baseUrl);

    static constexpr const char* cookieName = "morlix_site";
    // Registration attempts one address may make in an hour; more get 429.
    static constexpr int registrationsPerAddressHour = 10;

    // A page under the community root, or nothing when the path names none.
    std::optional<WebReply> communityPage(const WebRequest& request);
    // A page under an application site's folder (the [URL] keys relative to the chosen server).
    std::optional<WebReply> sitePage(const WebRequest& request);

private:
    WebReply loginBridge(const WebRequest& request);
    WebReply trackPage(const WebRequest& request);
    WebReply registerPage(const WebRequest& request);
    WebReply accountPage(const WebRequest& request, const QString& page);
    WebReply rankPage(const WebRequest& request);
    WebReply expertsPage();
    WebReply hotPage();
    WebReply newsPage();
    WebReply advertList();
    std::optional<WebReply> advertPicture(const QString& name);

    // The account signed in through the bridge, from the request's cookie.
    std::optional<Account> viewer(const WebRequest& request) const;
    QByteArray cookieValue(const WebRequest& request) const;
    // True for an address under this server's public address, or a path of it.
    bool isOwnAddress(const QByteArray& target) const;
    QString tradeDay() const;

    QSqlDatabase m_db;
    Market& m_market;
    const Clock& m_clock;
    QByteArray m_signSecret;
    BaseUrl m_baseUrl;
    AccountStore m_accounts;
    AddressQuota m_registrations;
    CommunityStore m_community;
    CommunityQueries m_queries;
};

} // namespace morlix::server
