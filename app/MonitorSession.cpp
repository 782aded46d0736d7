/*
 * Builds one monitor run from a face's parts and the platform's services, then routes timer ticks,
 * reload requests, acknowledgements and maintenance changes into the engine it owns. The
 * constructor wires the settings file, the check timer and the engine, handing them the session
 * itself as check timer, program exit, read listener and engine host. The reload is made last
 * because it needs the engine's cycle. The ending_ flag is set once, by endProgram or the
 * destructor, and each entry point tests it so that nothing new starts after shutdown.
 */
#include "app/MonitorSession.h"

#include "app/HistoryRecorder.h"
#include "core/MaintenanceWindow.h"
#include "core/TileBoard.h"
#include "monitor/CheckCycle.h"
#include "platform/PlatformServices.h"
#include "ui/QtUiWait.h"

#include <QCoreApplication>

namespace tally {

// Members are built in their declared order, not this list's: log_ is ready before settingsFile_
// and notifications_ take it. The notification queue's wait reads ending_ each time it asks, so a
// pending request stops waiting once the session ends.
MonitorSession::MonitorSession(Services services, Face face)
    : services_(std::move(services)), face_(std::move(face)), log_(services_.clock),
      settingsFile_(services_.folders.settingsFolder, settings_, devices_,
                    SettingsFileLinks{.files = services_.files,
                                      .messages = face_.messages,
                                      .checkTimer = *this,
                                      .programExit = *this,
                                      .skins = face_.skins,
                                      .readListener = *this,
                                      .log = log_}),
      notifications_(*services_.platform.http, log_, QtUiWait::make([this] { return ending_; })) {
    // Only a file the caller named replaces the usual one; otherwise the settings file keeps its
    // own default.
    if (services_.settingsFile)
        settingsFile_.useFile(*services_.settingsFile);
    settingsFile_.setSampleFile(services_.folders.dataFolder + "sample/" + SettingsFile::kFileName);
    // Saving found the file edited outside and nothing of this run's to
    // keep: the edit is read as on SIGHUP.
    settingsFile_.setOutsideEditHandler([this] { requestReload(); });
    // Thirty seconds until the settings file sets another interval through setIntervalMs.
    checkTimer_.setInterval(kDefaultCheckMs);
    QObject::connect(&checkTimer_, &QTimer::timeout, this, [this] { startCycle(); });
    // The engine is built after the timer, log and alert state it refers to, with the session as
    // both its check timer and its host.
    engine_ = std::make_unique<MonitorEngine>(
        MonitorEngine::Links{.folders = services_.folders,
                             .platform = services_.platform,
                             .settings = settings_,
                             .devices = devices_,
                             .log = log_,
                             .alertState = alertState_,
                             .board = face_.board,
                             .checkTimer = *this,
                             .messages = face_.messages,
                             .sound = face_.sound,
                             .notifications = face_.notifications(notifications_),
                             .host = *this});
    QObject::connect(this, &MonitorSession::deviceAcknowledged, this,
                     [this](const std::string& name) {
                         // The recorder is null when it could not be set up, so it is tested on
                         // each acknowledgement.
                         if (engine_->history())
                             engine_->history()->deviceAcknowledged(name);
                     });
    // Made after the engine because it holds the engine's cycle.
    reload_ = std::make_unique<SettingsReload>(SettingsReload::Links{
        .file = settingsFile_,
        .devices = devices_,
        .log = log_,
        .cycle = engine_->cycle(),
        // The file alone decides: a key taken out of it is back at its default.
        .base = [] { return Settings{}; },
        .beforeApply = face_.reloadReset,
        .applied = [this] { Q_EMIT reloaded(); },
        .restart =
            [this] {
                // One batch at once, then the timer again, so the reloaded settings are checked
                // without waiting a full interval.
                startCycle();
                start();
            },
        .ending = [this] { return ending_; }});
}

// ending_ goes first so waits and callbacks that run during teardown see it. The timer stops so no
// tick starts a batch, and the reload goes before the engine shuts down.
MonitorSession::~MonitorSession() {
    ending_ = true;
    checkTimer_.stop();
    reload_.reset();
    engine_->shutDown();
}

bool MonitorSession::startCycle() {
    return !ending_ && engine_->startCycle();
}

void MonitorSession::requestReload() {
    if (!ending_)
        reload_->request();
}

bool MonitorSession::acknowledge(const std::string& name) {
    // A refused acknowledgement leaves every tile as it was. Tile index equals device index, only
    // monitored devices have tiles, and an Unreachable mark is kept rather than replaced.
    if (ending_ || !engine_->dispatcher().acknowledge(name))
        return false;
    for (std::size_t index = 0; index < devices_.monitoredCount(); ++index)
        if (devices_.at(index).name() == name &&
            face_.board.tileMark(static_cast<int>(index)) != TileMark::Unreachable)
            face_.board.setTileMark(static_cast<int>(index), TileMark::Acknowledged);
    // The time sent is the one held in alertState_.acknowledged under this name.
    Q_EMIT deviceAcknowledged(name, alertState_.acknowledged.at(name));
    return true;
}

bool MonitorSession::setMaintenanceUntil(const std::string& name, const LocalTime& end) {
    // Example: for "nas" with a one-off until 18:00 and a weekly window, asking for 20:00 removes
    // the 18:00 one-off, keeps the weekly one and adds the new one-off.
    std::erase_if(settings_.maintenance, [&](const MaintenanceWindow& window) {
        return window.oneOff && window.device == name;
    });
    settings_.maintenance.push_back(MaintenanceWindow::oneOffUntil(name, end));
    log_.addToLog("MAINTENANCE: " + name + " until " + MaintenanceWindow::timeText(end));
    // Marks are refreshed before the save, so the tiles show the window even when saving fails;
    // the result is the save's.
    engine_->showQuietMarks();
    return settingsFile_.save();
}

void MonitorSession::addCycleListener(CycleListener& listener) {
    engine_->cycle().addListener(listener);
}

void MonitorSession::removeCycleListener(CycleListener& listener) {
    engine_->cycle().removeListener(listener);
}

void MonitorSession::start() {
    if (!ending_)
        checkTimer_.start();
}

// A second call does nothing, so ended is emitted once.
void MonitorSession::endProgram(int exitCode) {
    if (ending_)
        return;
    ending_ = true;
    checkTimer_.stop();
    engine_->shutDown();
    Q_EMIT ended(exitCode);
}

void MonitorSession::installWaitingSkins() {
    if (face_.installWaitingSkins)
        face_.installWaitingSkins();
}

bool MonitorSession::isBlockingWindowVisible() const {
    // Either the reload holding the cycle or the face's own hold counts. The face may give no
    // hold, and reload_ is null once the destructor has reset it.
    return (reload_ && reload_->holdsCycle()) || (face_.holdsCycle && face_.holdsCycle());
}

void MonitorSession::waitWhileChecking() {
    // One pass always runs, even when no cycle is checking; then the loop blocks for events until
    // the board stops checking or the session ends.
    QCoreApplication::processEvents();
    while (face_.board.isChecking() && !ending_)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace tally
