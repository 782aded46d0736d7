// The module tallylamp-sound.so: Qt Multimedia, mapped only once a sound plays.
#include "platform/linux/QtSoundPlayer.h"

extern "C" __attribute__((visibility("default"))) tally::SoundPlayer*
tallylamp_make_sound_player() {
    return new tally::QtSoundPlayer();
}
