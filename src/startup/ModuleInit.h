#pragma once

#include "common/Result.h"

#include <QString>

namespace morlix {

class ContestSite;
class IniFile;
class SessionState;

// The first phase of start-up, before any window exists: the site addresses from config.ini [URL]
// (every name=value line) and the token key table from [Token]. A missing or unreadable file, or a
// missing section, leaves the addresses empty and is not reported here; the key table then carries its own
// error, which every use of the cipher reports.
void initialiseModules(ContestSite& site, SessionState& session, const QString& configIniPath);
// The same from config.ini as already read, for a caller that reads other keys of it too.
void initialiseModules(ContestSite& site, SessionState& session, const Result<IniFile>& config);

// Installs the authorities that https requests and the tracking link are verified against for this
// run: the system's and those of config.ini [App] CaFile. When that file cannot serve, the failure is
// the message for the user, naming it; https requests are refused until it is mended.
[[nodiscard]] Status initialiseTlsTrust(const IniFile& config, const QString& configIniPath);

} // namespace morlix
