/*
 * Sets up the shared state, whose default sound file depends on the program folder.
 */
#include "startup/GlobalShare.h"

namespace morlix {

GlobalShare::GlobalShare(const QString& programFolder)
{
    m_options.soundFile = defaultSoundFile(programFolder);
}

} // namespace morlix
