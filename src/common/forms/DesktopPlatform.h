#pragma once

#include "common/Platform.h"
#include "common/ProgramStarter.h"
#include "common/forms/DesktopUrlOpener.h"
#include "common/forms/QtFileDialogs.h"
#include "common/forms/QtMessageBoxes.h"
#include "common/forms/QtSoundPlayer.h"
#include "common/forms/X11ExternalWindows.h"

namespace morlix {

// The desktop's own services, as the program wires them for its windows.
struct DesktopPlatform
{
    QtMessageBoxes messages;
    QtFileDialogs fileDialogs;
    DesktopUrlOpener urls;
    DetachedProgramStarter programs;
    QtSoundPlayer sounds;
    X11ExternalWindows windows;

    Platform platform()
    {
        return {SystemClock::instance(), messages, fileDialogs, urls, programs, sounds, windows};
    }
};

} // namespace morlix
