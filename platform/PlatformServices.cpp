#include "platform/PlatformServices.h"

#include "platform/linux/LocalFileStore.h"
#include "platform/linux/ProcessEnvironment.h"
#include "platform/linux/SystemClock.h"

namespace tally {

PlatformServices makePlatformServices() {
    PlatformServices services;
    services.clock = std::make_unique<SystemClock>();
    services.environment = std::make_unique<ProcessEnvironment>();
    services.files = std::make_unique<LocalFileStore>();
    return services;
}

} // namespace tally
