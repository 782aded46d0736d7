#pragma once

#include "platform/SoundPlayer.h"

#include <memory>

class QSoundEffect;

namespace tally {

// Sound files played with Qt Multimedia; one sound at a time, as the alerts
// need it. Files it cannot decode stay silent.
class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void playOnce(const std::string& file) override;
    void playLooped(const std::string& file) override;
    void stop() override;

private:
    void play(const std::string& file, int loops);

    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace tally
