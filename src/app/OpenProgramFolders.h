#pragma once

#include "common/ProgramFolders.h"

namespace morlix {

// The client's folders for this start: portable beside the executable, or per user, prepared and
// seeded from the installed default config.ini. A folder that cannot be prepared is reported on
// stderr; the login window then names the file it misses.
ProgramFolders openProgramFolders(const QString& executablePath);

} // namespace morlix
