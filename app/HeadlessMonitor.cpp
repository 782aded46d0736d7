#include "app/HeadlessMonitor.h"

#include "core/SettingsCheck.h"
#include "platform/PlatformServices.h"
#include "ui/QtUiWait.h"

#include <QCoreApplication>

namespace tally {

HeadlessMonitor::HeadlessMonitor(Services services)
    : services_(std::move(services)), log_(*services_.platform.clock), messages_(log_),
      notifications_(*services_.platform.http, log_, QtUiWait::make([this] { return ending_; })),
      settingsFile_(services_.folders.settingsFolder, settings_, devices_,
                    SettingsFileLinks{.files = *services_.platform.files,
                                      .messages = messages_,
                                      .checkTimer = *this,
                                      .programExit = *this,
                                      .skins = *this,
                                      .readListener = *this,
                                      .log = log_}),
      engine_({.folders = services_.folders,
               .platform = services_.platform,
               .settings = settings_,
               .devices = devices_,
               .log = log_,
               .alertState = alertState_,
               .board = board_,
               .checkTimer = *this,
               .messages = messages_,
               .sound = *services_.platform.sound,
               .notifications = notifications_,
               .host = *this}) {
    if (services_.settingsFile)
        settingsFile_.useFile(*services_.settingsFile);
    checkTimer_.setInterval(settings_.checkIntervalMs());
    QObject::connect(&checkTimer_, &QTimer::timeout, &checkTimer_, [this] { startCycle(); });
}

HeadlessMonitor::~HeadlessMonitor() {
    ending_ = true;
    checkTimer_.stop();
    engine_.shutDown();
}

void HeadlessMonitor::run() {
    if (!engine_.metricsProblem().empty()) {
        services_.ended(kMetricsRefusedExitCode);
        return;
    }
    log_.addToLog("TALLYLAMP: Started without a window, settings " + settingsFile_.filePath());
    starting_ = true;
    const SettingsFile::LoadResult read = settingsFile_.load();
    starting_ = false;
    if (read != SettingsFile::LoadResult::VersionError) // else it has ended the program
        startCycle();
}

void HeadlessMonitor::reload() {
    const std::string path = settingsFile_.filePath();
    if (const auto refusal = reloadRefusal(path)) {
        log_.addToLog("SETTINGS: Not read again, " + *refusal +
                      "; the devices in use are still checked");
        return;
    }
    // The list changes between cycles, never under one.
    waitWhileChecking();
    if (ending_)
        return;
    settings_ = Settings{};
    skins_.clear();
    settingsFile_.load();
    log_.addToLog("SETTINGS: Read again, " + std::to_string(devices_.size()) + " devices and gaps");
    startCycle();
}

// Why the file as it is now would not be taken; nothing when it would.
std::optional<std::string> HeadlessMonitor::reloadRefusal(const std::string& path) const {
    const FileReadResult file = services_.platform.files->readFile(path);
    if (file.status != FileReadResult::Status::Ok)
        return path + " cannot be read" +
               (file.errorText.empty() ? std::string() : " (" + file.errorText + ")");
    for (const SettingsProblem& problem : SettingsCheck::problems(file.content))
        if (problem.stopsReading)
            return SettingsCheck::report(path, problem);
    return std::nullopt;
}

void HeadlessMonitor::finish() {
    if (ending_)
        return;
    log_.addToLog("TALLYLAMP: Stopped");
    endProgram(0);
}

void HeadlessMonitor::startCycle() {
    if (!ending_)
        engine_.startCycle();
}

void HeadlessMonitor::start() {
    if (!ending_)
        checkTimer_.start();
}

void HeadlessMonitor::endProgram(int exitCode) {
    if (ending_)
        return;
    ending_ = true;
    checkTimer_.stop();
    engine_.shutDown();
    // A service that refuses its settings file at start fails, so that its
    // service manager says so.
    if (services_.ended)
        services_.ended(starting_ && exitCode == 0 ? kRefusedAtStartExitCode : exitCode);
}

void HeadlessMonitor::settingsRead() {
    board_.build(devices_);
}

void HeadlessMonitor::waitWhileChecking() {
    QCoreApplication::processEvents();
    while (board_.isChecking() && !ending_)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace tally
