/*
 * Reads the [HQ] polling settings and swaps in a new server list only once it has loaded.
 */
#include "settings/QuoteSources.h"

#include "common/ConfigRanges.h"
#include "common/IniFile.h"

namespace morlix {

Status QuoteSources::load(const IniFile& config, const QString& configIni)
{
    // Interval and market flag take effect even when the list then fails to load.
    m_intervalMs = quoteIntervalMs(config);
    m_choice.setMarketAlwaysOpen(config.readBool(QStringLiteral("HQ"), QStringLiteral("AlwaysOpen"), false));
    Result<std::unique_ptr<TMorlixServers>> servers = TMorlixServers::Create(configIni, QStringLiteral("HQ"));
    if (!servers)
        return Status::failure(servers.error());
    m_list = std::move(servers).value();
    return Status::success();
}

} // namespace morlix
