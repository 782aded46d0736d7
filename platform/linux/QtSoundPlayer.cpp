/*
 * Plays sound files through one QSoundEffect; each play stops the sound before it and then loads
 * the new file, so only one sounds at a time.
 */
#include "platform/linux/QtSoundPlayer.h"

#include "platform/linux/QtText.h"

#include <QSoundEffect>
#include <QString>
#include <QUrl>

namespace tally {

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::playOnce(const std::string& file) {
    play(file, 1);
}

void QtSoundPlayer::playLooped(const std::string& file) {
    play(file, QSoundEffect::Infinite);
}

void QtSoundPlayer::stop() {
    if (effect_)
        effect_->stop();
}

void QtSoundPlayer::play(const std::string& file, int loops) {
    // Made on first use, so the player can exist before the application object.
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    // Stopping before the empty check lets an empty file name silence the current sound.
    effect_->stop();
    if (file.empty())
        return;
    effect_->setSource(QUrl::fromLocalFile(toQString(file)));
    effect_->setLoopCount(loops);
    effect_->play();
}

} // namespace tally
