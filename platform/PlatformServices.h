#pragma once

#include "platform/BrowserOpener.h"
#include "platform/Clock.h"
#include "platform/DiskSurvey.h"
#include "platform/EchoPoller.h"
#include "platform/Environment.h"
#include "platform/FileStore.h"
#include "platform/FolderChanges.h"
#include "platform/HttpClient.h"
#include "platform/MachineAddresses.h"
#include "platform/PercentEncoder.h"
#include "platform/PlacementStore.h"
#include "platform/ProcessRunner.h"
#include "platform/ProgramStarter.h"
#include "platform/ReportPrinter.h"
#include "platform/ServicePoller.h"
#include "platform/SkinStore.h"
#include "platform/SoundPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace tally {

// The operating-system services the program runs on, as the logic's
// interfaces; makePlatformServices() is the one place where the Linux
// implementations are chosen. Sound, skin archives and printing are stand-ins
// that load their module on first use. The history store is not here: it is
// tally_platform_history, set up by the history recorder.
struct PlatformServices {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Environment> environment;
    std::unique_ptr<PercentEncoder> percent;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<ProgramStarter> programs;
    std::unique_ptr<ReportPrinter> reportPrinter;
    std::unique_ptr<HttpClient> http; // needs the Qt event loop
    std::unique_ptr<ProcessRunner> processes;
    std::unique_ptr<BrowserOpener> browser;
    // Every check's pings, from the event loop of the thread that makes it
    // (the user-interface thread); no thread of its own.
    std::shared_ptr<EchoPoller> echoPoller;
    // Every service check, on one thread while there are any.
    std::shared_ptr<ServicePoller> servicePoller;
    std::unique_ptr<DiskSurvey> diskSurvey; // off the UI thread, each share time-limited
    std::unique_ptr<SkinStore> skins;
    std::unique_ptr<PlacementStore> placement;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<MachineAddresses> machine; // names looked up off the calling thread
};

PlatformServices makePlatformServices();
// The same with the program's modules looked for in moduleFolders instead of
// beside the running executable (for tests, which run elsewhere).
PlatformServices makePlatformServices(const std::vector<std::string>& moduleFolders);
// The environment alone, for work done before the toolkit starts.
std::unique_ptr<Environment> makeEnvironment();
// The program's own files alone, for "--check" before the toolkit starts.
std::unique_ptr<FileStore> makeFileStore();
// What changes in one folder (the skins folder, where archives are dropped).
std::unique_ptr<FolderChanges> makeFolderChanges(const std::string& folder, const Clock& clock);

} // namespace tally
