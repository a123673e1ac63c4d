#pragma once

#include "FakeClock.h"
#include "FakeExternalWindows.h"
#include "FakeFileDialogs.h"
#include "FakeInstanceGuard.h"
#include "FakeMessageBoxes.h"
#include "FakeProgramStarter.h"
#include "FakeSoundPlayer.h"
#include "FakeUrlOpener.h"
#include "common/Platform.h"

namespace morlix::test {

// One recording fake of each desktop service, and the Platform view that forms take.
struct FakePlatform
{
    FakeClock clock;
    FakeMessageBoxes messages;
    FakeFileDialogs fileDialogs;
    FakeUrlOpener urls;
    FakeProgramStarter programs;
    FakeSoundPlayer sounds;
    FakeExternalWindows windows;
    FakeInstanceGuard instanceGuard;

    Platform platform() { return Platform{clock, messages, fileDialogs, urls, programs, sounds, windows}; }
};

} // namespace morlix::test
