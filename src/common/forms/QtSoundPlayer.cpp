/*
 * Gives each non-empty file name its own sound effect, parented to one plain QObject, and lets
 * signals take it from loading through playing to deletion. Destroying the player destroys that
 * parent and with it the effects still in flight, and activeCount counts the parent's children.
 */
#include "common/forms/QtSoundPlayer.h"

#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace morlix {

namespace {
// 300,000 ms, counted from the call to play; an effect that still exists then is deleted.
constexpr int kLongestSoundMs = 5 * 60 * 1000;
} // namespace

QtSoundPlayer::QtSoundPlayer() : m_effects(std::make_unique<QObject>()) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& wavFile)
{
    if (wavFile.isEmpty()) {
        return;
    }
    auto* effect = new QSoundEffect(m_effects.get());
    // The effect is also the context object of both connections and of the timer, so none of them
    // can run after it is deleted.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Ready && !effect->isPlaying()) {
            effect->play();
        } else if (effect->status() == QSoundEffect::Error) {
            effect->deleteLater();
        }
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) {
            // Deletion is deferred because the effect is still emitting this signal.
            effect->deleteLater();
        }
    });
    // Without a sound device an effect may never report its end; it is released in any case.
    QTimer::singleShot(kLongestSoundMs, effect, &QObject::deleteLater);
    effect->setSource(QUrl::fromLocalFile(wavFile));
    if (effect->status() == QSoundEffect::Ready) {
        effect->play();
    } else if (effect->status() == QSoundEffect::Error || effect->status() == QSoundEffect::Null) {
        effect->deleteLater();
    }
}

int QtSoundPlayer::activeCount() const
{
    return static_cast<int>(m_effects->findChildren<QSoundEffect*>(Qt::FindDirectChildrenOnly).size());
}

} // namespace morlix
