#include "platform/PlatformServices.h"

#include "platform/linux/DesktopBrowserOpener.h"
#include "platform/linux/LibZipSkinStore.h"
#include "platform/linux/LocalFileStore.h"
#include "platform/linux/ProcessEnvironment.h"
#include "platform/linux/QSettingsPlacementStore.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/QtReportPrinter.h"
#include "platform/linux/QtSoundPlayer.h"
#include "platform/linux/ShellProcessRunner.h"
#include "platform/linux/ShellProgramStarter.h"
#include "platform/linux/StatvfsDiskSpace.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TICMP.h"
#include "platform/linux/TimeLimitedDiskSpace.h"

namespace tally {

PlatformServices makePlatformServices() {
    PlatformServices services;
    services.clock = std::make_unique<SystemClock>();
    services.environment = makeEnvironment();
    services.files = std::make_unique<LocalFileStore>();
    services.programs = std::make_unique<ShellProgramStarter>();
    services.reportPrinter = std::make_unique<QtReportPrinter>();
    services.http = std::make_unique<QtHttpClient>();
    services.processes = std::make_unique<ShellProcessRunner>();
    services.browser = std::make_unique<DesktopBrowserOpener>();
    services.icmp = std::make_shared<TICMPFactory>();
    services.diskSpace = std::make_unique<TimeLimitedDiskSpace>(
        std::make_shared<StatvfsDiskSpace>(), std::chrono::milliseconds(2000));
    services.skins = std::make_unique<LibZipSkinStore>();
    services.placement = std::make_unique<QSettingsPlacementStore>();
    services.sound = std::make_unique<QtSoundPlayer>();
    return services;
}

std::unique_ptr<Environment> makeEnvironment() {
    return std::make_unique<ProcessEnvironment>();
}

} // namespace tally
