/*
 * Builds a MonitorSession over the headless board, the logged message boxes and this object as its
 * skin list. run reads the settings once and starts the check cycle. Each time the session reports
 * a read, the board is rebuilt from the session's device list, and the session's end goes on to
 * the Services callback. Start-up ends early with exit code 78 when metrics cannot be served or
 * the settings are refused.
 */
#include "app/HeadlessMonitor.h"

#include "core/EventPriority.h"
#include "platform/PlatformServices.h"

namespace tally {

// messages_ is declared after session_ and is built from its event log, so the session gets a
// reference to messages_ before messages_ is constructed.
HeadlessMonitor::HeadlessMonitor(Services services)
    : services_(std::move(services)),
      session_({.folders = services_.folders,
                .platform = services_.platform,
                .files = *services_.platform.files,
                .clock = *services_.platform.clock,
                .settingsFile = services_.settingsFile},
               {.board = board_,
                .messages = messages_,
                .sound = *services_.platform.sound,
                .skins = *this,
                .notifications = [](WindowlessNotifications& queue) -> NotificationSender& {
                    // The windowless queue itself is the sender the session uses.
                    return queue;
                },
                .holdsCycle = nullptr,
                .installWaitingSkins = nullptr,
                .reloadReset = [this] { skins_.clear(); }}),
      messages_(session_.eventLog()) {
    // Every read, reloads included, starts all tiles afresh as Unknown or Space.
    QObject::connect(&session_, &MonitorSession::settingsWereRead, &session_,
                     [this] { board_.build(session_.devices()); });
    QObject::connect(&session_, &MonitorSession::ended, &session_, [this](int exitCode) {
        if (services_.ended)
            services_.ended(exitCode);
    });
}

HeadlessMonitor::~HeadlessMonitor() = default;

void HeadlessMonitor::run() {
    if (!session_.engine().metricsProblem().empty()) {
        session_.endProgram(kMetricsRefusedExitCode);
        return;
    }
    SettingsFile& file = session_.settingsFile();
    session_.eventLog().addToLog("TALLYLAMP: Started without a window, settings " +
                                 file.filePath());
    const SettingsFile::Snapshot snapshot = file.readNow(session_.settings());
    // A service that cannot read the file it was given says why and fails,
    // so that its service manager shows it; only the usual file may be
    // missing (nothing has been set up yet).
    const bool mayBeMissing = !services_.settingsFile;
    // Example: with no --settings, a missing usual file goes ahead on defaults; a named file that
    // is missing is refused with 78.
    if (const auto refusal = snapshot.refusal();
        refusal && !(mayBeMissing && snapshot.file.status == FileReadResult::Status::NotFound)) {
        if (services_.refused)
            services_.refused(*refusal);
        session_.eventLog().addToLog("SETTINGS: Not read, " + *refusal, EventPriority::kFailure);
        session_.endProgram(kRefusedAtStartExitCode);
        return;
    }
    // On a VersionError no check cycle is started; any other result goes ahead.
    if (file.apply(snapshot) != SettingsFile::LoadResult::VersionError)
        session_.startCycle();
}

void HeadlessMonitor::finish() {
    // A second stop signal after the end has begun logs no second "Stopped".
    if (session_.ending())
        return;
    session_.eventLog().addToLog("TALLYLAMP: Stopped");
    session_.endProgram(0);
}

} // namespace tally
