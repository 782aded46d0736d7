#pragma once

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileStore.h"

#include <memory>

namespace tally {

// The operating-system services the program runs on. This is the one place
// where the implementations for this platform are chosen.
struct PlatformServices {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Environment> environment;
    std::unique_ptr<FileStore> files;
};

PlatformServices makePlatformServices();

} // namespace tally
