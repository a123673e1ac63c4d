#include "startup/GlobalShare.h"

namespace morlix {

GlobalShare::GlobalShare(const QString& programFolder)
{
    Options.soundFile = defaultSoundFile(programFolder);
}

} // namespace morlix
