/*
 * Passes the site addresses and token keys of the configuration to the shared state, and installs
 * the TLS trust for the run. The overload taking a path just loads the file and forwards the
 * result, so a failed load is handled in one place.
 */
#include "startup/ModuleInit.h"

#include "common/IniFile.h"
#include "service/TlsTrust.h"
#include "settings/ContestSite.h"
#include "startup/SessionState.h"

namespace morlix {

void initialiseModules(ContestSite& site, SessionState& session, const QString& configIniPath)
{
    initialiseModules(site, session, IniFile::load(configIniPath));
}

void initialiseModules(ContestSite& site, SessionState& session, const Result<IniFile>& config)
{
    if (!config) {
        site.setUrls({});
        session.setTokenKeys(TokenKeyTable::missing(QStringLiteral("令牌密钥表有误：") + config.error()));
        return;
    }
    site.setUrls(config->sectionValues(QStringLiteral("URL")));
    session.setTokenKeys(TokenKeyTable::fromConfig(*config));
}

Status initialiseTlsTrust(const IniFile& config, const QString& configIniPath)
{
    TlsTrust trust = readTlsTrust(config, configIniPath);
    Status usable = checkTlsTrust(trust);
    // Installed even when the check failed. The check has to come first because the move gives
    // `trust` away.
    installTlsTrust(std::move(trust));
    return usable;
}

} // namespace morlix
