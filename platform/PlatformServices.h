#pragma once

#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "platform/Environment.h"
#include "platform/FileStore.h"
#include "platform/IcmpEcho.h"

#include <memory>

namespace tally {

// The operating-system services the program runs on. This is the one place
// where the implementations for this platform are chosen.
struct PlatformServices {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Environment> environment;
    std::unique_ptr<FileStore> files;
    std::shared_ptr<const IcmpEchoFactory> icmp; // shared with the ping threads
    std::unique_ptr<DiskSpace> diskSpace;        // each measurement time-limited
};

PlatformServices makePlatformServices();

} // namespace tally
