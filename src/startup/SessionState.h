#pragma once

#include "protocol/TokenCipher.h"
#include "settings/MorlixServers.h"
#include "startup/UserInfoUnit.h"

#include <QString>

#include <memory>

namespace morlix {

// The signed-in session: the application servers of config.ini and the one chosen, the service
// address below it, the account key, the user's profile and the token keys that sign requests. The
// login window fills it and the trading panel refreshes the profile; everything else reads it.
// User-interface thread only.
class SessionState final
{
public:
    SessionState() = default;
    Q_DISABLE_COPY_MOVE(SessionState)

    // The [server] list; null until the login window has read config.ini.
    [[nodiscard]] const TMorlixServers* servers() const { return m_servers.get(); }
    void setServers(std::unique_ptr<TMorlixServers> servers);

    // The chosen server's site root ("http://host/site/") and its service folder below it.
    [[nodiscard]] const QString& serverUrl() const { return m_serverUrl; }
    [[nodiscard]] const QString& serviceUrl() const { return m_serviceUrl; }
    void chooseServer(const QString& serverUrl);

    // The name typed at login until the login reply gives the account key.
    [[nodiscard]] const QString& userId() const { return m_userId; }
    void setUserId(const QString& userId);

    [[nodiscard]] const TUserInfo& profile() const { return m_profile; }
    void setProfile(TUserInfo profile);

    [[nodiscard]] const TokenKeyTable& tokenKeys() const { return m_tokenKeys; }
    void setTokenKeys(TokenKeyTable keys);

private:
    std::unique_ptr<TMorlixServers> m_servers;
    QString m_serverUrl;
    QString m_serviceUrl;
    QString m_userId;
    TUserInfo m_profile;
    TokenKeyTable m_tokenKeys;
};

} // namespace morlix
