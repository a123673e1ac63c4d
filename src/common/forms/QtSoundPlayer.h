#pragma once

#include "common/SoundPlayer.h"

#include <QObject>

#include <memory>

namespace morlix {

// Plays wav files with QSoundEffect, without waiting. Each sound has its own effect, kept alive
// until it has played (or failed to load) and then released; a missing file or a machine without a
// sound device stays silent. Lives on the user-interface thread.
class QtSoundPlayer final : public SoundPlayer
{
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    void play(const QString& wavFile) override;
    // Sounds loading or playing now.
    int activeCount() const;

private:
    std::unique_ptr<QObject> m_effects; // parent of the effects in flight
};

} // namespace morlix
