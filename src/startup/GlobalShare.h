#pragma once

#include "marketdata/StockSearchUnit.h"
#include "settings/ContestSite.h"
#include "settings/QuoteSources.h"
#include "settings/UserSettings.h"
#include "startup/SessionState.h"

#include <QString>

namespace morlix {

// The process-wide shared state: one instance, owned by the program's entry and created before any
// window. It only owns the parts; each window is handed the parts it reads or writes, never the
// whole. Everything is used on the user-interface thread, except the quote server choice, which
// guards itself for the quote polls.
class GlobalShare final
{
public:
    // programFolder is the folder of the program file; the default sound file lies below it.
    explicit GlobalShare(const QString& programFolder);
    Q_DISABLE_COPY_MOVE(GlobalShare)

    [[nodiscard]] SessionState& session() { return m_session; }
    [[nodiscard]] const SessionState& session() const { return m_session; }
    [[nodiscard]] QuoteSources& quoteSources() { return m_quoteSources; }
    [[nodiscard]] ContestSite& site() { return m_site; }
    [[nodiscard]] const ContestSite& site() const { return m_site; }
    // What the option dialog edits: external programs, order confirmation, hot keys and the sound.
    [[nodiscard]] ProgramOptions& options() { return m_options; }
    [[nodiscard]] TrackTiming& timing() { return m_timing; }
    // Every security's code and name, for the code boxes. Filled from the cache file when the login
    // window opens and replaced once by the code list job; searched on the user-interface thread.
    [[nodiscard]] TStockSearch& stockDirectory() { return m_stockDirectory; }

private:
    SessionState m_session;
    QuoteSources m_quoteSources;
    ContestSite m_site;
    ProgramOptions m_options;
    TrackTiming m_timing;
    TStockSearch m_stockDirectory{20};
};

} // namespace morlix
