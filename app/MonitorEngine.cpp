/*
 * Builds the monitoring parts behind the session and wires them to one another: the check cycle,
 * the disk check, the alert dispatcher, the notifier, reports, the reboot and quiet schedule, the
 * history recorder and the optional metrics server. The engine passes itself in as host, notifier
 * and quiet timer, so those parts call back through it. When a cycle ends, checksComplete hands
 * the results on to timing, alerts, quiet marks and history, in that order. Status mail and SMS
 * read notifierView_, a snapshot that is rebuilt just before each send.
 */
#include "app/MonitorEngine.h"

#include "alerts/QuietDevices.h"
#include "app/EngineHost.h"
#include "app/HistoryCommandLine.h"
#include "app/HistoryRecorder.h"
#include "app/MetricsServer.h"
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/EventPriority.h"
#include "core/MessageBoxes.h"
#include "core/Settings.h"
#include "core/TileBoard.h"
#include "metrics/MetricsAddress.h"
#include "metrics/MonitorMetrics.h"
#include "platform/PlatformServices.h"
#include "ui/QtUiWait.h"
#include "ui/QueuedCompletion.h"

#include <chrono>
#include <iostream>

namespace tally {

// The lambdas given to notifier_ and report_ reach dispatcher_, which is built after them in this
// list, so they must not be called while the engine is still being constructed. ownMachine_'s UI
// wait stops once the host reports that it is ending.
MonitorEngine::MonitorEngine(Links links)
    : links_(std::move(links)),
      gateway_(GatewayAddress::fromEnvironment(*links_.platform.environment)),
      ownMachine_(*links_.platform.machine,
                  QtUiWait::make([this] { return links_.host.ending(); })),
      diskCheck_(links_.devices, links_.board, links_.alertState, *links_.platform.diskSurvey),
      cycle_({.devices = links_.devices,
              .settings = links_.settings,
              .alerts = links_.alertState,
              .board = links_.board,
              .checkTimer = links_.checkTimer,
              .host = *this,
              .diskCheck = diskCheck_},
             links_.platform.echoPoller, std::make_shared<QueuedCompletion>(),
             {.poller = links_.platform.servicePoller}),
      notifier_({.settings = links_.settings,
                 .devices = links_.devices,
                 .alerts = notifierView_,
                 .lastFreeSpace = [this](std::size_t device) { return lastFreeSpace(device); },
                 .behindLines = [this] { return dispatcher_.behindLinesForReports(); }},
                links_.notifications, *links_.platform.percent, gateway_.requestUrl()),
      report_({.devices = links_.devices,
               .tiles = links_.board,
               .state = links_.alertState,
               .failedDevices = [this] { return dispatcher_.failedDevicesForReports(); },
               .clock = *links_.platform.clock,
               .log = links_.log,
               .printer = *links_.platform.reportPrinter,
               .waitWhileChecking = [this] { links_.host.waitWhileChecking(); },
               .processEvents = &QtUiWait::processPendingEvents,
               .behindLines = [this] { return dispatcher_.behindLinesForReports(); }}),
      schedule_({.devices = links_.devices,
                 .settings = links_.settings,
                 .clock = *links_.platform.clock,
                 .programs = *links_.platform.programs,
                 .log = links_.log,
                 .quietTimer = *this,
                 .printer = report_,
                 .notifier = *this,
                 .processEvents = &QtUiWait::processPendingEvents,
                 .ownMachine = ownMachine_}),
      dispatcher_(links_.alertState, links_.settings,
                  {.tiles = links_.board,
                   .checkTimer = links_.checkTimer,
                   .log = links_.log,
                   .sound = links_.sound,
                   .programs = *links_.platform.programs,
                   .printer = report_,
                   .notifier = *this,
                   .boxes = links_.messages,
                   .reboots = schedule_,
                   .clock = *links_.platform.clock}),
      cycleTiming_(*links_.platform.clock) {
    // Single shot: each timeout ends one quiet period. The timer is also the connection's context,
    // so the connection goes away with the timer.
    quietTimer_.setSingleShot(true);
    QObject::connect(&quietTimer_, &QTimer::timeout, &quietTimer_,
                     [this] { schedule_.endQuietPeriod(); });
    report_.setOutputFolder(links_.folders.settingsFolder);
    report_.setSiteName(site_.siteName());
    schedule_.setProgramFolder(links_.folders.helperFolder);
    // This is the wall-clock start time in seconds since the epoch, as a double. It goes into the
    // metrics text together with the program version.
    startTimeSeconds_ =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    serveMetrics();
    // An empty chosen file means none was named. HistoryCommandLine::path then picks the file from
    // the folders and the environment.
    const std::string named = HistoryRecorder::chosenFile();
    history_ = std::make_unique<HistoryRecorder>(
        HistoryCommandLine::path(named.empty() ? std::nullopt : std::optional(named),
                                 links_.folders, *links_.platform.environment),
        links_.log);
    // If the chosen history file cannot be stored for later starts, it still applies for this run,
    // and the log says so.
    history_->setRemember([this](const std::string& path) {
        if (!HistoryCommandLine::rememberChoice(path, *links_.platform.environment))
            links_.log.addToLog("HISTORY: " + path +
                                " is used until the program ends; it "
                                "could not be remembered for the next start");
    });
    // The tip's chart goes on from where the last run left it.
    history_->onRestored([this](const std::vector<CheckRecord>& checks) {
        // Past check records are loaded into the cycle's history.
        HistoryRecorder::restore(checks, cycle_.history());
    });
}

// The quiet timer and the cycle are stopped before history_ is reset, so no timeout and no
// finishing cycle can reach a recorder that is gone.
MonitorEngine::~MonitorEngine() {
    quietTimer_.stop();
    cycle_.shutDown();
    history_.reset();
}

// This stops only the check cycle. The quiet timer, the metrics server and the history recorder
// stay until destruction.
void MonitorEngine::shutDown() {
    cycle_.shutDown();
}

void MonitorEngine::installWaitingSkins() {
    links_.host.installWaitingSkins();
}

bool MonitorEngine::isBlockingDialogVisible() const {
    return links_.host.isBlockingWindowVisible();
}

void MonitorEngine::processPendingEventsOnce() {
    QtUiWait::processPendingEvents();
}

// Timing is recorded first, then alerts are handled, then tile marks are refreshed, then history
// is written. The interval is passed in whole seconds and truncated: 60000 ms gives 60, and 1500
// ms gives 1. The zero-delay single shot, tied to quietTimer_, starts the next batch on a later
// pass of the event loop rather than inside this call.
void MonitorEngine::checksComplete() {
    cycleTiming_.completed();
    dispatcher_.handleChecksComplete();
    showQuietMarks();
    history_->cycleFinished(links_.devices, links_.board, cycle_.history(),
                            links_.settings.checkIntervalMs() / 1000);
    // The devices behind one that has just answered again are checked at
    // once, once this cycle has ended.
    if (dispatcher_.quietDevices().recheckNow())
        QTimer::singleShot(0, &quietTimer_, [this] { cycle_.startBatch(); });
}

// A single local time is taken, so every tile is judged at the same moment. Gap lines get no mark,
// and a tile's index is the device's index in the list.
void MonitorEngine::showQuietMarks() {
    const LocalTime now = links_.platform.clock->localNow();
    for (std::size_t index = 0; index < links_.devices.monitoredCount(); ++index) {
        const DeviceLine& device = links_.devices.at(index);
        if (!device.isGap())
            links_.board.setTileMark(static_cast<int>(index),
                                     QuietDevices::markOf(device.name(), dispatcher_.quietDevices(),
                                                          links_.settings, now));
    }
}

// Being refused permission to ping is shown to the user as an error box, while pings that were not
// attempted are only logged.
void MonitorEngine::pingingNotAllowed(const std::string& message) {
    links_.messages.error(message);
}

void MonitorEngine::pingsNotAttempted(const std::string& message) {
    links_.log.addToLog(message);
}

// The snapshot is rebuilt before each send, so the message lists failures as they stand at that
// moment.
void MonitorEngine::sendStatusEmail() {
    refreshNotifierView();
    notifier_.sendStatusEmail();
}

void MonitorEngine::sendStatusSms() {
    refreshNotifierView();
    notifier_.sendStatusSms();
}

// notifier_ holds a reference to notifierView_. The view copies the alert state and then replaces
// both failure lists with the dispatcher's report versions.
void MonitorEngine::refreshNotifierView() {
    notifierView_ = links_.alertState;
    notifierView_.failedNow = dispatcher_.failedListForReports();
    notifierView_.failedDevices = dispatcher_.failedDevicesForReports();
}

// The board's last free-byte figure for that tile is returned as decimal text.
std::string MonitorEngine::lastFreeSpace(std::size_t device) const {
    return std::to_string(links_.board.diskFigures(static_cast<int>(device)).freeBytes);
}

// Off unless the environment or the user's metrics file names an address.
// What goes wrong is said on standard error; the program runs on without it.
void MonitorEngine::serveMetrics() {
    // Without a config home, path and fileText stay empty, and MetricsAddress::chosen still
    // consults the environment.
    const Environment& environment = *links_.platform.environment;
    const auto configHome = FileLocations::configHome(environment.variable("XDG_CONFIG_HOME"),
                                                      environment.variable("HOME"));
    std::string path;
    std::string fileText;
    if (configHome) {
        path = *configHome + MetricsAddress::kUserFile;
        const FileReadResult file = links_.platform.files->readFile(path);
        if (file.status == FileReadResult::Status::Ok)
            fileText = file.content;
    }
    std::string error;
    const auto address = MetricsAddress::chosen(environment, path, fileText, error);
    // No address and no error means metrics are simply not configured, so nothing is built.
    if (!address && error.empty())
        return;
    // Refused connections are logged as warnings in the event log instead of on standard error.
    auto server = std::make_unique<MetricsServer>(
        [this] { return metricsText(); },
        [this](const std::string& line) {
            links_.log.addToLog("WARNING: METRICS: " + line, EventPriority::kWarning);
        });
    // A bad address (with the error already set by chosen) and a failed listen both end here. The
    // error is kept, printed and logged, and the server is dropped.
    if (!address || !server->listen(*address, error)) {
        metricsProblem_ = error;
        std::cerr << "tallylamp: metrics are off: " << error << std::endl;
        links_.log.addToLog("ERROR: METRICS: Off, " + error, EventPriority::kFailure);
        return;
    }
    metrics_ = std::move(server);
    // The URL shows the port actually bound, so an address with port 0 prints the port the system
    // picked.
    std::cerr << "tallylamp: metrics at http://"
              << MetricsAddress{address->host, metrics_->port()}.text() << MetricsServer::kPath
              << std::endl;
}

void MonitorEngine::deviceFailed(const std::string& name, const std::string& reason) {
    links_.log.addToLog("DEVICE FAILED: " + name + " (" + reason + ")", EventPriority::kFailure);
}

// Per-device figures come from the list, the board and the cycle history. Where the recorder knows
// a device by name and host, its 24-hour, 7-day and 30-day uptime ratios overwrite what devicesOf
// set.
std::string MonitorEngine::metricsText() const {
    auto devices = MonitorMetrics::devicesOf(links_.devices, links_.board, cycle_.history());
    for (DeviceFigures& device : devices)
        if (const auto uptime = history_->uptimeOf(device.name, device.host)) {
            device.uptime24h = uptime->day.ratio();
            device.uptime7d = uptime->week.ratio();
            device.uptime30d = uptime->month.ratio();
        }
    return MonitorMetrics::text(devices, cycleTiming_, dispatcher_.raisedAlerts(),
                                {MonitorMetrics::programVersion(), startTimeSeconds_});
}

} // namespace tally
