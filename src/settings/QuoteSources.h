#pragma once

#include "common/Result.h"
#include "settings/MorlixServers.h"
#include "settings/QuoteServerChoice.h"

#include <QString>

#include <memory>

namespace morlix {

class IniFile;

// The quote servers of config.ini [HQ], the one the polls use now and how often they poll. The list
// and the interval are read once, on the user-interface thread, before the first poll; the choice
// guards itself, as every poll moves it on from its own thread when a server fails.
class QuoteSources final
{
public:
    QuoteSources() = default;
    Q_DISABLE_COPY_MOVE(QuoteSources)

    // Reads [HQ]: the interval, whether the market trades around the clock and the server list from
    // `configIni` (already read as `config`). Without a usable list the one before stays and the
    // error is returned.
    Status load(const IniFile& config, const QString& configIni);
    // Whether a list has been loaded.
    [[nodiscard]] bool loaded() const { return m_list != nullptr; }
    // The [HQ] list; null until loaded.
    [[nodiscard]] const TMorlixServers* list() const { return m_list.get(); }
    [[nodiscard]] int intervalMs() const { return m_intervalMs; }

    [[nodiscard]] QuoteServerChoice& choice() { return m_choice; }
    [[nodiscard]] const QuoteServerChoice& choice() const { return m_choice; }

private:
    std::unique_ptr<TMorlixServers> m_list;
    QuoteServerChoice m_choice;
    int m_intervalMs = 6000;
};

} // namespace morlix
