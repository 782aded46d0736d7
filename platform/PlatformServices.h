#pragma once

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileStore.h"
#include "platform/PlacementStore.h"
#include "platform/SkinStore.h"
#include "platform/SoundPlayer.h"

#include <memory>

namespace tally {

// The operating-system services the program runs on. This is the one place
// where the implementations for this platform are chosen.
struct PlatformServices {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Environment> environment;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<SkinStore> skins;
    std::unique_ptr<PlacementStore> placement;
    std::unique_ptr<SoundPlayer> sound;
};

PlatformServices makePlatformServices();

} // namespace tally
