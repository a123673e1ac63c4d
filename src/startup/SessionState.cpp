/*
 * Stores the parts of the session as they become known during start-up and sign-in.
 */
#include "startup/SessionState.h"

namespace morlix {

// The previous list is destroyed here, so a pointer obtained from servers() must not be kept
// across this call.
void SessionState::setServers(std::unique_ptr<TMorlixServers> servers)
{
    m_servers = std::move(servers);
}

void SessionState::chooseServer(const QString& serverUrl)
{
    m_serverUrl = serverUrl;
    // Plain joining, so serverUrl must end with a slash.
    m_serviceUrl = serverUrl + QStringLiteral("dll/");
}

void SessionState::setUserId(const QString& userId)
{
    m_userId = userId;
}

void SessionState::setProfile(TUserInfo profile)
{
    m_profile = std::move(profile);
}

void SessionState::setTokenKeys(TokenKeyTable keys)
{
    m_tokenKeys = std::move(keys);
}

} // namespace morlix
