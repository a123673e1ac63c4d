#pragma once

#include "common/Result.h"

#include <QString>

namespace morlix {

// Where the client keeps its files. Portable: everything in the program's own folder, as a program
// unpacked into a folder of its own expects. Per user: the desktop's folders, so that an installed
// program in /usr/bin writes nothing beside itself.
struct ProgramFolders
{
    bool portable = false;
    QString configIni;    // config.ini: read at start, refreshed from the contest server
    QString userSettings; // the user's own settings (morlix-client.ini)
    QString pictures;     // the pictures and sounds shipped with the program
    QString data;         // the stock code list and the optional helper programs
    QString temp;         // downloads: advert pictures and the updater's files
};

// Everything beside the executable (symbolic links resolved), exactly as ProgramPaths names it.
ProgramFolders portableProgramFolders(const QString& executablePath);
// The desktop's generic config, data and cache locations, each with a "morlix-client" folder; the
// shipped pictures are looked up in the data locations (~/.local/share, /usr/local/share, /usr/share).
ProgramFolders perUserProgramFolders();
// Portable when a config.ini lies beside the executable, per user otherwise.
ProgramFolders chooseProgramFolders(const QString& executablePath);

// Creates the per-user folders readable by the owner only, and gives a user without a config.ini a
// copy of systemConfigIni (readable by the owner only: it holds the token keys). A config.ini the
// user already has is kept. Does nothing in portable mode.
[[nodiscard]] Status preparePerUserFolders(const ProgramFolders& folders, const QString& systemConfigIni);

} // namespace morlix
