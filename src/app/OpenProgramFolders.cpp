#include "app/OpenProgramFolders.h"

namespace morlix {

ProgramFolders openProgramFolders(const QString& executablePath)
{
    const ProgramFolders folders = chooseProgramFolders(executablePath);
    if (const Status prepared = preparePerUserFolders(folders, QStringLiteral(MORLIX_SYSTEM_CONFIG_INI));
        !prepared)
        qWarning("%s", qUtf8Printable(prepared.error()));
    return folders;
}

} // namespace morlix
