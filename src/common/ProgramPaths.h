#pragma once

#include <QString>

namespace morlix {

// Files found beside the program. Each function takes the path of the executable so that tests can
// name one; the ...ForThisProgram forms use the running process. Symbolic links are resolved, so a
// link to the program in ~/bin still finds config.ini beside the real program. Paths use "/".
QString programFolder(const QString& executablePath);
// The program folder followed by "/config.ini".
QString configIniPath(const QString& executablePath);
// The user settings file: the program's real path with its extension replaced by ".ini", or with
// ".ini" appended when it has none ("morlix-client" gives "morlix-client.ini").
QString userSettingsPath(const QString& executablePath);

// The executable of the running process (from /proc/self/exe, so no QCoreApplication is needed).
QString thisProgramPath();
QString programFolderForThisProgram();
QString configIniPathForThisProgram();
QString userSettingsPathForThisProgram();

} // namespace morlix
