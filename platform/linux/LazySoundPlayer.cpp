/*
 * Forwards playback to the player of tallylamp-sound.so, loading it when the first sound plays.
 */
#include "platform/linux/LazySoundPlayer.h"

namespace tally {

LazySoundPlayer::LazySoundPlayer(std::vector<std::string> moduleFolders)
    : player_("tallylamp-sound.so", "tallylamp_make_sound_player", std::move(moduleFolders)) {}

void LazySoundPlayer::playOnce(const std::string& file) {
    // Set before loading, so stop() knows a load was tried even when it failed.
    played_ = true;
    if (SoundPlayer* player = player_.get())
        player->playOnce(file);
}

void LazySoundPlayer::playLooped(const std::string& file) {
    played_ = true;
    if (SoundPlayer* player = player_.get())
        player->playLooped(file);
}

void LazySoundPlayer::stop() {
    // Before any sound has played, stopping returns here and never loads the module.
    if (!played_)
        return;
    if (SoundPlayer* player = player_.get())
        player->stop();
}

} // namespace tally
