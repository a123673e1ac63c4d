/*
 * Lets a test check sounds without any output: played() lists the requested file names in call
 * order, repeats included.
 */
#pragma once

#include "common/SoundPlayer.h"

#include <QStringList>

namespace morlix::test {

// Records every sound played.
class FakeSoundPlayer final : public SoundPlayer
{
public:
    void play(const QString& wavFile) override { m_played.append(wavFile); }
    const QStringList& played() const { return m_played; }

private:
    QStringList m_played;
};

} // namespace morlix::test
