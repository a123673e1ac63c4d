#pragma once

#include <QString>

namespace morlix {

// Plays a wav file without waiting for it to end; silent when there is no sound device.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& wavFile) = 0;
};

} // namespace morlix
