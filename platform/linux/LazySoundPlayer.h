#pragma once

#include "platform/SoundPlayer.h"
#include "platform/linux/LazyModuleObject.h"

namespace tally {

// The sound player of the module tallylamp-sound.so, loaded when the first
// sound plays. Without the module every sound is silence, logged once.
// Used on the user-interface thread only.
class LazySoundPlayer : public SoundPlayer {
public:
    explicit LazySoundPlayer(
        std::vector<std::string> moduleFolders = ModuleLoader::programModuleFolders());

    void playOnce(const std::string& file) override;
    void playLooped(const std::string& file) override;
    // Loads nothing while nothing has played.
    void stop() override;

private:
    LazyModuleObject<SoundPlayer> player_;
    bool played_ = false;
};

} // namespace tally
