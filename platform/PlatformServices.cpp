#include "platform/PlatformServices.h"

#include "platform/linux/LibZipSkinStore.h"
#include "platform/linux/LocalFileStore.h"
#include "platform/linux/ProcessEnvironment.h"
#include "platform/linux/QSettingsPlacementStore.h"
#include "platform/linux/QtSoundPlayer.h"
#include "platform/linux/SystemClock.h"

namespace tally {

PlatformServices makePlatformServices() {
    PlatformServices services;
    services.clock = std::make_unique<SystemClock>();
    services.environment = std::make_unique<ProcessEnvironment>();
    services.files = std::make_unique<LocalFileStore>();
    services.skins = std::make_unique<LibZipSkinStore>();
    services.placement = std::make_unique<QSettingsPlacementStore>();
    services.sound = std::make_unique<QtSoundPlayer>();
    return services;
}

} // namespace tally
