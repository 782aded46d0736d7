/*
 * Builds the Linux set of platform services. The no-argument makePlatformServices() looks up the
 * module folders beside the program and hands them to the other overload. That overload fills each
 * field with its Linux implementation and gives the module folders to the report printer, the skin
 * store and the sound player. One ProcessEnvironment is shared by the HTTP client and the service
 * poller. Disk measurements go through a time limit and then a pool of workers.
 */
#include "platform/PlatformServices.h"

#include "platform/linux/DesktopBrowserOpener.h"
#include "platform/linux/InotifyFolderChanges.h"
#include "platform/linux/LazyReportPrinter.h"
#include "platform/linux/LazySkinStore.h"
#include "platform/linux/LazySoundPlayer.h"
#include "platform/linux/LinuxMachineAddresses.h"
#include "platform/linux/LocalFileStore.h"
#include "platform/linux/ModuleLoader.h"
#include "platform/linux/PooledDiskSurvey.h"
#include "platform/linux/ProcessEnvironment.h"
#include "platform/linux/QSettingsPlacementStore.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/QtPercentEncoder.h"
#include "platform/linux/QtServicePoller.h"
#include "platform/linux/ShellProcessRunner.h"
#include "platform/linux/ShellProgramStarter.h"
#include "platform/linux/SocketEchoPoller.h"
#include "platform/linux/StatvfsDiskSpace.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TimeLimitedDiskSpace.h"

namespace tally {

namespace {

// Shares measured at the same time, and how long one may take to answer
// before it is taken as not there.
constexpr int kDiskWorkers = 4;
// Passed to TimeLimitedDiskSpace: a share that has not answered within 2000 ms is reported as
// missing rather than full. With kDiskWorkers at 4, at most four shares are measured at the same
// time.
constexpr std::chrono::milliseconds kDiskAnswerLimit{2000};

} // namespace

PlatformServices makePlatformServices() {
    return makePlatformServices(ModuleLoader::programModuleFolders());
}

PlatformServices makePlatformServices(const std::vector<std::string>& moduleFolders) {
    PlatformServices services;
    services.clock = std::make_unique<SystemClock>();
    services.percent = std::make_unique<QtPercentEncoder>();
    // The environment must be filled here, before the machine addresses at the end, which are
    // built from it.
    services.environment = makeEnvironment();
    services.files = makeFileStore();
    services.programs = std::make_unique<ShellProgramStarter>();
    services.reportPrinter = std::make_unique<LazyReportPrinter>(moduleFolders);
    // The proxy variables; the service poller reads them on its own thread.
    const auto proxyEnvironment = std::make_shared<const ProcessEnvironment>();
    services.http = std::make_unique<QtHttpClient>(proxyEnvironment);
    services.processes = std::make_unique<ShellProcessRunner>();
    services.browser = std::make_unique<DesktopBrowserOpener>();
    services.echoPoller = std::make_shared<SocketEchoPoller>();
    services.servicePoller = std::make_shared<QtServicePoller>(proxyEnvironment);
    // StatvfsDiskSpace does the measuring, TimeLimitedDiskSpace caps each answer, and
    // PooledDiskSurvey runs them on its workers.
    services.diskSurvey = std::make_unique<PooledDiskSurvey>(
        std::make_shared<TimeLimitedDiskSpace>(std::make_shared<StatvfsDiskSpace>(),
                                               kDiskAnswerLimit),
        kDiskWorkers);
    services.skins = std::make_unique<LazySkinStore>(moduleFolders);
    services.placement = std::make_unique<QSettingsPlacementStore>();
    services.sound = std::make_unique<LazySoundPlayer>(moduleFolders);
    // This takes a reference to the object the unique_ptr owns. Moving services out on return
    // moves only the pointer, so the reference stays valid while services.environment is kept.
    services.machine = std::make_unique<LinuxMachineAddresses>(*services.environment);
    return services;
}

std::unique_ptr<FileStore> makeFileStore() {
    return std::make_unique<LocalFileStore>();
}

std::unique_ptr<FolderChanges> makeFolderChanges(const std::string& folder, const Clock& clock) {
    return std::make_unique<InotifyFolderChanges>(folder, clock);
}

std::unique_ptr<Environment> makeEnvironment() {
    return std::make_unique<ProcessEnvironment>();
}

} // namespace tally
