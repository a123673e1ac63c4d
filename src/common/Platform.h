#pragma once

#include "common/Clock.h"
#include "common/ExternalWindows.h"
#include "common/FileDialogs.h"
#include "common/MessageBoxes.h"
#include "common/ProgramStarter.h"
#include "common/SoundPlayer.h"
#include "common/UrlOpener.h"

namespace morlix {

// The services of the desktop that windows use, wired once by main() and replaced by fakes in tests.
struct Platform
{
    const Clock& clock;
    MessageBoxes& messages;
    FileDialogs& fileDialogs;
    UrlOpener& urls;
    ProgramStarter& programs;
    SoundPlayer& sounds;
    ExternalWindows& windows;
};

} // namespace morlix
